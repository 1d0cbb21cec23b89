/*
 * Answers questions about names, addresses, folders, languages and CSS images by asking the host's
 * project, page and request objects. Most functions reach the request cached in the page engine's
 * holder, and a missing link in that chain leads to a null, empty or default answer instead of an
 * error. Text results go into the caller's CRefString. Addresses are built in two steps: the
 * request gives an element's relative address, then ComposeUrl puts the scheme and host part in
 * front. Values become CSS images through a visitor that collects the text for GetCssImage.
 */
#include "engine/host/Languages.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "controls/framework/element/Element.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/visit/ImageValueVisitor.h"
#include "engine/host/HostInterfaces.h"
#include "engine/host/HostServices.h"
#include "engine/PageEngine.h"
#include "foundation/core/Holders.h"
#include "foundation/text/TextCompare.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueData.h"
#include "foundation/writers/CssText.h"
#include "platform/TextCodec.h"

namespace qz {
namespace {

constexpr int32_t kPageKindOld4 = 4;
constexpr int32_t kPageKindOld1 = 1;

std::u16string_view View(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// Only A to Z change: 'A' (65) becomes 'a' (97). Accented letters stay as they are, so they match
// only themselves.
char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Whether the text ends with the extension, compared without case, and is longer.
bool HasExtension(std::u16string_view text, std::u16string_view extension) {
  // This test also keeps the subtraction below from wrapping around when the text is shorter than
  // the extension.
  if (text.size() <= extension.size()) return false;
  const std::u16string_view tail = text.substr(text.size() - extension.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    if (LowerAscii(tail[i]) != LowerAscii(extension[i])) return false;
  }
  return true;
}

void Assign(CRefString& out, std::u16string_view text) {
  RequireRefOk(out.Assign(text.data(), static_cast<int32_t>(text.size())));
}

CRequestHolder* ManagerHolder() {
  CPageEngine* manager = GetPageEngine();
  return manager ? manager->GetRequestHolder() : nullptr;
}

// Null when there is no manager, no holder or no cached request; each caller chooses its own
// fallback.
IWebRequest* CachedRequest() {
  CRequestHolder* holder = ManagerHolder();
  return holder ? holder->GetCachedRequest() : nullptr;
}

// Matches by identity: the element's site gives its page element, and the manager's pages are
// searched for the one with that same pointer. Null when any link is missing or the page is not in
// the manager's list.
IEnginePage* EnginePageOf(CElement* element) {
  CPageEngine* manager = GetPageEngine();
  IPageSite* site = element ? element->GetPage() : nullptr;
  CElement* pageElement = site ? site->GetPageElement() : nullptr;
  if (!manager || !pageElement) return nullptr;
  for (IEnginePage* page : manager->GetPages()) {
    if (page->GetPageElement() == pageElement) return page;
  }
  return nullptr;
}

// A new "VMProjet" object of the host, released when the holder goes; null when the
// host gives none.
class CVmProjectHold {
 public:
  CVmProjectHold() {
    if (IHostMainObject* main = GetHostMainObject()) {
      CXError error;
      m_pProject = static_cast<IHostVmProject*>(
          main->GetNamedObject(kVmProjectKind, 0, 15, 1, u"VMProjet", kErrorModuleNumber, &error));
    }
  }
  ~CVmProjectHold() {
    if (m_pProject) m_pProject->Release();
  }
  CVmProjectHold(const CVmProjectHold&) = delete;
  CVmProjectHold& operator=(const CVmProjectHold&) = delete;
  IHostVmProject* Get() const { return m_pProject; }

 private:
  IHostVmProject* m_pProject = nullptr;
};

}  // namespace

// The position is the language number less one, so reordering entries changes the code of existing
// numbers. An entry too few would leave a null pointer at the end, which the compiler accepts.
const char16_t* const gstLanguageCodes[kLanguageCount] = {
    u"FR",   u"UK",   u"DE",   u"US",   u"AU",   u"CAFR", u"DK",   u"ES",   u"FI",   u"IS",   u"IT",
    u"NL",   u"NO",   u"PT",   u"BRPT", u"RU",   u"SE",   u"CZ",   u"L201", u"L202", u"L203", u"L204",
    u"L205", u"L206", u"L207", u"L208", u"L209", u"L210", u"L211", u"L212", u"L19",  u"L20",  u"L21",
    u"L22",  u"L23",  u"L24",  u"L25",  u"L26",  u"L27",  u"L28",  u"L29",  u"L30",  u"L31",  u"L32",
    u"L33",  u"L34",  u"L35",  u"L36",  u"L37",  u"L38",  u"L39",  u"L40",  u"L41",  u"L42",  u"L43",
    u"L44",  u"L45",  u"L46",  u"L47",  u"L48",  u"L49",  u"L213", u"L214", u"L215", u"L50",
};

// Numbers start at 1: 1 gives "FR", 4 gives "US" and 19 gives "L201". A number outside 1 to
// kLanguageCount, such as 0, falls back to "FR".
const char16_t* LanguageCodeOfNumber(int32_t number) {
  if (number < 1 || number > kLanguageCount) return gstLanguageCodes[0];
  return gstLanguageCodes[number - 1];
}

// Tries the sources in order and keeps the first kind that is not 0: the URL prefix, the project
// with the full name, the project with the name less its extension, then the cached request. The
// prefix test is case-sensitive. A result of 0 means none of them knew the name.
int32_t ClassifyPageName(const char16_t* name, IHostProject* project) {
  const std::u16string_view text = View(name);
  if (text.starts_with(u"http://") || text.starts_with(u"https://")) return kPageKindAbsoluteUrl;
  int32_t kind = project ? project->GetPageKind(name) : 0;
  for (std::u16string_view extension : {std::u16string_view(u".zlt"), std::u16string_view(u".php")}) {
    // For "shop.php" the project was asked for the full name first, and is asked for "shop" only
    // if that gave 0. Once a kind is found, the remaining extensions are skipped.
    if (kind != 0 || !project || !HasExtension(text, extension)) continue;
    const std::u16string bare(text.substr(0, text.size() - extension.size()));
    kind = project->GetPageKind(bare.c_str());
  }
  if (kind == 0) {
    if (IWebRequest* request = CachedRequest()) {
      if (request->IsKnownPage(name, project)) kind = kPageKindServerPage;
    }
  }
  CPageEngine* manager = GetPageEngine();
  // Runs last, so that a kind 4 is mapped to 1 whichever of the lookups above supplied it.
  if (manager && manager->GetOldPageKinds() && kind == kPageKindOld4) kind = kPageKindOld1;
  return kind;
}

void GetWebFolderName(IHostProject* project, CRefString& out) {
  if (!project) {
    GetWebFolderUrl(true, nullptr, out);
    return;
  }
  // A project named "Shop" gives "Shop_WEB", which then goes through the case folding as a whole,
  // suffix included.
  std::u16string text(View(project->GetName()));
  text += u"_WEB";
  if (text.size() >= 2) FoldCaseInPlace(text.data());
  Assign(out, text);
}

void GetWebFolderUrl(bool withProject, IHostProject* project, CRefString& out) {
  IWebRequest* request = CachedRequest();
  // Without a cached request, out keeps the text it had; GetSiteFolder, by contrast, empties it
  // first.
  if (!request) return;
  if (project) project->AddRef();
  COutText text(out);
  request->GetWebFolder(withProject ? GetProjectValue() : 0, project, &text);
  if (project) project->Release();
}

void GetSiteFolder(bool withProject, IHostProject* project, CRefString& out) {
  out.Empty();
  IWebRequest* request = CachedRequest();
  if (!request) return;
  COutText text(out);
  request->GetSiteDirectory(&text);
  // From here on out already holds the bare site directory, which stays the answer when no project
  // folder is wanted or its name is empty.
  if (!withProject || !project) return;
  IHostProject* own = project->GetOwnProject();
  const std::u16string_view name = View(own ? own->GetName() : nullptr);
  if (name.empty()) return;
  // The directory is copied first because Assign replaces the text of out, which GetText points
  // into. "C:\sites" and "Shop" give "C:\sites\Shop".
  std::u16string folder(View(out.GetText()));
  folder += u'\\';
  folder += name;
  Assign(out, folder);
}

void GetProjectFolderName(IHostProject* project, CRefString& out) {
  IHostProject* own = project ? project->GetOwnProject() : nullptr;
  Assign(out, View(own ? own->GetName() : nullptr));
}

void* GetProjectItem() {
  const CVmProjectHold vm;
  return vm.Get() ? vm.Get()->GetItem() : nullptr;
}

intptr_t GetProjectValue() {
  const CVmProjectHold vm;
  // The value is read before vm goes out of scope and releases the host object.
  return vm.Get() ? vm.Get()->GetValue() : 0;
}

// With host flag 4 the language comes from the element's engine page, otherwise from the cached
// request. Null means that no language could be determined.
const char16_t* GetLanguageCode(CElement* element) {
  if (HasHostFlag4()) {
    IEnginePage* page = EnginePageOf(element);
    if (!page) return nullptr;
    const int32_t mode = page->GetPageMode();
    // Only page modes 2 to 5 have a language here. This null differs from an invalid language
    // number, which still yields "FR" through LanguageCodeOfNumber.
    if (mode < 2 || mode > 5) return nullptr;
    return LanguageCodeOfNumber(page->GetLanguageNumber());
  }
  IWebRequest* request = CachedRequest();
  if (!request) return nullptr;
  const CIfacePtr<CElementFacade> facade(element ? element->GetFacade() : nullptr);
  return request->GetElementLanguage(facade.Get());
}

// Mode 0 adds no scheme or host, so the result is just the path with its optional slash. For other
// modes the prefix is built here under host flag 4, and otherwise asked of the cached request;
// without a request it stays empty.
void ComposeUrl(int32_t schemeMode, const char16_t* host, bool needSlash, const char16_t* path, CRefString& out) {
  const std::u16string_view pathText = View(path);
  std::u16string url;
  if (schemeMode != 0) {
    if (HasHostFlag4()) {
      url = schemeMode == 2 ? u"https://" : u"http://";
      url += View(host);
    } else if (IWebRequest* request = CachedRequest()) {
      CRefString prefix;
      COutText text(prefix);
      // The request numbers schemes differently from schemeMode: 1 becomes 0, 2 becomes 1, and any
      // other nonzero mode becomes 2.
      const int32_t schemeCode = schemeMode == 1 ? 0 : schemeMode == 2 ? 1 : 2;
      request->GetBaseUrl(schemeCode, host ? host : u"", &text);
      url = View(prefix.GetText());
    }
  }
  // Only the start of the path is checked, not the end of the prefix: "a" becomes "/a", "/a"
  // stays, and an empty path becomes "/".
  if (needSlash && !pathText.starts_with(u'/')) url += u'/';
  url += pathText;
  Assign(out, url);
}

// Returns 1 when the address was composed, or 0 with url and extra emptied when no request is
// cached. The page address and the extra text are both asked for between BeginCall and EndCall, so
// new request queries that depend on languageContext belong inside that pair.
int32_t BuildElementUrl(CElement* element, void* languageContext, int32_t schemeMode, CRefString& url,
                        CRefString* extra) {
  IWebRequest* request = CachedRequest();
  if (!request) {
    url.Empty();
    if (extra) extra->Empty();
    return 0;
  }
  // The call ends and the element's facade goes however the address ends (a failed
  // allocation included): a facade kept would keep its element, and with it the page.
  const CIfacePtr<CElementFacade> facade(element ? element->GetFacade() : nullptr);
  request->BeginCall(languageContext);
  try {
    CRefString relative;
    COutText relativeText(relative);
    request->GetPageUrl(facade.Get(), &relativeText);
    ComposeUrl(schemeMode, nullptr, false, relative.GetText(), url);
    if (extra) {
      COutText extraText(*extra);
      request->GetElementExtra(facade.Get(), 0, &extraText);
    }
  } catch (...) {
    // EndCall is needed on this path too, since the one after the try block is skipped by the
    // rethrow.
    request->EndCall();
    throw;
  }
  request->EndCall();
  return 1;
}

namespace {

constexpr int32_t kCssImageWritten = 1;

// The CSS image of a value, through the image-value visitor. With the css flag a
// name or URL becomes one CSS string inside "url(...)", escaped in full, with the
// request's base path in front of a name the project resolved; a CSS image value that
// stands whole is used as it stands, one that would reach past its declaration is a
// name like any other; image content and image objects become data URLs. Without
// the css flag the text is bare (the caller's writer escapes it for its context).
class CCssImageVisitor final : public CImageValueVisitor {
 public:
  CCssImageVisitor(CElement* element, bool cssFlag) : CImageValueVisitor(element), m_bCss(cssFlag) {}

