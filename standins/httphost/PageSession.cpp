#include "standins/httphost/PageSession.h"

#include "standins/httphost/DemoHost.h"
#include "standins/httphost/DemoLook.h"
#include "standins/httphost/DemoRow.h"
#include "standins/httphost/PageCode.h"
#include "standins/httphost/SiteFiles.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/control/VisualElement.h"
#include "controls/framework/element/HostLocale.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/refs/RowStorage.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/framework/registry/PropertyList.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "controls/framework/visit/ImageValueVisitor.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/painters/Painter.h"
#include "engine/ModuleFrame.h"
#include "engine/PageEngine.h"
#include "engine/PageExports.h"
#include "engine/host/HostInterfaces.h"
#include "engine/host/PageComponent.h"
#include "engine/page/Page.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueHooks.h"
#include "foundation/values/ValueOperators.h"
#include "functions/FunctionTable.h"
#include "platform/CodePage1252.h"
#include "platform/Module.h"
#include "platform/TextCodec.h"
#include "standins/host/HostExecutionStub.h"
#include "standins/host/HostKitStub.h"
#include "standins/host/HostLanguageContextStub.h"
#include "standins/host/HostServicesStub.h"
#include "standins/host/HostSiteMapStub.h"
#include "standins/host/HostStub.h"
#include "standins/host/HostUploadStore.h"
#include "standins/host/HostVmCallStub.h"
#include "standins/host/HostWebServerStub.h"
#include "standins/host/SiteMapBytes.h"

// What the kinds declare beside their rows: the page's code (PageCode.h), what their
// designers set, what the host reads for their looks, their windows and their pictures
// (DemoHost.h). Each block is a function of its own, made from the kinds' files at file
// scope (a kind's file may include what its blocks use at its top), after every file's
// support; the passes below over the same files make the tables of rows and blocks
// (DemoPass.inc).
#define QZ_DEMO_SUPPORT(...)             \
  namespace qz::httphost::demo_support { \
  __VA_ARGS__                            \
  }
#include "standins/httphost/DemoPass.inc"
#define QZ_DEMO_CODE(ALIAS, MOMENT, ...)                                                      \
  namespace qz::httphost::demo_code {                                                         \
  using namespace demo_support;                                                               \
  [[maybe_unused]] static void ALIAS##_##MOMENT([[maybe_unused]] CPageCode& code) __VA_ARGS__ \
  }
#define QZ_DEMO_DESIGN(NAME, ...)                                    \
  namespace qz::httphost::demo_design {                              \
  using namespace demo_support;                                      \
  static void NAME([[maybe_unused]] CDemoDesign& design) __VA_ARGS__ \
  }
#define QZ_DEMO_READ(LOOK, ...)                                     \
  namespace qz::httphost::demo_read {                               \
  using namespace demo_support;                                     \
  static void LOOK([[maybe_unused]] CDemoReading& read) __VA_ARGS__ \
  }
#define QZ_DEMO_WINDOW(LOOK, ...)                                                    \
  namespace qz::httphost::demo_window {                                              \
  using namespace demo_support;                                                      \
  static std::string LOOK([[maybe_unused]] CElement& control,                        \
                          [[maybe_unused]] const CWindowRequest& window) __VA_ARGS__ \
  }
#define QZ_DEMO_PICTURE(NAME, ...)                                        \
  namespace qz::httphost::demo_picture {                                  \
  using namespace demo_support;                                           \
  static std::string NAME([[maybe_unused]] CElement& control) __VA_ARGS__ \
  }
namespace qz::httphost::demo_support {}
#include "standins/httphost/DemoPass.inc"

namespace qz::httphost {

std::vector<std::string> Lines(const char* text) {
  std::vector<std::string> lines;
  if (!text) return lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find("\r\n"), rest.size());
    lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 2, rest.size()));
  }
  return lines;
}

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  size_t from = 0;
  for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
    cells.push_back(line.substr(from, tab - from));
  }
  cells.push_back(line.substr(from));
  return cells;
}

CValue Text(const char* utf8) {
  CValue value;
  RequireRefOk(value.SetText(platform::Utf8ToUtf16(utf8 ? utf8 : "").c_str()));
  return value;
}

namespace {

// The property's value; false when the element refuses to read it.
bool ReadProperty(CElement& element, int32_t property, CValue& value) {
  try {
    element.GetPropertyByNumber(property, value);
  } catch (const CXError&) {
    return false;
  } catch (const CXPropNomImplemente&) {
    return false;
  }
  return true;
}

}  // namespace

std::string ValueText(CElement& element, int32_t property) {
  CValue value;
  if (!ReadProperty(element, property, value)) return {};
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return {};
  return platform::Utf16ToUtf8(text.GetText());
}

void ReadProperties(CDemoReading& read, std::initializer_list<int32_t> properties) {
  for (const int32_t property : properties) {
    read.View().tabProperties.emplace_back(property, ValueText(read.Element(), property));
  }
}

std::string RefusalText(int32_t error, const char* otherwise) {
  return error != 0 ? "the module refused it (error " + std::to_string(error) + ")" : otherwise;
}

std::string DateText(const std::string& date) {
  static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
  const bool digits = date.find_first_not_of("0123456789") == std::string::npos;
  const int month = digits && date.size() >= 8 ? std::atoi(date.substr(4, 2).c_str()) : 0;
  const int day = month ? std::atoi(date.substr(6, 2).c_str()) : 0;
  if ((date.size() != 8 && date.size() != 12) || month < 1 || month > 12 || day < 1 || day > 31) return date;
  std::string text = std::to_string(day) + " " + kMonths[month - 1] + " " + date.substr(0, 4);
  if (date.size() == 12) text += ", " + std::to_string(std::atoi(date.substr(8, 2).c_str())) + ":" + date.substr(10, 2);
  return text;
}