  int32_t VisitEmpty() override { return kVisitNothing; }
  int32_t VisitUrl(const CRefBuffer& url, int32_t flag) override {
    std::u16string text;
    if (flag == 1) {
      if (IWebRequest* request = CachedRequest()) {
        CRefString base;
        COutText baseText(base);
        request->GetBasePath(&baseText);
        text.append(View(base.GetText()));
      }
    }
    // A null text or a negative length is read as empty, so the cast to size_t cannot turn a
    // negative length into a huge one.
    text += platform::Utf8ToUtf16(
        std::string_view(url.GetText() ? url.GetText() : "", static_cast<size_t>(std::max(url.GetLength(), 0))));
    if (!m_bCss) {
      m_sText = std::move(text);
      return kCssImageWritten;
    }
    m_sText = u"url('";
    AppendCssStringText(m_sText, text);
    m_sText += u"')";
    return kCssImageWritten;
  }
  int32_t VisitCssValue(const char16_t* css) override {
    // The value is sent on as a URL so that it ends up quoted and escaped instead of being copied
    // raw into the declaration.
    if (m_bCss && !IsWholeCssValue(View(css))) return VisitUtf8Url(css, *this);
    m_sText = View(css);
    return kCssImageWritten;
  }
  int32_t VisitResolvedPath(const char16_t* /*path*/) override { return kVisitNotHandled; }
  int32_t VisitBinary(const CRefBuffer& content) override {
    return VisitBinaryAsDataUrl(content.GetText(), content.GetLength(), nullptr);
  }
  int32_t VisitBlock(const void* bytes, int32_t count, const char* mimeType) override {
    return VisitBinaryAsDataUrl(bytes, count, mimeType);
  }
  int32_t VisitFileRef(IImageFileReference& /*reference*/) override { return kVisitNotHandled; }
  int32_t VisitObject(IHostCountedObject* /*object*/) override { return kVisitNotSupported; }
  int32_t VisitImage(IPaintImage* image) override { return VisitImageAsBlock(image); }
  int32_t CanTakeContent() override { return 0; }

  const std::u16string& GetText() const { return m_sText; }

 private:
  bool m_bCss;
  std::u16string m_sText;
};

}  // namespace

void GetCssImage(CElement* element, const CValue& value, bool cssFlag, CRefString& out) {
  if (element) {
    CCssImageVisitor visitor(element, cssFlag);
    // Both conditions are needed: a visit can report success with an empty text, and that gets the
    // same fallback as a null element or an unhandled value.
    if (DispatchValueToVisitor(value, visitor) == kCssImageWritten && !visitor.GetText().empty()) {
      Assign(out, visitor.GetText());
      return;
    }
  }
  Assign(out, cssFlag ? u"none" : u"");
}

// "a.PDF" matches; null, "" and a bare ".pdf" do not.
bool IsPdfName(const char16_t* name) { return HasExtension(View(name), u".pdf"); }

}  // namespace qz