namespace {

// The character set of a page whose texts are Unicode: its answers are UTF-8.
constexpr int32_t kUnicodeCharset = 65001;
// The stand-in host's locale profile of the page's language (English).
constexpr int32_t kEnglishProfile = 0;
constexpr int32_t kAjaxRequest = 1;
// The save option of a state whose controls' region is coded.
constexpr int32_t kSaveCompressed = 1;
// The static where the page's code shows what the posted control holds after a post.
constexpr const char* kReadBackAlias = "LIB_Lu";

// The titles the designer gave the project's site map. A visitor's page has a shop's
// texts; the browser test's page has texts that must stay texts wherever the module
// writes them (markup, script, quotes, references), in its links and answers.
struct CSiteTexts {
  const char16_t* pszHome;      // the home page,
  const char16_t* pszHomeNote;  // its description,
  const char16_t* pszShelves;   // the departments' page
  const char16_t* pszThisPage;  // and this page
};
constexpr CSiteTexts kShopTexts = {u"Home", u"The shop", u"Departments", u"Demonstration"};
constexpr CSiteTexts kHostileTexts = {
    u"Home & <b>welcome</b>",
    u"\" onmouseover=\"document.title=1",
    u"<img id=\"qz-injected\" src=x onerror=\"document.body.dataset.pwned=1\">",
    u"Demonstration </a><script>document.body.dataset.pwned=1</script>",
};
const CSiteTexts& TextsOf(EPageTexts texts) { return texts == EPageTexts::kHostile ? kHostileTexts : kShopTexts; }

// The project's site map as the host delivers it: the demonstration page under a shop's
// pages.
std::vector<standin::SiteMapPage> DemonstrationSite(const CSiteTexts& texts) {
  return {{u"PAGE_Accueil",
           texts.pszHome,
           texts.pszHomeNote,
           {},
           {{u"PAGE_Rayons",
             texts.pszShelves,
             u"Departments",
             {},
             {{u"PAGE_Demonstration", texts.pszThisPage, u"", {}, {}}}}}},
          {u"PAGE_Contact", u"Contact", u"", {}, {}}};
}
std::vector<uint8_t> DemonstrationSiteMap(const CSiteTexts& texts) {
  return standin::SiteMapBytes(DemonstrationSite(texts));
}
// The page the visitor is on when the demonstration page opens.
constexpr const char* kOpenedPage = "PAGE_Demonstration";

// The site's pages depth first, each with the way down to it (the page last).
void ListSitePages(const std::vector<standin::SiteMapPage>& pages, std::vector<CSitePage>& way,
                   std::vector<std::vector<CSitePage>>& out) {
  for (const standin::SiteMapPage& page : pages) {
    way.push_back({platform::Utf16ToUtf8(page.name), platform::Utf16ToUtf8(page.title)});
    out.push_back(way);
    ListSitePages(page.children, way, out);
    way.pop_back();
  }
}
std::vector<std::vector<CSitePage>> SitePagesOf(EPageTexts texts) {
  std::vector<std::vector<CSitePage>> pages;
  std::vector<CSitePage> down;
  ListSitePages(DemonstrationSite(TextsOf(texts)), down, pages);
  return pages;
}

// The shop's pages the site map lists: pages of the visitor's session, which have no
// address of their own. A link to one of them posts the page back with its action.
constexpr const char16_t* kShopPages[] = {u"PAGE_Accueil", u"PAGE_Rayons", u"PAGE_Demonstration", u"PAGE_Contact",
                                          u"PAGE_Detail"};

// The page kind of a page that has no address of its own (its links post back).
constexpr int32_t kSessionPageKind = 1;

// The project the demonstration page belongs to, as the host answers the module about
// it: it knows the shop's pages (pages of the session); it has no name, no palette, no
// files and no parent. One object for every page: its references are not counted.
class CShopProject final : public IHostProject {
 public:
  void AddRef() override {}
  void Release() override {}
  const char16_t* GetName() override { return u""; }
  IHostProject* FindProjectByName(const char16_t*) override { return nullptr; }
  IHostProject* GetParentProject() override { return nullptr; }
  IHostProject* GetOwnProject() override { return nullptr; }
  int32_t GetPageKind(const char16_t* name) override {
    for (const char16_t* page : kShopPages) {
      if (name && std::u16string_view(name) == page) return kSessionPageKind;
    }
    return 0;
  }
  const char16_t* GetPaletteName() override { return u""; }
  bool LoadFile(const char16_t*, IOutBytes*) override { return false; }
  bool BelongsTo(IHostProject* other) override { return other == this; }
  // The host's language context, which loads the project's pages (an internal page's).
  IHostLanguageContext* GetLanguageContext() override { return m_pLanguage; }

  IHostLanguageContext* m_pLanguage = nullptr;  // the host's
};

// A fragment of HTML the module wrote for the control (a pager's or a site map's links),
// as UTF-8 text: a narrow text's bytes are in the charset the module answers the session
// in (UTF-8, or code page 1252), a wide text is read as any text.
std::string FragmentText(CElement& element, int32_t property, ECharset charset) {
  CValue value;
  if (!ReadProperty(element, property, value)) return {};
  CRefBuffer bytes;
  if (!IsNarrowTextCode(static_cast<uint8_t>(value.GetTypeCode())) || value.GetBuffer(bytes) != kValueDone ||
      !bytes.GetText()) {
    return ValueText(element, property);
  }
  const std::string_view text(bytes.GetText(), static_cast<size_t>(bytes.GetLength()));
  if (charset == ECharset::kUtf8 && platform::IsValidUtf8(text.data(), text.size())) return std::string(text);
  return platform::Utf16ToUtf8(platform::Cp1252ToUtf16(text));
}

// The file of an image as the module resolved its value (its property 1 answers an
// image reference); empty when it answers none.
std::string ResolvedImage(CElement& element) {
  CValue value;
  if (!ReadProperty(element, kPropValue, value)) return {};
  CCountedHostObject* object = nullptr;
  if (value.GetTypeCode() != kTypeFileRef || value.GetFileRef(object) != kValueDone || !object) return {};
  auto* reference = dynamic_cast<IImageFileReference*>(object);
  const char16_t* name = reference ? reference->GetFileName() : nullptr;
  return name ? platform::Utf16ToUtf8(name) : std::string();
}

// The module's error as the host shows it: its message, else its number, else what the
// refusal itself says (`otherwise`).
std::string ErrorText(const CXError& error, const char* otherwise = "the module gave no reason") {
  const std::string text = platform::Utf16ToUtf8(error.GetMessage());
  if (!text.empty()) return text;
  return error.GetId() != 0 ? "error " + std::to_string(error.GetId()) : otherwise;
}

// A control's refusal of a visitor's use in the page's words: the module's error by its
// number (its message is in the module's language), else what the refusal itself says.
std::string RefusalText(const CXError& error, const char* otherwise = "the control gave no reason") {
  return httphost::RefusalText(error.GetId(), otherwise);
}

// The demonstration page as its designer made it: one control of every built kind, each
// kind's row from its own folder (DemoRow.h).
#define QZ_DEMO_ROW(TYPE, ALIAS, HEADING, SHOWN, LOOK, HINT, OPTIONS, CAPTION, SHOWN_TEXT, ROWS, SEE, USE, CHECK) \
  {TYPE, ALIAS, HEADING, SHOWN, ELook::k##LOOK, HINT, OPTIONS, CAPTION, SHOWN_TEXT, ROWS, SEE, USE, CHECK, nullptr},
#define QZ_DEMO_ROW_IN(OWNER, TYPE, ALIAS, HEADING, SHOWN, LOOK, HINT, OPTIONS, CAPTION, SHOWN_TEXT, ROWS, SEE, USE, \
                       CHECK)                                                                                        \
  {TYPE, ALIAS, HEADING, SHOWN, ELook::k##LOOK, HINT, OPTIONS, CAPTION, SHOWN_TEXT, ROWS, SEE, USE, CHECK, OWNER},
constexpr CDesignedControl kDesignedPage[] = {
#include "standins/httphost/DemoPass.inc"
};

// When a control's page code runs.
enum class EMoment {
  kOpen,    // the page opened
  kValue,   // a visitor's use posted a value: the code takes it in place of the control
  kFiles,   // a visitor's use posted files: the code takes them (none: the control takes none)
  kUse,     // a visitor's use reached the control
  kArrive,  // the visitor arrived at a page of the site (a link led there)
  kEvent,   // the module runs the control's event code (files arrived at an upload)
};
struct CDeclaredCode {
  const char* szAlias;
  EMoment eMoment;
  void (*pfnRun)(CPageCode& code);
};
#define QZ_DEMO_CODE(ALIAS, MOMENT, ...) {#ALIAS, EMoment::k##MOMENT, &demo_code::ALIAS##_##MOMENT},
constexpr CDeclaredCode kDeclaredCode[] = {
#include "standins/httphost/DemoPass.inc"
    {nullptr, EMoment::kOpen, nullptr},
};

// What the designers set (every block, for every control made), in the files' order.
#define QZ_DEMO_DESIGN(NAME, ...) &demo_design::NAME,
constexpr void (*kDesigns[])(CDemoDesign&) = {
#include "standins/httphost/DemoPass.inc"
    nullptr,
};

// The pictures the kinds draw, asked in the files' order.
#define QZ_DEMO_PICTURE(NAME, ...) &demo_picture::NAME,
constexpr std::string (*kPictures[])(CElement&) = {
#include "standins/httphost/DemoPass.inc"
    nullptr,
};

// The looks' readings and windows, by look.
constexpr size_t kLookCount = 0
#define QZ_LOOK_NAME(name) +1
#include "standins/httphost/DemoLookNames.inc"
#undef QZ_LOOK_NAME
    ;
struct CLookBlocks {
  void (*pfnRead)(CDemoReading&) = nullptr;
  std::string (*pfnWindow)(CElement&, const CWindowRequest&) = nullptr;
};
std::array<CLookBlocks, kLookCount> MakeLookBlocks() {
  std::array<CLookBlocks, kLookCount> blocks{};
#define QZ_DEMO_READ(LOOK, ...) blocks[static_cast<size_t>(ELook::k##LOOK)].pfnRead = &demo_read::LOOK;
#define QZ_DEMO_WINDOW(LOOK, ...) blocks[static_cast<size_t>(ELook::k##LOOK)].pfnWindow = &demo_window::LOOK;
#include "standins/httphost/DemoPass.inc"
  return blocks;
}
const CLookBlocks& BlocksOf(ELook look) {
  static const std::array<CLookBlocks, kLookCount> blocks = MakeLookBlocks();
  return blocks[static_cast<size_t>(look)];
}

// The code the control declares for the moment (null: none). The code is indexed by
// alias once: every post looks its control's up.
const CDeclaredCode* CodeOf(const char* alias, EMoment moment) {
  using CMoments = std::array<const CDeclaredCode*, size_t(EMoment::kEvent) + 1>;
  static const std::unordered_map<std::string_view, CMoments> index = [] {
    std::unordered_map<std::string_view, CMoments> made;
    for (const CDeclaredCode& code : kDeclaredCode) {
      if (!code.szAlias) continue;
      const CDeclaredCode*& slot = made[code.szAlias][size_t(code.eMoment)];
      if (!slot) slot = &code;
    }
    return made;
  }();
  const auto found = alias ? index.find(alias) : index.end();
  return found == index.end() ? nullptr : found->second[size_t(moment)];
}

// The control's row of the designed page (null: none), indexed by alias once.
const CDesignedControl* DesignOf(const CElement& element) {
  static const std::unordered_map<std::string_view, const CDesignedControl*> index = [] {
    std::unordered_map<std::string_view, const CDesignedControl*> made;
    for (const CDesignedControl& row : kDesignedPage) made.emplace(row.szAlias, &row);
    return made;
  }();
  const char* alias = element.GetAlias();
  const auto found = alias ? index.find(alias) : index.end();
  return found == index.end() ? nullptr : found->second;
}

// The bytes of a picture the painter service encodes.
class CPictureBytes final : public IPaintBytesSink {
 public:
  void Write(const uint8_t* bytes, uint32_t size) override {
    m_bytes.append(reinterpret_cast<const char*>(bytes), size);
  }
  std::string m_bytes;
};

// What the control's painter draws at the control's size, as PNG bytes (empty when the
// control has no painter or no size). The painter is one of the host's own, made for the
// picture: the control keeps the helper it has for its browser.
std::string PaintedPicture(CVisualElement& control) {
  const std::unique_ptr<CPainter> painter(control.CreatePainter(kHelperKindPainter));
  const int32_t width = control.GetInnerWidth();
  const int32_t height = control.GetInnerHeight();
  if (!painter || width <= 0 || height <= 0) return {};
  const CIfacePtr<IPaintSurface> surface(CreatePaintSurface(CPaintSize{width, height}, 0, 0));
  if (!surface) return {};
  {
    CDrawContext context;
    context.SetSurface(surface.Get());
    painter->Paint(context);
  }
  const CIfacePtr<IPaintImage> picture(CreatePaintImage(surface.Get(), 0));
  CPictureBytes bytes;
  const bool encoded = picture && picture->EncodeTo(&bytes, kSavePngAlpha);
  return encoded ? std::move(bytes.m_bytes) : std::string();
}

// Sets the designed values of a control (its caption, its shown property).
void DesignValues(CElement& made, const CDesignedControl& row) {
  if (row.szCaption) made.SetPropertyByNumber(kPropCaption, Text(row.szCaption), 0);
  if (row.szShown) made.SetPropertyByNumber(row.nShown, Text(row.szShown), 0);
}

// A page the host made, let go however its maker's frame ends: its host context first
// (when one was attached), then the page.
struct CPageRelease {
  void operator()(CPage* page) const noexcept {
    page->GetContextHolder()->Detach(false, false);
    page->Release();
  }
};
using COwnedPage = std::unique_ptr<CPage, CPageRelease>;
COwnedPage NewPage() { return COwnedPage(new CPage(nullptr, 0)); }

// The page's controls as their designer made them: each row's control, made with what
// its designer set (the kinds' design blocks), the controls that stand in another made
// inside it. Aliases end in `suffix`; what could not be made is added to `problems`.
class CPageDesign {
 public:
  CPageDesign(bool hostile, std::string suffix, std::string& problems)
      : m_bHostile(hostile), m_sSuffix(std::move(suffix)), m_sProblems(problems) {}

  void DesignPage(CPage& page) {
    for (const CDesignedControl& row : kDesignedPage) {
      if (!row.szOwner) (void)Make(row, page);
    }
  }
  // The page the designers asked the host to keep (empty: none).
  const CByteBuffer& KeptPage() const { return m_oKept; }

 private:
  class CDesign;

  CElement* Make(const CDesignedControl& row, CElement& within);

  const bool m_bHostile;
  const std::string m_sSuffix;
  std::string& m_sProblems;
  std::vector<const CDesignedControl*> m_made;
  CByteBuffer m_oKept;
};

class CPageDesign::CDesign final : public CDemoDesign {
 public:
  CDesign(CPageDesign& page, CElement& made, const CDesignedControl& row) : m_page(page), m_made(made), m_row(row) {}

  CElement& Made() override { return m_made; }
  const CDesignedControl& Row() override { return m_row; }
  bool Hostile() override { return m_page.m_bHostile; }
  void Problem(const std::string& what) override {
    m_page.m_sProblems += " " + std::string(m_row.szAlias) + m_page.m_sSuffix + " (" + what + ")";
  }
  std::vector<const CDesignedControl*> Inside() override {
    std::vector<const CDesignedControl*> rows;
    for (const CDesignedControl& row : kDesignedPage) {
      if (row.szOwner && std::strcmp(row.szOwner, m_row.szAlias) == 0) rows.push_back(&row);
    }
    return rows;
  }
  CElement* Make(const CDesignedControl& row, CElement& within) override { return m_page.Make(row, within); }
  void KeepPage(const CByteBuffer& saved) override { m_page.m_oKept = saved; }

 private:
  CPageDesign& m_page;
  CElement& m_made;
  const CDesignedControl& m_row;
};

CElement* CPageDesign::Make(const CDesignedControl& row, CElement& within) {
  const std::string alias = row.szAlias + m_sSuffix;
  CElement* made = nullptr;
  try {
    CContainerElement* container = within.AsContainer();
    if (!container || CreateControl(row.nType, &within, false, made) != 1 || !made) {
      m_sProblems += " " + alias + " (not made)";
      return nullptr;
    }
    made->SetName(platform::Utf8ToUtf16(alias).c_str());
    if (CControl* control = made->AsControl()) control->SetAlias(alias.c_str());
    container->AddChild(made, true);
    made->Release();
    m_made.push_back(&row);
    CDesign design(*this, *made, row);
    for (auto* block : kDesigns) {
      if (block) block(design);
    }
    // The controls that stand in it and that its design did not place.
    for (const CDesignedControl* inside : design.Inside()) {
      if (std::find(m_made.begin(), m_made.end(), inside) == m_made.end()) (void)Make(*inside, *made);
    }
    DesignValues(*made, row);
  } catch (const CXError& failure) {
    m_sProblems += " " + alias + " (" + platform::Utf16ToUtf8(failure.GetMessage()) + ")";
  } catch (const CXPropNomImplemente&) {
    m_sProblems += " " + alias + " (a property its row sets)";
  }
  return made;
}

// The page's controls, placed `copies` times over: the aliases of the copies after the
// first end in "_<copy>". The page a design asked to keep is the first copy's.
CByteBuffer DesignPage(CPage& page, bool hostile, std::string& problems, int copies = 1) {
  page.SetName(u"PAGE_Demonstration");
  CByteBuffer kept;
  for (int copy = 0; copy < copies; ++copy) {
    CPageDesign design(hostile, copy == 0 ? "" : "_" + std::to_string(copy), problems);
    design.DesignPage(page);
    if (copy == 0) kept = design.KeptPage();
  }
  return kept;
}

// The values the page's description does not keep as designed (images, addresses,
// formatted values, a slider's or a calendar's value), set again at opening through the
// properties' road.
void ShowDesignedValues(CPage& page) {
  for (const CDesignedControl& row : kDesignedPage) {
    CElement* element = row.szShown ? page.FindElementByName(row.szAlias, false) : nullptr;
    if (!element || ValueText(*element, row.nShown) == row.szShown) continue;
    CIfacePtr<CElementFacade> facade(element->GetFacade());
    if (facade)
      (void)GetPageEngine()->GetMainInterface()->SetPropertyByNumber(facade.Get(), row.nShown, Text(row.szShown));
  }
}

// The type codes of the element and of every element the language reaches inside it
// (its children, a menu's options...), through the element walk, with the columns of the
// tables among them.
class CKindCollector final : public IElementVisitor {
 public:
  explicit CKindCollector(std::vector<int32_t>& kinds) : m_kinds(kinds) {}
  int32_t VisitFacade(CElementFacade* facade) override {
    if (!facade) return 0;
    CElement& element = facade->GetElement();
    m_kinds.push_back(element.GetTypeCode());
    if (auto* cells = dynamic_cast<ICellTable*>(&element)) {
      for (int32_t c = 0; c < cells->GetColumnCount(); ++c) {
        if (CElement* column = cells->GetColumn(c)) m_kinds.push_back(column->GetTypeCode());
      }
    }
    return 0;
  }

 private:
  std::vector<int32_t>& m_kinds;
};
void CollectKinds(CElement& element, std::vector<int32_t>& kinds) {
  CKindCollector collector(kinds);
  // Every kind of element, the first one too (its bit 7 clear).
  std::vector<uint32_t> every(8, ~0u);
  every[0] &= ~0x80u;
  CElementVisitHelper walk(collector, std::move(every));
  (void)walk.VisitRoot(&element);
}

}  // namespace

const char* CharsetName(ECharset charset) { return charset == ECharset::kUtf8 ? "utf-8" : "iso-8859-1"; }

bool CharsetFromName(std::string_view name, ECharset& charset) {
  if (name == "utf-8") {
    charset = ECharset::kUtf8;
  } else if (name == "iso-8859-1") {
    charset = ECharset::kLatin1;
  } else {
    return false;
  }
  return true;
}

namespace {

// The arguments of the language call running on this thread: each storage the call
// interface may read as a value, with that value (the further arguments a function
// reads through the call interface).
thread_local const std::vector<std::pair<const void*, CValue>>* t_pCallValues = nullptr;

int32_t ReadCallArgument(void* storage, int32_t kind, void* out) {
  if (!t_pCallValues || !out) return 0;
  for (const auto& [held, value] : *t_pCallValues) {
    if (held != storage) continue;
    if (kind == kHostStubReadValue) {
      *static_cast<CValue*>(out) = value;
      return 1;
    }
    if (kind == kHostStubReadText) {
      return CValue::CopyAsString(value, 0, nullptr, *static_cast<CRefString*>(out)) == kValueDone ? 1 : 0;
    }
    return 0;
  }
  return 0;
}

}  // namespace

// What every session shares: the stand-in host's control surfaces, the Unicode locale
// and the page's description. Made and attached once, read-only while sessions run.
struct CPageModule::CShared {
  CShared(const std::string& libraryDirectory, EPageTexts pageTexts)
      : texts(pageTexts),
        host(libraryDirectory),
        web(host.Handle()),
        execution(host.Handle()),
        services(host.Handle()),
        uploads(host.Handle()),
        settings(host.Handle()),
        vm(host.Handle()),
        siteMaps(libraryDirectory),
        languages(host.Handle()) {}

  const EPageTexts texts;
  standin::HostStubClient host;
  standin::HostWebClient web;
  standin::HostExecutionClient execution;
  standin::HostServicesClient services;
  standin::HostUploadClient uploads;
  standin::HostSettingScopeClient settings;
  standin::HostVmCallClient vm;
  standin::HostSiteMapClient siteMaps;
  standin::HostLanguageClient languages;
  bool attached = false;
  void* unicodeLocale = nullptr;  // the UTF-8 page's locale
  void* latinLocale = nullptr;    // the ISO-8859-1 page's (code page 1252 answers)
  CShopProject project;
  CByteBuffer description;

  bool Attach(std::string& error) {
    if (!host.IsLoaded()) {
      error = "cannot load the stand-in host libqzhostrt.so";
      return false;
    }
    if (!web.IsLoaded() || !execution.IsLoaded() || !services.IsLoaded() || !uploads.IsLoaded() ||
        !settings.IsLoaded() || !vm.IsLoaded() || !siteMaps.IsLoaded() || !languages.IsLoaded()) {
      error = "cannot bind the stand-in web server";
      return false;
    }
    const std::vector<uint8_t> siteMap = DemonstrationSiteMap(TextsOf(texts));
    siteMaps.SetData(siteMap.data(), siteMap.size());
    // A server keeps no record of the calls it served.
    host.SetRecording(false);
    // The virtual machine reads a call's further arguments as the page's code gave them.
    vm.SetArgumentReader(&ReadCallArgument);
    bExternalInitLibrary(nullptr);
    CAttachBlock block{12, host.Handle(), 0, 0, nullptr};
    if (Execution(kCommandAttach, &block) != 1 || !GetPageEngine()) {
      error = "the module's attach failed";
      ExternalTermLibrary();
      return false;
    }
    attached = true;
    // As the virtual machine does once it loaded the module: the runtime's conversions
    // and operators (the tables' sorts and searches compare numbers through them).
    bInitVKConvFromVM(host.Handle(), 2, 1);
    if (bInitVKCalcFromVM(host.Handle(), kOperatorInterfaceVersion, kOperatorInterfaceVersion) != 1) {
      error = "the runtime's operators could not be bound";
      return false;
    }
    // The page's language is English on both charsets: its texts and data, and the
    // module's month and day names through the locale each session answers.
    unicodeLocale = host.NewLocale(kEnglishProfile);
    host.SetLocaleFlag(unicodeLocale, kLocaleCharset, kUnicodeCharset);
    latinLocale = host.NewLocale(kEnglishProfile);
    // The page as its designer saved it, in the page's language: its description bytes.
    services.SetThreadLocale(latinLocale);
    struct CLocaleReset {
      standin::HostServicesClient& services;
      ~CLocaleReset() { services.SetThreadLocale(nullptr); }
    } localeReset{services};
    CByteBuffer kept;
    try {
      const COwnedPage designed = NewPage();
      designed->AfterCreate();
      std::string problems;
      kept = DesignPage(*designed, texts == EPageTexts::kHostile, problems);
      if (!problems.empty()) error = "the page's controls that could not be designed:" + problems;
      designed->SaveToBuffer(description);
    } catch (const CXError& failure) {
      error = "the page could not be designed: " + platform::Utf16ToUtf8(failure.GetMessage());
    } catch (const CXPropNomImplemente&) {
      error = "the page could not be designed: a control lacks a property its row sets";
    }
    // The project's language context loads the pages of the project the design kept (the
    // page an internal page shows).
    project.m_pLanguage = languages.New();
    if (kept.GetSize() > 0) {
      languages.SetDescription(project.m_pLanguage, kept.GetData(), static_cast<size_t>(kept.GetSize()));
    }
    if (!error.empty() || description.GetSize() <= 0) {
      if (error.empty()) error = "the page's description could not be saved";
      return false;
    }
    // The description must load again.
    try {
      const COwnedPage loaded = NewPage();
      loaded->AfterCreate();
      loaded->LoadFromBuffer(description.GetData(), static_cast<size_t>(description.GetSize()), false, nullptr);
    } catch (const CXError& failure) {
      error = "the page's description does not load: " + ErrorText(failure);
    }
    return error.empty();
  }

  void Detach() {
    // The cache lets go of the module's site map before the module goes.
    if (siteMaps.IsLoaded()) siteMaps.Reset();
    if (project.m_pLanguage) languages.Free(project.m_pLanguage);
    project.m_pLanguage = nullptr;
    for (void** locale : {&unicodeLocale, &latinLocale}) {
      if (*locale) static_cast<IHostLocale*>(*locale)->Release();
      *locale = nullptr;
    }
    if (attached) {
      Execution(kCommandDetach, nullptr);
      ExternalTermLibrary();
    }
    attached = false;
  }
};

CPageModule::CPageModule(const std::string& libraryDirectory, EPageTexts texts) {
  platform::SetModuleDirectory(libraryDirectory);
  m_pShared = std::make_unique<CShared>(libraryDirectory, texts);
  m_bReady = m_pShared->Attach(m_sError);
}

CPageModule::~CPageModule() { m_pShared->Detach(); }

std::vector<uint8_t> CPageModule::DesignedPlainState(int copies) {
  if (!m_bReady) return {};
  std::vector<uint8_t> plain;
  try {
    const COwnedPage designed = NewPage();
    designed->AfterCreate();
    std::string problems;
    (void)DesignPage(*designed, m_pShared->texts == EPageTexts::kHostile, problems, copies);
    if (problems.empty()) {
      CSerialStream stream(0, 65536);
      designed->WriteHeader(stream, CSerialOptions::CSerialOptionsWithBit(kSaveCompressed));
      const uint8_t* start = stream.GetData() + stream.GetCodedRegionStart();
      plain.assign(start, stream.GetData() + stream.GetLength());
    }
  } catch (const CXError&) {
    plain.clear();
  } catch (const CXPropNomImplemente&) {
    plain.clear();
  }
  return plain;
}

// What the session holds: its open page.
struct CPageSession::CState {
  CState(CPageModule::CShared& shared, ECharset charset) : m(shared), charset(charset) {}
  CPageModule::CShared& m;
  const ECharset charset;
  COwnedPage page;
  // The open page's read-back static (found once per page).
  CElement* readBack = nullptr;
  // The session's request object, made at its first post and made new again after each
  // (what stays the same for the session is set once).
  void* request = nullptr;

  ~CState() {
    Close();
    if (component) component->Destroy();
    if (request) m.web.FreeRequest(request);
  }

  void Close() {
    readBack = nullptr;
    effects.clear();
    way.clear();
    page.reset();
  }

  // The page loaded from the description, opened for requests; null when the module
  // refused it (its error: out of memory, for one). A load that fails keeps nothing (the
  // session has no page after it).
  CPage* Load() {
    Close();
    COwnedPage loaded = NewPage();
    try {
      loaded->AfterCreate();
      // The host's context first: the controls read in the session's locale.
      loaded->GetContextHolder()->Attach(m.execution.Object(), loaded.get());
      loaded->LoadFromBuffer(m.description.GetData(), static_cast<size_t>(m.description.GetSize()), false, nullptr);
      loaded->SetContextProject(&m.project);
      loaded->Open(nullptr);
      ShowDesignedValues(*loaded);
      readBack = loaded->FindElementByName(kReadBackAlias, false);
      page = std::move(loaded);
      // The visitor is on this page of the site; the controls' opening code runs.
      for (std::vector<CSitePage>& found : SitePagesOf(m.texts)) {
        if (found.back().sName == kOpenedPage) way = std::move(found);
      }
      RunEveryCode(EMoment::kOpen, nullptr);
    } catch (const CXError&) {
      Close();
      return nullptr;
    } catch (...) {
      Close();
      throw;
    }
    return page.get();
  }

  std::vector<CControlView> Controls() {
    std::vector<CControlView> views;
    if (!page) return views;
    for (int32_t i = 0; i < page->GetChildCount(); ++i) {
      CElement* child = page->GetChild(i);
      const CDesignedControl* design = DesignOf(*child);
      if (!design) continue;
      CControlView view = View(*child, *design);
      if (const auto effect = effects.find(view.sAlias); effect != effects.end()) {
        view.sAnswered = effect->second.sText;
        view.bRefused = effect->second.bRefused;
      }
      views.push_back(std::move(view));
    }
    return views;
  }

  // What the host reads of a control for its look.
  class CReading final : public CDemoReading {
   public:
    CReading(CState& state, CElement& element, const CDesignedControl& row, CControlView& view)
        : m_state(state), m_element(element), m_row(row), m_view(view) {}
    CElement& Element() override { return m_element; }
    const CDesignedControl& Row() override { return m_row; }
    CControlView& View() override { return m_view; }
    std::string Fragment(int32_t property) override { return FragmentText(m_element, property, m_state.charset); }
    CControlView ViewOf(CElement& inside) override {
      const CDesignedControl* row = DesignOf(inside);
      return row ? m_state.View(inside, *row) : CControlView{};
    }

   private:
    CState& m_state;
    CElement& m_element;
    const CDesignedControl& m_row;
    CControlView& m_view;
  };

  // What the control shows, from the module's state: its shown property (an image's as
  // the module resolved it), the controls it holds, each shown as itself, and what its
  // look reads (which may show those controls otherwise).
  CControlView View(CElement& child, const CDesignedControl& design) {
    CControlView view;
    view.sAlias = child.GetAlias();
    view.nType = child.GetTypeCode();
    view.sHeading = design.szHeading;
    view.sSee = design.szSee ? design.szSee : "";
    view.sUse = design.szUse ? design.szUse : "";
    view.sCheck = design.szCheck ? design.szCheck : "";
    view.nShown = design.nShown;
    view.sShown = ValueText(child, design.nShown);
    // An image answers its value as the module resolved it: an image reference, whose
    // file is what the page shows.
    if (view.sShown.empty() && (LookFlags(design.eLook) & kLookImage) != 0) view.sShown = ResolvedImage(child);
    view.eLook = design.eLook;
    view.sHint = design.szHint;
    for (const CDesignedControl& row : kDesignedPage) {
      if (!row.szOwner || view.sAlias != row.szOwner) continue;
      if (CElement* inside = page->FindElementByName(row.szAlias, false)) view.tabInside.push_back(View(*inside, row));
    }
    if (auto* read = BlocksOf(design.eLook).pfnRead) {
      CReading reading(*this, child, design, view);
      read(reading);
    }
    return view;
  }

  // The control's browser event: the control's handler reads the value (when one goes
  // with it), then runs the event. Answers the module's refusal as the host shows it
  // (empty: none).
  static std::string Event(CElement& element, int32_t event, const std::string* value, int32_t* refusal = nullptr) {
    CIfacePtr<CElementFacade> facade(element.GetFacade());
    auto* handler = facade ? static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler()) : nullptr;
    if (!handler) return "the control takes no browser event";
    CXError error;
    if (value) (void)handler->ParsePostedValue(value->c_str(), &error);
    const int32_t answer = error.GetId() == 0 ? handler->HandlePosted(event, nullptr, &error) : 0;
    handler->Release();
    if (refusal) *refusal = error.GetId();
    if (error.GetId() != 0) return RefusalText(error);
    return answer == 0 ? std::string() : "the control refused the event";
  }

  // The posted text as the host hands it to the control: through its facade's handler
  // for the kinds that read the browser's values, and what the handler leaves (or the
  // whole text, for the kinds without one) set as the control's shown property, as the
  // page's code would. Answers the module's refusal as the host shows it (empty: none).
  std::string Apply(CElement& element, const CDesignedControl& design, const std::string& value, int32_t event,
                    int32_t* refusal = nullptr) {
    // A browser event with its value (an agenda's change in its own format).
    if (event >= 0) return Event(element, event, &value, refusal);
    const int32_t property = design.nShown;
    CIfacePtr<CElementFacade> facade(element.GetFacade());
    if (!facade) return "the control has no facade";
    const char* left = value.c_str();
    if (auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler())) {
      CXError error;
      left = handler->ParsePostedValue(value.c_str(), &error);
      handler->Release();
      if (refusal) *refusal = error.GetId();
      if (error.GetId() != 0) return RefusalText(error);
    }
    if (!left) return {};
    if (GetPageEngine()->GetMainInterface()->SetPropertyByNumber(facade.Get(), property, Text(left)) == 0) {
      return "the control refused the value as its property " + std::to_string(property);
    }
    return {};
  }

  // A window of a control's rows, as the browser asks for it (through its look).
  std::string Window(CElement& element, const CDesignedControl& design, const CWindowRequest& window) {
    auto* asked = BlocksOf(design.eLook).pfnWindow;
    return asked ? asked(element, window) : "the control has no rows to page";
  }

  // What the page's code showed at a control after its last use (by alias).
  struct CEffect {
    std::string sText;
    bool bRefused = false;
  };
  std::map<std::string, CEffect> effects;
  // The way to the page of the site the visitor is on (the page last).
  std::vector<CSitePage> way;
  // The component the host's virtual machine calls the module's functions with: one
  // for the session, made at its first call.
  CComponentObject* component = nullptr;

  // The page's code of one moment of one control: what it reaches of the page, the
  // use and the module (PageCode.h).
  class CCodeRun final : public CPageCode {
   public:
    CCodeRun(CState& state, CElement& control, const CPostedRequest* posted, void* request)
        : m_state(state), m_control(control), m_posted(posted), m_request(request) {}

    CElement* Control() override { return &m_control; }
    // A control by its alias, or an element inside one by its dotted path
    // ("MENU_Principal.Fichier.Ouvrir"), as the language names them.
    CElement* Control(const char* alias) override {
      if (!alias) return nullptr;
      std::string_view path = alias;
      const size_t dot = path.find('.');
      CElement* found = m_state.page->FindElementByName(std::string(path.substr(0, dot)).c_str(), false);
      while (found && dot != std::string_view::npos && !path.empty()) {
        path.remove_prefix(std::min(path.find('.'), path.size()));
        if (path.empty()) break;
        path.remove_prefix(1);
        const std::string_view part = path.substr(0, path.find('.'));
        found = found->FindElement(platform::Utf8ToUtf16(std::string(part)).c_str(), nullptr,
                                   kFindChildren | kFindDescendants);
      }
      return found;
    }
    CElement* Item(CElement* control, int32_t index) override {
      CIfacePtr<CElementFacade> facade(control ? control->GetFacade() : nullptr);
      if (!facade) return nullptr;
      CXError error;
      CIfacePtr<CElementFacade> item(facade->GetItemByIndex(index, &error));
      return item ? &item->GetElement() : nullptr;
    }
    CElement& Page() override { return *m_state.page; }
    const std::string& Value() override { return m_posted ? m_posted->sValue : m_none; }
    int32_t PostedEvent() override { return m_posted ? m_posted->nEvent : -1; }
    CCodeAnswer Take() override {
      CCodeAnswer answer;
      const CDesignedControl* row = DesignOf(m_control);
      if (!m_posted || !row) {
        answer.nError = -1;
        answer.sText = "nothing was posted";
        return answer;
      }
      int32_t error = 0;
      answer.sText = m_state.Apply(m_control, *row, m_posted->sValue, m_posted->nEvent, &error);
      answer.nError = answer.sText.empty() ? 0 : error != 0 ? error : -1;
      return answer;
    }
    const std::string& Selection() override { return m_posted ? m_posted->sSelect : m_none; }
    const std::vector<CPostedFile>& Files() override { return m_posted ? m_posted->tabFiles : m_noFiles; }
    std::vector<std::string> Lines() override {
      const CDesignedControl* row = DesignOf(m_control);
      return httphost::Lines(row ? row->szRows : nullptr);
    }
    bool Hostile() override { return m_state.m.texts == EPageTexts::kHostile; }

    CCodeAnswer Call(uint32_t number, uint32_t form, std::initializer_list<CCodeArgument> arguments) override {
      CCodeAnswer answer;
      const COverloadDef* overload = nullptr;
      if (number >= 1 && number <= kFunctionCount && form >= 1 &&
          form <= OverloadCountOf(gstFunctionTable[number - 1].nPacked)) {
        overload = &gstFunctionTable[number - 1].pOverloads[form - 1];
      }
      if (!overload || !overload->pfnStub) {
        answer.nError = -1;
        return answer;
      }
      if (!m_state.component) {
        m_state.component = static_cast<CComponentObject*>(CreatePageComponent());
        if (!m_state.component) {
          answer.nError = -1;
          return answer;
        }
      }
      // One storage an argument, as the virtual machine hands them over: a control as
      // the argument's word declares it (its element, or its facade for word 0x39), a
      // text's characters, an integer. A further argument (beyond those the form
      // declares) the function reads through the call interface, as a value.
      struct CStorage {
        CElement* pControl = nullptr;
        CIfacePtr<CElementFacade> pFacade;
        CElementFacade* pFacadeArgument = nullptr;
        std::u16string sText;
        const char16_t* pText = nullptr;
        int32_t nInteger = 0;
      };
      constexpr uint32_t kFacadeArgument = 0x39;
      const uint32_t declared = overload->nArgumentCount & ~kFurtherArguments;
      std::vector<CStorage> storages(arguments.size());
      std::vector<void*> pointers;
      std::vector<std::pair<const void*, CValue>> values;
      pointers.reserve(arguments.size());
      size_t i = 0;
      for (const CCodeArgument& argument : arguments) {
        CStorage& storage = storages[i++];
        switch (argument.Kind()) {
          case CCodeArgument::EKind::kControl:
            if (i <= declared && overload->pSignature && overload->pSignature[i] == kFacadeArgument) {
              storage.pFacade =
                  CIfacePtr<CElementFacade>(argument.Control() ? argument.Control()->GetFacade() : nullptr);
              storage.pFacadeArgument = storage.pFacade.Get();
              pointers.push_back(&storage.pFacadeArgument);
            } else {
              storage.pControl = argument.Control();
              pointers.push_back(&storage.pControl);
            }
            break;
          case CCodeArgument::EKind::kString:
            storage.sText = platform::Utf8ToUtf16(argument.Text());
            storage.pText = storage.sText.c_str();
            pointers.push_back(&storage.pText);
            values.emplace_back(pointers.back(), Text(argument.Text().c_str()));
            break;
          case CCodeArgument::EKind::kInteger:
            storage.nInteger = argument.Integer();
            pointers.push_back(&storage.nInteger);
            values.emplace_back(pointers.back(), CValue());
            (void)values.back().second.SetInt(argument.Integer());
            break;
        }
      }
      CXError* error = m_state.component->GetError();
      if (error) error->Clear();
      struct CValuesHeld {
        explicit CValuesHeld(const std::vector<std::pair<const void*, CValue>>* held) { t_pCallValues = held; }
        ~CValuesHeld() { t_pCallValues = nullptr; }
      } held(&values);
      HostStubVmAnswer result{};
      m_state.m.vm.Call(reinterpret_cast<void*>(overload->pfnStub), m_state.component, number - 1, pointers.data(),
                        static_cast<uint32_t>(pointers.size()), result);
      answer.nInteger = result.nInteger;
      answer.sText = result.szText;
      answer.nError = error ? error->GetId() : 0;
      if (error) error->Clear();
      return answer;
    }

    std::string Read(CElement* control, int32_t property) override {
      CIfacePtr<CElementFacade> facade(control ? control->GetFacade() : nullptr);
      if (!facade) return {};
      CValue value;
      GetPageEngine()->GetMainInterface()->GetPropertyByNumber(facade.Get(), property, value);
      CRefString text;
      if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return {};
      return platform::Utf16ToUtf8(text.GetText());
    }
    bool Write(CElement* control, int32_t property, const std::string& text) override {
      CIfacePtr<CElementFacade> facade(control ? control->GetFacade() : nullptr);
      return facade &&
             GetPageEngine()->GetMainInterface()->SetPropertyByNumber(facade.Get(), property, Text(text.c_str())) != 0;
    }
    std::string Event(int32_t event) override { return CState::Event(m_control, event, nullptr); }
    std::string Event(int32_t event, const std::string& value) override {
      CIfacePtr<CElementFacade> facade(m_control.GetFacade());
      auto* handler = facade ? static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler()) : nullptr;
      if (!handler) return "the control takes no browser event";
      CValue posted = Text(value.c_str());
      CXError error;
      const int32_t answer = handler->HandlePosted(event, &posted, &error);
      handler->Release();
      if (error.GetId() != 0) return RefusalText(error);
      return answer == 0 ? std::string() : "the control refused the event";
    }
    bool Keep(const CPostedFile& file) override {
      return m_request &&
             m_state.m.uploads.AddFile(m_request, platform::Utf8ToUtf16(file.sClientName).c_str(), file.sBytes);
    }

    void Show(const std::string& text) override { m_state.Answer(m_control, text, false); }
    void Refuse(const std::string& text) override { m_state.Answer(m_control, text, true); }

    bool IsSitePicture(const std::string& name) override {
      std::string bytes;
      std::string type;
      return ReadSiteFile(SiteFolder(), "/site/" + name, bytes, type) && type.starts_with("image/");
    }
    std::vector<std::vector<CSitePage>> SitePages() override { return SitePagesOf(m_state.m.texts); }
    const std::vector<CSitePage>& CurrentWay() override { return m_state.way; }
    void GoTo(const std::vector<CSitePage>& way) override {
      if (way.empty()) return;
      m_state.way = way;
      m_state.RunEveryCode(EMoment::kArrive, m_posted, m_request);
    }

   private:
    CState& m_state;
    CElement& m_control;
    const CPostedRequest* m_posted;
    void* m_request;
    const std::string m_none;
    const std::vector<CPostedFile> m_noFiles;
  };

  // What the page's code shows at the control: its effect (or refusal) in the control's
  // section, and the same text in the read-back static.
  void Answer(CElement& control, const std::string& text, bool refused) {
    effects[control.GetAlias()] = {text, refused};
    CElement* shown = readBack;
    CIfacePtr<CElementFacade> facade(shown && shown != &control ? shown->GetFacade() : nullptr);
    if (facade)
      (void)GetPageEngine()->GetMainInterface()->SetPropertyByNumber(facade.Get(), kPropCaption, Text(text.c_str()));
  }

  // Runs the control's code of the moment; false when it declares none.
  bool RunCode(CElement& control, EMoment moment, const CPostedRequest* posted, void* posting) {
    const CDeclaredCode* code = CodeOf(control.GetAlias(), moment);
    if (!code) return false;
    CCodeRun run(*this, control, posted, posting);
    code->pfnRun(run);
    return true;
  }

  // The event code the module asks the host to run while a post runs: the code of the
  // control whose event it is, when it declares one.
  struct CEventSource {
    CState& state;
    const CPostedRequest& posted;
    static void Run(void* context, uint64_t elementId, int32_t /*event*/) {
      auto* source = static_cast<CEventSource*>(context);
      for (const CDeclaredCode& code : kDeclaredCode) {
        if (!code.szAlias || code.eMoment != EMoment::kEvent) continue;
        CElement* control = source->state.page->FindElementByName(code.szAlias, false);
        if (!control || control->GetUniqueId() != elementId) continue;
        CCodeRun run(source->state, *control, &source->posted, source->state.request);
        code.pfnRun(run);
      }
    }
  };

  // Runs the code of the moment of every control of the page that declares one.
  void RunEveryCode(EMoment moment, const CPostedRequest* posted, void* posting = nullptr) {
    for (const CDeclaredCode& code : kDeclaredCode) {
      if (!code.szAlias || code.eMoment != moment) continue;
      if (CElement* control = page->FindElementByName(code.szAlias, false)) {
        CCodeRun run(*this, *control, posted, posting);
        code.pfnRun(run);
      }
    }
  }

  // The page's code after a use of the control: the control's own, else the page's
  // default: what the control holds now, read back (its shown property as text).
  void RunUseCode(CElement& control, const CDesignedControl& design, const CPostedRequest& posted, bool byDefault) {
    if (RunCode(control, EMoment::kUse, &posted, request) || !byDefault) return;
    Answer(control, ValueText(control, design.nShown), false);
  }

  // The control's picture as the module draws it, as PNG bytes: what a kind's picture
  // block draws, else what the control's painter draws at its size.
  std::string Picture(const std::string& alias) {
    CElement* element = page->FindElementByName(alias.c_str(), false);
    if (!element) return {};
    for (auto* draw : kPictures) {
      if (!draw) continue;
      if (std::string png = draw(*element); !png.empty()) return png;
    }
    CVisualElement* visual = element->AsVisual();
    return visual ? PaintedPicture(*visual) : std::string();
  }

  CPostResult Post(const CPostedRequest& posted) {
    CPostResult result;
    if (!page && !Load()) {
      result.nHostStatus = 503;
      result.sHostText = "The page could not be loaded from its description.";
      return result;
    }
    CElement* element = nullptr;
    const CDesignedControl* design = nullptr;
    if (!posted.sAlias.empty()) {
      element = page->FindElementByName(posted.sAlias.c_str(), false);
      design = element ? DesignOf(*element) : nullptr;
      if (!design) {
        result.nHostStatus = 404;
        result.sHostText = "No control of the page is named " + posted.sAlias + ".";
        return result;
      }
    }
    if (!request) {
      // Kept only once it says what it is.
      void* made = m.web.NewRequest();
      try {
        m.web.SetAnswer(made, "GetRequestKind", kAjaxRequest);
        m.web.SetAnswer(made, "IsUtf8Answer", charset == ECharset::kUtf8 ? 1 : 0);
      } catch (...) {
        m.web.FreeRequest(made);
        throw;
      }
      request = made;
    }
    // As a host does, the request is the thread's and the manager's cached one while the
    // module serves it (this thread's: other sessions' threads cache their own), and
    // ends with the post however the post ends: no request of a gone session stays
    // current, and a page's tracking never outlives its request.
    CRequestHolder* holder = GetPageEngine()->GetRequestHolder();
    struct CRequestEnd {
      CState& state;
      CRequestHolder* holder;
      ~CRequestEnd() {
        state.page->EndRequestTracking();
        state.m.execution.SetThreadEventCode(nullptr, nullptr);
        holder->SetCurrentRequest(nullptr);
        state.m.web.SetThreadRequest(nullptr);
        state.m.web.ResetRequest(state.request);
      }
    } end{*this, holder};
    m.web.SetThreadRequest(request);
    holder->SetCurrentRequest(static_cast<IWebRequest*>(request));
    // The controls' event code runs on this thread while the post runs.
    CEventSource events{*this, posted};
    m.execution.SetThreadEventCode(&CEventSource::Run, &events);
    const bool value = element && posted.tabFiles.empty() && !posted.bWindow;
    if (value) m.web.SetParameter(request, posted.sAlias.c_str(), posted.sValue.c_str());
    // A parameter of the control's own (its alias, '_' and a name) that goes with its event.
    if (const size_t equals = posted.sParameter.find('=');
        value && posted.nEvent >= 0 && equals != std::string::npos &&
        posted.sParameter.compare(0, posted.sAlias.size() + 1, posted.sAlias + "_") == 0) {
      m.web.SetParameter(request, posted.sParameter.substr(0, equals).c_str(), posted.sParameter.c_str() + equals + 1);
    }
    // The variables made when the module first asks for one (the request forgets the
    // source when it is reset, before this frame ends).
    struct CVariableSource {
      const CPostedRequest& posted;
      CServerVariableBlock made;
      static size_t Make(void* context, const char** block) {
        auto* source = static_cast<CVariableSource*>(context);
        source->posted.fnServerVariables(source->made);
        *block = source->made.Text().data();
        return source->made.Text().size();
      }
    } source{posted, {}};
    if (posted.fnServerVariables) {
      m.web.SetServerVariableSource(request, &CVariableSource::Make, &source);
    } else if (const std::string& block = posted.oServerVariables.Text(); !block.empty()) {
      m.web.SetServerVariableBlock(request, block.data(), block.size());
    }
    page->BeginRequestTracking();
    std::string refused;
    // A control's refusal of the visitor's use is the page's to show at the control: the
    // page goes on and answers the control as it is.
    bool taken = true;
    bool code = false;
    if (element) {
      effects.erase(posted.sAlias);
      code = !posted.bWindow &&
             RunCode(*element, posted.tabFiles.empty() ? EMoment::kValue : EMoment::kFiles, &posted, request);
      const std::string problem = code                      ? std::string()
                                  : posted.bWindow          ? Window(*element, *design, posted.oWindow)
                                  : posted.tabFiles.empty() ? Apply(*element, *design, posted.sValue, posted.nEvent)
                                                            : std::string("the control takes no files");
      if (!problem.empty()) {
        taken = false;
        Answer(*element, "Not taken: " + problem + ".", true);
      }
      if (code && effects.count(posted.sAlias) && effects[posted.sAlias].bRefused) taken = false;
    }
    if (!posted.sJson.empty()) {
      CXError error;
      if (page->ApplyPostedJson(posted.sJson.c_str(), nullptr, &error) != 1) {
        refused = "The module refused the JSON state: " +
                  ErrorText(error, "it is no JSON object whose members name the page's controls");
      }
    }
    if (refused.empty() && posted.fnPageCode) posted.fnPageCode();
    if (refused.empty()) {
      // The control's code after the use (the code that took the value said what it did).
      if (element && taken && !posted.bWindow) RunUseCode(*element, *design, posted, !code);
      (void)page->WriteRequestAnswer(1, nullptr, nullptr, nullptr);
      // The answers handed over whole (a post has one, normally).
      standin::HostWebClient::Answer answer;
      for (size_t i = 0; m.web.TakeAnswer(request, i, answer); ++i) {
        CModuleAnswer& sent = result.tabAnswers.emplace_back();
        sent.nStatus = answer.nStatus;
        sent.sContentType.swap(answer.sContentType);
        sent.sBody.swap(answer.sBody);
      }
    } else {
      // The host shows the module's error in place of the answer.
      result.nHostStatus = 500;
      result.sHostText = refused;
    }
    return result;
  }
};

template <class Job>
void CPageSession::Run(Job&& job) {
  std::lock_guard<std::mutex> guard(m_lock);
  // The locale service answers the calling thread with the charset's locale while the
  // page is in its hands, and with none again after; the setting store keeps what the
  // page stores (a dashboard's arrangement) as this visitor's alone.
  const bool ready = m_module.m_bReady;
  if (ready) {
    m_module.m_pShared->services.SetThreadLocale(m_eCharset == ECharset::kUtf8 ? m_module.m_pShared->unicodeLocale
                                                                               : m_module.m_pShared->latinLocale);
    m_module.m_pShared->settings.SetThreadScope(this);
  }
  struct CReset {
    CPageModule& module;
    bool ready;
    ~CReset() {
      if (!ready) return;
      module.m_pShared->services.SetThreadLocale(nullptr);
      module.m_pShared->settings.SetThreadScope(nullptr);
    }
  } reset{m_module, ready};
  job();
}

CPageSession::CPageSession(CPageModule& module, ECharset charset) : m_module(module), m_eCharset(charset) {
  Run([&] { m_pState = std::make_unique<CState>(*m_module.m_pShared, charset); });
}

CPageSession::~CPageSession() {
  Run([&] { m_pState.reset(); });
  // What the host kept for the visitor goes with the session.
  if (m_module.m_bReady) m_module.m_pShared->settings.Forget(this);
}

std::vector<CControlView> CPageSession::LoadPage() {
  std::vector<CControlView> views;
  Run([&] {
    if (m_module.m_bReady && m_pState->Load()) views = m_pState->Controls();
  });
  return views;
}

std::vector<int32_t> CPageSession::KindsInPage() {
  std::vector<int32_t> kinds;
  Run([&] {
    if (m_module.m_bReady && (m_pState->page || m_pState->Load())) CollectKinds(*m_pState->page, kinds);
  });
  return kinds;
}

std::string CPageSession::Picture(const std::string& alias) {
  std::string png;
  Run([&] {
    if (m_module.m_bReady && (m_pState->page || m_pState->Load())) png = m_pState->Picture(alias);
  });
  return png;
}

std::vector<CControlView> CPageSession::Controls() {
  std::vector<CControlView> views;
  Run([&] {
    if (m_module.m_bReady && (m_pState->page || m_pState->Load())) views = m_pState->Controls();
  });
  return views;
}

CPostResult CPageSession::Post(const CPostedRequest& request) {
  CPostResult result;
  Run([&] {
    if (!m_module.m_bReady) {
      result.nHostStatus = 503;
      result.sHostText = "The module is not attached: " + m_module.m_sError;
      return;
    }
    result = m_pState->Post(request);
  });
  return result;
}

}  // namespace qz::httphost
