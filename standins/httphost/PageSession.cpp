#include "standins/httphost/PageSession.h"

#include "standins/httphost/DemoLook.h"
#include "standins/httphost/DemoRow.h"
#include "standins/httphost/PageCode.h"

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

#include "controls/basic/image/ImageRendering.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/painters/OrganizerPainter.h"
#include "drawing/painters/Painter.h"
#include "drawing/painters/SchedulerPainter.h"
#include "controls/basic/imagemap/ImageMapControl.h"
#include "controls/basic/plugin/PluginControls.h"
#include "controls/framework/element/HostLocale.h"
#include "controls/basic/upload/UploadControl.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/captcha/CaptchaControl.h"
#include "controls/rich/chart/ChartControl.h"
#include "controls/rich/dashboard/DashboardControl.h"
#include "controls/framework/visit/ImageValueVisitor.h"
#include "controls/framework/items/Panes.h"
#include "controls/rich/menu/MenuControl.h"
#include "controls/rich/pager/PagerControl.h"
#include "controls/rich/sitemap/SiteMapControl.h"
#include "controls/rich/panes/NavDispControls.h"
#include "controls/rich/panes/PaneListControl.h"
#include "controls/loopers/LooperControl.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "controls/tables/table/TableFacade.h"
#include "controls/rich/treeview/TreeControl.h"
#include "controls/tables/treeview/TreeViewTableControl.h"
#include "controls/rich/internalpage/InternalPageControl.h"
#include "controls/rich/organizer/OrganizerControl.h"
#include "controls/rich/scheduler/SchedulerControl.h"
#include "controls/rich/social/SocialNetworkControl.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/ModuleFrame.h"
#include "engine/host/HostInterfaces.h"
#include "engine/PageEngine.h"
#include "engine/PageExports.h"
#include "engine/kinds/CalendarKind.h"
#include "engine/kinds/OptionListKind.h"
#include "engine/page/Page.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/time/DateTime.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueHooks.h"
#include "foundation/values/ValueOperators.h"
#include "platform/CodePage1252.h"
#include "platform/Module.h"
#include "platform/TextCodec.h"
#include "foundation/serial/SerialStream.h"
#include "standins/host/HostKitBytes.h"
#include "standins/host/HostLanguageContextStub.h"
#include "standins/host/HostExecutionStub.h"
#include "standins/host/HostKitStub.h"
#include "standins/host/HostServicesStub.h"
#include "standins/host/HostSiteMapStub.h"
#include "standins/host/SiteMapBytes.h"
#include "standins/host/HostStub.h"
#include "standins/host/HostUploadStore.h"
#include "standins/host/HostVmCallStub.h"
#include "standins/host/HostWebServerStub.h"
#include "engine/host/PageComponent.h"
#include "functions/FunctionTable.h"

// The page's code the kinds declare beside their rows (PageCode.h): each a function of
// its own, made from the kinds' files at file scope (a kind's file may include what its
// code uses at its top).
#define QZ_DEMO_ROW(...)
#define QZ_DEMO_ROW_IN(...)
#define QZ_DEMO_CODE(ALIAS, MOMENT, ...)                                                      \
  namespace qz::httphost::demo_code {                                                         \
  [[maybe_unused]] static void ALIAS##_##MOMENT([[maybe_unused]] CPageCode& code) __VA_ARGS__ \
  }
#include "standins/httphost/DemoRows.inc"
#undef QZ_DEMO_ROW
#undef QZ_DEMO_ROW_IN
#undef QZ_DEMO_CODE

namespace qz::httphost {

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
// The pager and the table it pages (two rows a page).
constexpr const char16_t* kPagedTable = u"TABLE_Commandes";
constexpr int32_t kPagedTableRows = 2;
// The dashboard's widgets: the page each shows.
constexpr const char16_t* kWidgetPages[] = {u"PAGE_Ventes", u"PAGE_Stock", u"PAGE_Avis"};

// The texts the designer gave the page beyond the kinds' rows. A visitor's page has a
// shop's texts; the browser test's page has texts that must stay texts wherever the
// module writes them (markup, script, quotes, references), in its links, handlers,
// scripts and answers.
struct CDesignTexts {
  const char16_t* pagerCaptions[5];  // first, previous, next, last page; separator
  const char16_t* widgetCaptions[std::size(kWidgetPages)];
  const char* szTreeExtra;       // further paths of the tree view (null: none)
  const char16_t* pszMenuOpen;   // the caption of the menu's option File.Open
  const char16_t* pszHome;       // the site map's titles: the home page,
  const char16_t* pszHomeNote;   // its description,
  const char16_t* pszShelves;    // the departments' page
  const char16_t* pszThisPage;   // and this page
};
constexpr char16_t kHostileImage[] = u"<img id=\"qz-injected\" src=x onerror=\"document.body.dataset.pwned=1\">";
constexpr char16_t kHostileScript[] = u"</script><script>document.body.dataset.pwned=1</script>";
constexpr CDesignTexts kShopTexts = {
    {u"\u00ab", u"\u2039", u"\u203a", u"\u00bb", u" \u00b7 "},
    {u"Sales", u"Stock", u"Customer reviews"},
    nullptr,
    u"Open the file",
    u"Home",
    u"The shop",
    u"Departments",
    u"Demonstration",
};
constexpr CDesignTexts kHostileTexts = {
    {kHostileImage, u"</a><b id=\"qz-injected\">", u"&gt; \" onclick=\"document.body.dataset.pwned=1", kHostileScript,
     u" \u00b7 "},
    {u"Sales & <b>figures</b>", kHostileImage, kHostileScript},
    "Books\t<img id=\"qz-injected\" src=x onerror=\"document.body.dataset.pwned=1\">\r\n"
    "</script><script>document.body.dataset.pwned=1</script>\tO'Neil \"&amp;\" \\ fils');"
    "document.body.dataset.pwned=1;('",
    u"Open <the> file",
    u"Home & <b>welcome</b>",
    u"\" onmouseover=\"document.title=1",
    kHostileImage,
    u"Demonstration </a><script>document.body.dataset.pwned=1</script>",
};
const CDesignTexts& TextsOf(EPageTexts texts) { return texts == EPageTexts::kHostile ? kHostileTexts : kShopTexts; }

// The project's site map as the host delivers it: the demonstration page under a shop's
// pages.
std::vector<standin::SiteMapPage> DemonstrationSite(const CDesignTexts& texts) {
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
std::vector<uint8_t> DemonstrationSiteMap(const CDesignTexts& texts) {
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

// The page the internal page shows: a page of the project holding one description
// element, whose controls the internal page takes over.
constexpr const char16_t* kHostedPage = u"PAGE_Detail";

CValue Text(const char* utf8) {
  CValue value;
  RequireRefOk(value.SetText(platform::Utf8ToUtf16(utf8).c_str()));
  return value;
}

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

std::string ValueText(CElement& element, int32_t property) {
  CValue value;
  if (!ReadProperty(element, property, value)) return {};
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return {};
  return platform::Utf16ToUtf8(text.GetText());
}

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
  return error.GetId() != 0 ? "error " + std::to_string(error.GetId()) : otherwise;
}

// The demonstration page as its designer made it: one control of every built kind, each
// kind's row from its own folder (DemoRow.h), and the page's own read-back static.
#define QZ_DEMO_ROW(TYPE, ALIAS, HEADING, SHOWN, LOOK, HINT, OPTIONS, CAPTION, SHOWN_TEXT, ROWS, SEE, USE, CHECK) \
  {TYPE, ALIAS, HEADING, SHOWN, ELook::k##LOOK, HINT, OPTIONS, CAPTION, SHOWN_TEXT, ROWS, SEE, USE, CHECK, nullptr},
#define QZ_DEMO_ROW_IN(OWNER, TYPE, ALIAS, HEADING, SHOWN, LOOK, HINT, OPTIONS, CAPTION, SHOWN_TEXT, ROWS, SEE, USE, \
                       CHECK)                                                                                      \
  {TYPE, ALIAS, HEADING, SHOWN, ELook::k##LOOK, HINT, OPTIONS, CAPTION, SHOWN_TEXT, ROWS, SEE, USE, CHECK, OWNER},
#define QZ_DEMO_CODE(...)
constexpr CDesignedControl kDesignedPage[] = {
#include "standins/httphost/DemoRows.inc"
    {kTypeStatic, kReadBackAlias, "What the page read back", kPropCaption, ELook::kText,
     "What the control used last holds now, as the page's code reads it back.", 0, nullptr, "", nullptr, nullptr,
     nullptr, nullptr, nullptr},
};
#undef QZ_DEMO_ROW
#undef QZ_DEMO_ROW_IN
#undef QZ_DEMO_CODE

// When a control's page code runs.
enum class EMoment {
  kOpen,    // the page opened
  kValue,   // a visitor's use posted a value: the code takes it in place of the control
  kUse,     // a visitor's use reached the control
  kArrive,  // the visitor arrived at a page of the site (a link led there)
  kEvent,   // the module runs the control's event code (files arrived at an upload)
};
struct CDeclaredCode {
  const char* szAlias;
  EMoment eMoment;
  void (*pfnRun)(CPageCode& code);
};
#define QZ_DEMO_ROW(...)
#define QZ_DEMO_ROW_IN(...)
#define QZ_DEMO_CODE(ALIAS, MOMENT, ...) {#ALIAS, EMoment::k##MOMENT, &demo_code::ALIAS##_##MOMENT},
constexpr CDeclaredCode kDeclaredCode[] = {
#include "standins/httphost/DemoRows.inc"
};
#undef QZ_DEMO_ROW
#undef QZ_DEMO_ROW_IN
#undef QZ_DEMO_CODE

// The code the control declares for the moment (null: none). The code is indexed by
// alias once: every post looks its control's up.
const CDeclaredCode* CodeOf(const char* alias, EMoment moment) {
  using CMoments = std::array<const CDeclaredCode*, size_t(EMoment::kEvent) + 1>;
  static const std::unordered_map<std::string_view, CMoments> index = [] {
    std::unordered_map<std::string_view, CMoments> made;
    for (const CDeclaredCode& code : kDeclaredCode) {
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

// The lines of a designed text.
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

// The bytes of a picture the painter service encodes.
class CPictureBytes final : public IPaintBytesSink {
 public:
  void Write(const uint8_t* bytes, uint32_t size) override { m_bytes.append(reinterpret_cast<const char*>(bytes), size); }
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

// Whether the row's control is one an internal page shows.
bool HeldByInternalPage(const CDesignedControl& row) {
  if (!row.szOwner) return false;
  for (const CDesignedControl& owner : kDesignedPage) {
    if (std::strcmp(owner.szAlias, row.szOwner) == 0) return owner.nType == kTypeInternalPage;
  }
  return false;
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

// The page the internal page shows, as its designer saved it: one description element
// holding the controls the internal page's rows name. Empty when it cannot be made.
CByteBuffer HostedDescription(std::string& problems) {
  CByteBuffer saved;
  try {
    const COwnedPage hosted = NewPage();
    hosted->AfterCreate();
    hosted->SetName(kHostedPage);
    CElement* content = nullptr;
    if (CreateControl(kTypeInternalPageContent, hosted.get(), false, content) == 1 && content) {
      content->SetName(u"CONTENT_Detail");
      content->AsContainer()->SetAlias("CONTENT_Detail");
      hosted->AddChild(content, true);
      content->Release();
      for (const CDesignedControl& row : kDesignedPage) {
        CElement* made = nullptr;
        if (!HeldByInternalPage(row)) continue;
        if (CreateControl(row.nType, content, false, made) != 1 || !made) {
          problems += std::string(" ") + row.szAlias + " (not made)";
          continue;
        }
        made->SetName(platform::Utf8ToUtf16(row.szAlias).c_str());
        if (auto* control = dynamic_cast<CControl*>(made)) control->SetAlias(row.szAlias);
        content->AsContainer()->AddChild(made, true);
        made->Release();
        DesignValues(*made, row);
      }
    }
    hosted->SaveToBuffer(saved);
  } catch (const CXError& failure) {
    problems += " " + platform::Utf16ToUtf8(kHostedPage) + " (" + platform::Utf16ToUtf8(failure.GetMessage()) + ")";
  } catch (const CXPropNomImplemente&) {
    problems += " " + platform::Utf16ToUtf8(kHostedPage) + " (a property its rows set)";
  }
  return saved;
}

// The page's controls, each alias followed by `suffix`.
void DesignControls(CPage& page, const CDesignTexts& texts, std::string& problems, const std::string& suffix) {
  for (const CDesignedControl& row : kDesignedPage) {
    CElement* made = nullptr;
    const std::string alias = row.szAlias + suffix;
    try {
      // The controls an internal page shows are the hosted page's (HostedDescription).
      if (HeldByInternalPage(row)) continue;
      // A control in another's rows is made inside it (its owner's row comes first).
      const std::string ownerAlias = row.szOwner ? row.szOwner + suffix : std::string();
      CElement* owner = row.szOwner ? page.FindElementByName(ownerAlias.c_str(), false) : nullptr;
      CContainerElement* within = owner ? owner->AsContainer() : nullptr;
      // In a navigation bar, each control goes into the next of its items.
      if (auto* bar = dynamic_cast<CNavControl*>(owner)) {
        int32_t before = 0;
        for (const CDesignedControl* other = kDesignedPage; other != &row; ++other) {
          before += other->szOwner && std::strcmp(other->szOwner, row.szOwner) == 0 ? 1 : 0;
        }
        CElement* item = bar->GetItem(before);
        within = item ? item->AsContainer() : nullptr;
      }
      if (row.szOwner && !within) {
        problems += " " + alias + " (no " + ownerAlias + " to stand in)";
        continue;
      }
      if (CreateControl(row.nType, within ? static_cast<CElement*>(within) : &page, false, made) != 1 || !made) {
        problems += " " + alias + " (not made)";
        continue;
      }
      made->SetName(platform::Utf8ToUtf16(alias).c_str());
      if (auto* control = dynamic_cast<CControl*>(made)) control->SetAlias(alias.c_str());
      if (within) {
        within->AddChild(made, true);
      } else {
        page.AddChild(made, true);
      }
      made->Release();
      // The captcha's picture is drawn at its size, and so are the pictures the painters
      // draw.
      if (auto* captcha = dynamic_cast<CCaptchaControl*>(made)) captcha->SetSize(160, 50);
      if (auto* visual = dynamic_cast<CVisualElement*>(made)) {
        if (row.eLook == ELook::kDrawn) visual->SetSize(220, 70);
        if (row.eLook == ELook::kAgenda) visual->SetSize(320, 220);
        // A scheduler's hours short enough that its picture shows its days.
        if (auto* scheduler = dynamic_cast<CSchedulerControl*>(made)) scheduler->SetSizeWord(3, 6);
        if (row.eLook == ELook::kCalendar) visual->SetSize(210, 160);
      }
      if (row.nType == kTypeCheckBox) static_cast<CCheckBoxKind*>(made)->SetOptionCount(row.nOptions);
      if (row.nType == kTypeRadio) static_cast<CRadioKind*>(made)->SetOptionCount(row.nOptions);
      if (auto* map = dynamic_cast<CImageMapControl*>(made)) {
        for (int32_t i = 0; i < row.nOptions; ++i) {
          if (CElementFacade* zone = map->CreateZone()) zone->Release();
        }
      }
      if (auto* chart = dynamic_cast<CChartControl*>(made)) {
        chart->SetSize(240, 120);
        chart->EnsureEngine();
        CSerialStream series(0, 0);
        const std::vector<std::vector<double>> values = {{3, 5, 2, 6}, {4, 1, 5, 3}};
        series.WriteDword(int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i) {
          const std::vector<uint8_t> bytes = standin::WriteChartSeries(values[i], i == 0 ? "North" : "South");
          series.WriteDword(int32_t(bytes.size()));
          series.Write(bytes.data(), uint32_t(bytes.size()));
        }
        series.WriteDword(0);  // no annex of its own
        chart->ImportData(series.GetData(), series.GetLength());
      }
      // The panes of a tab control, a banner or a pane layout.
      if (auto* panes = dynamic_cast<CPaneListControl*>(made); panes && row.nType != kTypeNav) {
        for (int32_t i = 0; i < row.nOptions; ++i) {
          CElement* pane = panes->CreateItemAt(i);
          if (auto* tab = dynamic_cast<CTabPane*>(pane))
            tab->SetCaptionText(platform::Utf8ToUtf16("Step " + std::to_string(i + 1)).c_str());
        }
      }
      // The page an internal page shows (nothing loads while the page is designed).
      if (auto* internal = dynamic_cast<CInternalPageControl*>(made)) internal->SetPageName(kHostedPage);
      if (auto* menu = dynamic_cast<CMenuControl*>(made)) {
        // Its binding name has no dot: a dotted path from the top-level options names one.
        menu->SetBindingName(u"Menu");
        CMenuOption* file = menu->Root().CreateSubOption(u"File", -1, kTypeMenuOption)->AsMenuOption();
        file->SetCaptionText(u"File");
        file->CreateSubOption(u"Open", -1, kTypeOption)->SetCaptionText(texts.pszMenuOpen);
        file->CreateSubOption(u"Close", 0, kTypeOption)->SetCaptionText(u"Close");
        auto* help = static_cast<CPopupMenuOption*>(menu->Root().CreateSubOption(u"Help", 0, kTypePopupMenuOption));
        help->SetCaptionText(u"Help");
        help->SetPopupPath(u"POPUP_Aide");
      }
      if (auto* board = dynamic_cast<CDashboardControl*>(made)) {
        board->SetSize(500, 340);  // three columns of cells
        for (size_t i = 0; i < std::size(kWidgetPages); ++i) {
          if (board->AddWidget(kWidgetPages[i], texts.widgetCaptions[i]) < 0) problems += " TDB_Accueil (a widget not added)";
        }
      }
      // The social link shares its text's address on the first network that has a host.
      if (auto* social = dynamic_cast<CSocialNetworkControl*>(made)) {
        social->m_nKind = 1;
        social->m_nSource = kSocialSourceText;
      }
      if (auto* pager = dynamic_cast<CPagerControl*>(made)) {
        pager->SetListName(kPagedTable);
        pager->SetDisplayMode(0);  // every arrow written, greyed when it leads nowhere
        for (int32_t i = 0; i < 5; ++i) pager->SetCaption(i, texts.pagerCaptions[i]);
      }
      if (row.nType == kTypeSwitch) {
        auto* control = static_cast<CSwitchKind*>(made);
        control->GetOption(0)->SetPropertyByNumber(61, Text("off"), 0);
        control->GetOption(1)->SetPropertyByNumber(61, Text("on"), 0);
        control->SetPropertyByNumber(kPropCaption, Text("Off\tOn\r\nActive"), 0);
      }
      // The formatted total shows its amount through a numeric mask with two decimals
      // and the currency's symbol.
      if (auto* total = dynamic_cast<CFstcControl*>(made)) {
        (void)total->SetInputKind(kEditKindNumber);
        total->CreateMask(Text("99 999,99 $"), false);
      }
      // A table's columns (a title led by '#' is a number column's); a list's rows: its
      // initial content, one row per line.
      if (auto* table = dynamic_cast<CTableControl*>(made)) {
        const std::vector<std::string> lines = Lines(row.szRows);
        if (!lines.empty()) {
          for (std::string title : Cells(lines.front())) {
            const bool number = title.starts_with('#');
            if (number) title.erase(0, 1);
            const int32_t column = table->AddColumn(platform::Utf8ToUtf16("COL_" + title).c_str(), kTypeEdit, -1, false);
            if (CTableColumn* added = column >= 0 ? table->GetTableColumn(column) : nullptr) {
              added->SetPropertyByNumber(kPropCaption, Text(title.c_str()), 0);
              auto* cells = dynamic_cast<CEditControl*>(added->GetCellControl());
              if (number && cells) (void)cells->SetInputKind(kEditKindNumber);
            }
          }
        }
      } else if (row.szRows && row.eLook == ELook::kCode) {
        // A block of code: the markup of its controls.
        made->SetPropertyByNumber(kPropHtmlCode, Text(row.szRows), 0);
      } else if (row.szRows && !row.szOwner && row.nType != kTypeTreeView && !dynamic_cast<COrganizerControl*>(made)) {
        made->SetPropertyByNumber(kPropInitialContent, Text(row.szRows), 0);
      }
      DesignValues(*made, row);
    } catch (const CXError& failure) {
      problems += " " + alias + " (" + platform::Utf16ToUtf8(failure.GetMessage()) + ")";
    } catch (const CXPropNomImplemente&) {
      problems += " " + alias + " (a property its row sets)";
    }
  }
}

// The page's controls, placed `copies` times over: the aliases of the copies after the
// first end in "_<copy>".
void DesignPage(CPage& page, const CDesignTexts& texts, std::string& problems, int copies = 1) {
  page.SetName(u"PAGE_Demonstration");
  for (int copy = 0; copy < copies; ++copy) DesignControls(page, texts, problems, copy == 0 ? "" : "_" + std::to_string(copy));
}

// The looper's row `row` (from 0) made its current one, as the browser's click makes it.
void MakeCurrentRow(CTableControl& table, int64_t row) {
  table.ClearSelection();
  table.AddRowToSelection(row);
  table.SetCurrentRow(row, 0);
}

// The page's code at opening for a calendar in a looper's rows: the month of its first
// day shown, and each row's day (one per line) set while that row is current.
void OpenInRows(CPage& page, const CDesignedControl& row, CElement* element) {
  auto* table = dynamic_cast<CTableControl*>(page.FindElementByName(row.szOwner, false));
  auto* calendar = dynamic_cast<CCalendarKind*>(element);
  const std::vector<std::string> days = Lines(row.szRows);
  if (!table || !calendar || days.empty()) return;
  // The output preparation gives the rows' controls their value columns.
  table->PrepareOutput(0);
  calendar->StoreDisplayedMonth(platform::Utf8ToUtf16(days.front().substr(0, 6) + "01"));
  CIfacePtr<CElementFacade> facade(calendar->GetFacade());
  for (size_t r = 0; facade && r < days.size() && int64_t(r) < table->GetRowCount(); ++r) {
    MakeCurrentRow(*table, int64_t(r));
    (void)GetPageEngine()->GetMainInterface()->SetPropertyByNumber(facade.Get(), kPropValue, Text(days[r].c_str()));
  }
  MakeCurrentRow(*table, 0);
}

// The page's code at opening: the values its description does not keep as designed
// (images, addresses, formatted values, a slider's or a calendar's value) and the
// tables' rows.
void OpenPage(CPage& page, const CDesignTexts& texts) {
  for (const CDesignedControl& row : kDesignedPage) {
    CElement* element = page.FindElementByName(row.szAlias, false);
    if (row.szOwner && dynamic_cast<CTableControl*>(page.FindElementByName(row.szOwner, false))) {
      OpenInRows(page, row, element);
      continue;
    }
    if (element && row.szShown && ValueText(*element, row.nShown) != row.szShown) {
      CIfacePtr<CElementFacade> facade(element->GetFacade());
      if (facade) (void)GetPageEngine()->GetMainInterface()->SetPropertyByNumber(facade.Get(), row.nShown, Text(row.szShown));
    }
    // The site maps read the project's site map (the path finds this page in it).
    if (auto* siteMap = dynamic_cast<CSiteMapControlBase*>(element)) siteMap->PrepareOutput(0);
    // An internal page shows its page (the language's function that opens it).
    if (auto* internal = dynamic_cast<CInternalPageControl*>(element)) (void)internal->LoadHostedPage(nullptr);
    if (auto* tree = dynamic_cast<CTreeControl*>(element)) {
      // A tree view's nodes, one path per line.
      std::vector<std::string> paths = Lines(row.szRows);
      for (std::string& extra : Lines(texts.szTreeExtra)) paths.push_back(std::move(extra));
      for (const std::string& path : paths) {
        (void)tree->Nodes().AddNodeByPath(platform::Utf8ToUtf16(path), kTreeDefaultImage, kTreeDefaultImage, u"", 0,
                                          u"");
      }
      continue;
    }
    if (auto* organizer = dynamic_cast<COrganizerControl*>(element); organizer && organizer->GetPlanning()) {
      // An organizer's appointments, one per line: title, start and end (YYYYMMDDHHMM).
      for (const std::string& line : Lines(row.szRows)) {
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() < 3) continue;
        CDateTime start;
        CDateTime end;
        if (start.SetFromText(platform::Utf8ToUtf16(cells[1])) != 0 || end.SetFromText(platform::Utf8ToUtf16(cells[2])) != 0) {
          continue;
        }
        if (IPlanningAppointment* made = organizer->GetPlanning()->Add(0, &start, &end, 0xFF000001u, 0, 0, 0, 0)) {
          made->SetText(kPlanningTitle, platform::Utf8ToUtf16(cells[0]).c_str());
          // A scheduler's appointment names its resource, made on first use.
          auto* scheduler = dynamic_cast<CSchedulerControl*>(organizer);
          if (scheduler && cells.size() > 3) {
            made->SetText(kPlanningResource, platform::Utf8ToUtf16(cells[3]).c_str());
            scheduler->AdoptResource(*made);
          }
        }
        if (organizer->GetCount() == 1) organizer->SetFirstDate(start, 1);
      }
      continue;
    }
    auto* table = dynamic_cast<CTableControl*>(element);
    if (!table) continue;
    if (table->GetName() == std::u16string_view(kPagedTable)) table->SetPageSize(kPagedTableRows);
    const std::vector<std::string> lines = Lines(row.szRows);
    auto* tree = dynamic_cast<CTreeViewTableControl*>(table);
    int64_t parent = -1;
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::string& text = lines[i];
      if (!tree) {
        (void)table->AddRowFromText(platform::Utf8ToUtf16(text), 0);
      } else if (text.rfind('>', 0) == 0) {
        (void)tree->AddChildRowFromText(platform::Utf8ToUtf16(text.substr(1)), parent);
      } else {
        parent = tree->AddChildRowFromText(platform::Utf8ToUtf16(text), -1);
      }
    }
  }
}

// A calendar in a looper's rows: each row's day and month grid, written with that row
// current (its days make that row current again when clicked), and the current row.
void ReadRowCalendars(CTableControl& table, int64_t first, int64_t end, CControlView& view) {
  CCalendarKind* calendar = nullptr;
  for (int32_t i = 0; !calendar && i < table.GetChildCount(); ++i) calendar = dynamic_cast<CCalendarKind*>(table.GetChild(i));
  if (!calendar) return;
  const int64_t current = table.GetCurrentRow();
  view.nCurrentRow = current;
  for (int64_t r = first; r < end; ++r) {
    MakeCurrentRow(table, r);
    view.tabRowCalendars.emplace_back(ValueText(*calendar, kPropValue), calendar->GetClientState().WriteMonthGrid());
  }
  if (current >= 0) MakeCurrentRow(table, current);
}

// What the module's state gives for the control's element.
void ReadParts(CElement& element, CControlView& view) {
  constexpr int64_t kMostRows = 200;
  if (auto* board = dynamic_cast<CDashboardControl*>(&element)) {
    view.nGridColumns = board->GetEffectiveColumns();
    const CDashboardWidgetArray& widgets = board->Widgets();
    for (int32_t i = 0; i < widgets.GetCount() && i < kMostRows; ++i) {
      const CDashboardWidget& widget = widgets[i];
      const CDashboardPlacement& p = widget.m_oPlacement;
      view.tabWidgets.push_back({platform::Utf16ToUtf8(widget.m_sPageName.c_str()),
                                 platform::Utf16ToUtf8(widget.m_sCaption.c_str()), p.nColumn, p.nRow, p.nColumnSpan,
                                 p.nRowSpan, widget.IsVisible()});
    }
  }
  // An image map's zones, by name (the module keeps no geometry of a zone).
  if (auto* map = dynamic_cast<CImageMapControl*>(&element)) {
    for (int32_t i = 0; i < map->GetZoneCount(); ++i) {
      CChildLinkElement* zone = map->GetZoneElement(i);
      view.tabItems.push_back(zone ? platform::Utf16ToUtf8(zone->GetName()) : std::string());
    }
  }
  if (auto* items = dynamic_cast<IAjaxItemsKind*>(&element)) {
    for (int32_t i = 0; i < items->GetItemCount(); ++i) {
      CElement* item = items->GetItem(i);
      view.tabItems.push_back(item ? ValueText(*item, kPropCaption) : std::string());
      view.tabChecked.push_back(items->IsItemChecked(i));
    }
  }
  IAjaxListKind* list = dynamic_cast<IAjaxListKind*>(&element);
  if (auto* combo = dynamic_cast<IAjaxComboKind*>(&element)) list = combo->GetComboList();
  if (auto* table = dynamic_cast<CTableControl*>(&element)) {
    for (int32_t c = 0; c < table->GetColumnCount(); ++c) {
      CTableColumn* column = table->GetTableColumn(c);
      view.tabColumns.push_back(column ? ValueText(*column, kPropCaption) : std::string());
    }
    auto* tree = dynamic_cast<CTreeViewTableControl*>(table);
    // A paged table shows its page: the rows from its first displayed one.
    const int32_t page = table->GetPageSize();
    const int64_t first = !tree && page < kUnlimitedPage ? std::max<int64_t>(table->GetFirstDisplayedRow(), 0) : 0;
    const int64_t end = !tree && page < kUnlimitedPage ? std::min(table->GetRowCount(), first + page)
                                                       : std::min(table->GetRowCount(), kMostRows);
    view.nFirstRow = first;
    for (int64_t r = first; r < end; ++r) {
      // A tree's rows as the module holds them: those under a collapsed node are hidden.
      if (tree) {
        view.tabNodes.push_back({r, tree->GetLevel(r), tree->GetRowKind(r) == 13 ? tree->GetExpandState(r) : 0,
                                 tree->IsRowHiddenByGroups(r)});
      }
      std::vector<std::string> cells;
      for (int32_t c = 0; c < table->GetColumnCount(); ++c) {
        const CValue* value = table->GetCellValuePtr(c, r);
        CRefString text;
        cells.push_back(value && CValue::CopyAsString(*value, 0, nullptr, text) == kValueDone && text.GetText()
                            ? platform::Utf16ToUtf8(text.GetText())
                            : std::string());
      }
      view.tabRows.push_back(std::move(cells));
    }
    // A looper's current line is marked, with or without controls in its lines.
    if (dynamic_cast<CLooperControl*>(table)) view.nCurrentRow = table->GetCurrentRow();
    ReadRowCalendars(*table, first, end, view);
  } else if (list) {
    std::vector<int64_t> selected;
    list->GetSelectedRows(selected);
    for (int64_t r = 0; r < std::min(list->GetRowCount(), kMostRows); ++r) {
      CValue text;
      list->GetRowText(r, text);
      CRefString shown;
      view.tabItems.push_back(CValue::CopyAsString(text, 0, nullptr, shown) == kValueDone && shown.GetText()
                                  ? platform::Utf16ToUtf8(shown.GetText())
                                  : std::string());
      view.tabChecked.push_back(std::find(selected.begin(), selected.end(), r) != selected.end());
    }
  }
}

// A menu's options under `option`, in order, with their dotted paths.
void ReadOptions(CMenuOption& option, const std::string& path, int32_t level, CControlView& view) {
  for (int32_t i = 0; i < option.GetSubOptionCount(); ++i) {
    COptionElement* sub = option.GetSubOption(i);
    if (!sub) continue;
    const std::string name = sub->GetName() ? platform::Utf16ToUtf8(sub->GetName()) : std::string();
    COwnedString caption;
    sub->GetCaptionText(caption);
    const std::string own = path.empty() ? name : path + "." + name;
    view.tabOptions.push_back({own, caption.GetText() ? platform::Utf16ToUtf8(caption.GetText()) : std::string(), level});
    if (CMenuOption* menu = sub->AsMenuOption()) ReadOptions(*menu, own, level + 1, view);
  }
}

// What the control's look shows beyond its value: a slider's bounds and ends, the panes
// of a tab control, a calendar's month, a menu's options.
void ReadLook(CElement& element, CControlView& view) {
  switch (view.eLook) {
    case ELook::kRange:
    case ELook::kRange2:
    case ELook::kBar:
    case ELook::kStars:
      for (const int32_t property : {kPropMinimum, kPropMaximum, kPropLowerValue, kPropUpperValue}) {
        view.tabProperties.emplace_back(property, ValueText(element, property));
      }
      break;
    case ELook::kFold:
    case ELook::kPopup: view.tabProperties.emplace_back(kPropCaption, ValueText(element, kPropCaption)); break;
    case ELook::kFormatted:
      view.tabProperties.emplace_back(kPropDisplayedValue, ValueText(element, kPropDisplayedValue));
      break;
    case ELook::kHtml:
      if (dynamic_cast<CPagerControl*>(&element)) view.sPaged = platform::Utf16ToUtf8(kPagedTable);
      break;
    case ELook::kTabs:
    case ELook::kZones:
      if (auto* panes = dynamic_cast<CPaneListControl*>(&element)) {
        for (int32_t i = 0; i < panes->GetItemCount(); ++i) {
          CElement* pane = panes->GetItem(i);
          view.tabItems.push_back(pane ? ValueText(*pane, kPropCaption) : std::string());
        }
      }
      break;
    case ELook::kCalendar:
      if (auto* calendar = dynamic_cast<CCalendarKind*>(&element)) {
        const std::u16string month(calendar->GetDisplayedMonth());
        view.sMonth = platform::Utf16ToUtf8(month);
        view.sTitle = platform::Utf16ToUtf8(calendar->FormatDate(
            month, calendar->GetTitleFormat().empty() ? kDefaultTitleFormat : std::u16string_view(calendar->GetTitleFormat())));
        for (int32_t day = 0; day < 7; ++day) view.tabColumns.push_back(platform::Utf16ToUtf8(calendar->GetWeekdayName(day)));
        view.sGrid = calendar->GetClientState().WriteMonthGrid();
      }
      break;
    case ELook::kSocial: view.sShown = ValueText(element, kPropDisplayedValue); break;
    case ELook::kMenu:
      if (auto* menu = dynamic_cast<CMenuControl*>(&element)) ReadOptions(menu->Root(), "", 0, view);
      break;
    default: break;
  }
}

// A date of the painters (wall-clock milliseconds from day number 0) as a posted date
// (milliseconds since 1970-01-01 of the same wall clock).
int64_t PostedDate(int64_t paintTime) {
  CDateTime epoch;
  (void)epoch.SetFromText(u"19700101");
  return paintTime - int64_t(epoch.GetDayNumber()) * kOrganizerMsPerDay;
}

// A day of the painters (its number) as a visitor reads it: "05/03/2024".
std::string DayLabel(int64_t day) {
  CDateTime date;
  (void)date.SetFromText(u"19700101");
  if (!date.AddMilliseconds(PostedDate(day * kOrganizerMsPerDay))) return {};
  const std::string digits = platform::Utf16ToUtf8(std::u16string(date.GetDateText().GetText()));
  return digits.size() == 8 ? digits.substr(6, 2) + "/" + digits.substr(4, 2) + "/" + digits.substr(0, 4) : digits;
}

// A painter's date of a designed start (YYYYMMDDHHMM); -1 when it is none.
int64_t PaintTime(const std::string& text) {
  CDateTime time;
  if (time.SetFromText(platform::Utf8ToUtf16(text)) != 0) return -1;
  return time.ToUnixMilliseconds() - PostedDate(0);
}

// The spots of an agenda's picture, from the geometry of the painter that draws it: its
// appointments (their numbers from the designed rows, found by start) and its days.
void ReadAgendaSpots(CElement& element, const CDesignedControl& design, CControlView& view) {
  auto* organizer = dynamic_cast<COrganizerControl*>(&element);
  if (!organizer) return;
  const std::unique_ptr<CPainter> painter(organizer->CreatePainter(kHelperKindPainter));
  if (!painter) return;
  const int32_t width = organizer->GetInnerWidth();
  const int32_t height = organizer->GetInnerHeight();
  // The designed appointments by start: their numbers and titles.
  std::vector<std::pair<int64_t, std::string>> starts;
  for (const std::string& line : Lines(design.szRows)) {
    const std::vector<std::string> cells = Cells(line);
    starts.emplace_back(cells.size() > 1 ? PaintTime(cells[1]) : -1, cells[0]);
  }
  const auto spot = [&](RECT r, std::string appointment, std::string day, std::string label) {
    r.left = std::max<int32_t>(r.left, 0);
    r.top = std::max<int32_t>(r.top, 0);
    r.right = std::min(r.right, width);
    r.bottom = std::min(r.bottom, height);
    if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
    view.tabSpots.push_back({r.left, r.top, r.right, r.bottom, std::move(appointment), std::move(day), std::move(label)});
  };
  const auto numberOf = [&](int64_t start) {
    for (size_t i = 0; i < starts.size(); ++i) {
      if (starts[i].first == start) return i;
    }
    return starts.size();
  };
  if (auto* scheduler = dynamic_cast<CSchedulerPainter*>(painter.get())) {
    auto* control = dynamic_cast<ISchedulerPaintedControl*>(scheduler->GetControl());
    if (!control) return;
    std::vector<CSchedulerBar> bars;
    control->ListBars(bars);
    scheduler->LayoutBars(bars, control->HasBand());
    // Its days one after the other along the time axis, from the first bar's day back to
    // the range's first.
    const RECT area = scheduler->GetAreaRect();
    const int32_t size = scheduler->GetDaySize();
    const int64_t first = bars.empty() ? -1 : bars.front().nStart / kOrganizerMsPerDay - bars.front().nStartDay;
    for (int32_t d = 0; first >= 0 && size > 0 && d < control->GetDisplayedDayCount(); ++d) {
      const RECT day = control->IsVertical()
                           ? RECT{area.left, area.top + d * size, area.right, area.top + (d + 1) * size}
                           : RECT{area.left + d * size, area.top, area.left + (d + 1) * size, area.bottom};
      spot(day, {}, std::to_string(PostedDate((first + d) * kOrganizerMsPerDay)), DayLabel(first + d));
    }
    for (const CSchedulerBar& bar : bars) {
      const size_t i = numberOf(bar.nStart);
      if (i < starts.size()) spot(scheduler->GetBarRect(bar), std::to_string(i + 1), {}, starts[i].second);
    }
    return;
  }
  auto* agenda = dynamic_cast<COrganizerPainter*>(painter.get());
  auto* control = agenda ? dynamic_cast<IOrganizerPaintedControl*>(agenda->GetControl()) : nullptr;
  if (!control) return;
  int64_t start = 0;
  int64_t end = 0;
  control->GetVisibleRange(start, end);
  // The day columns first: an appointment's spot lies over its day's.
  const RECT body = agenda->GetAreaRect(kOrganizerBody);
  const int32_t column = agenda->GetColumnWidth();
  for (int32_t d = 0; column > 0 && d < control->GetDisplayedDays(); ++d) {
    const int64_t day = start / kOrganizerMsPerDay + d;
    spot(RECT{body.left + d * column, body.top, body.left + (d + 1) * column, body.bottom}, {},
         std::to_string(PostedDate(day * kOrganizerMsPerDay)), DayLabel(day));
  }
  // The corner's navigation: the week before and the week after.
  constexpr int64_t kWeek = 7 * kOrganizerMsPerDay;
  const int64_t first = start / kOrganizerMsPerDay * kOrganizerMsPerDay;
  const int32_t middle = body.left / 2;
  spot(RECT{0, 0, middle, body.top}, {}, std::to_string(PostedDate(first - kWeek)), "Previous week");
  spot(RECT{middle, 0, body.left, body.top}, {}, std::to_string(PostedDate(first + kWeek)), "Next week");
  std::vector<CPaintedAppointment> shown;
  control->ListAppointments(start, end, 0, shown);
  for (const CPaintedAppointment& appointment : shown) {
    RECT r{};
    const size_t i = numberOf(appointment.nStart);
    if (i < starts.size() && agenda->GetAppointmentRect(appointment, r, 0)) {
      spot(r, std::to_string(i + 1), {}, starts[i].second);
    }
  }
}

// The type codes of the element and every element inside it.
void CollectKinds(CElement& element, std::vector<int32_t>& kinds) {
  kinds.push_back(element.GetTypeCode());
  // A menu's options hang from its root, not from its children.
  if (auto* menu = dynamic_cast<CMenuControl*>(&element)) {
    std::vector<CElement*> options;
    menu->Root().CollectChildren(options, 0);
    for (CElement* option : options) kinds.push_back(option->GetTypeCode());
  }
  if (CContainerElement* container = element.AsContainer()) {
    for (int32_t i = 0; i < container->GetChildCount(); ++i) {
      if (CElement* child = container->GetChild(i)) CollectKinds(*child, kinds);
    }
  }
  if (auto* items = dynamic_cast<IAjaxItemsKind*>(&element)) {
    for (int32_t i = 0; i < items->GetItemCount(); ++i) {
      if (CElement* item = items->GetItem(i)) kinds.push_back(item->GetTypeCode());
    }
  }
  if (auto* table = dynamic_cast<CTableControl*>(&element)) {
    for (int32_t i = 0; i < table->GetColumnCount(); ++i) {
      if (CTableColumn* column = table->GetTableColumn(i)) kinds.push_back(column->GetTypeCode());
    }
  }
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
    try {
      const COwnedPage designed = NewPage();
      designed->AfterCreate();
      std::string problems;
      DesignPage(*designed, TextsOf(texts), problems);
      if (!problems.empty()) error = "the page's controls that could not be designed:" + problems;
      designed->SaveToBuffer(description);
    } catch (const CXError& failure) {
      error = "the page could not be designed: " + platform::Utf16ToUtf8(failure.GetMessage());
    } catch (const CXPropNomImplemente&) {
      error = "the page could not be designed: a control lacks a property its row sets";
    }
    // The project's language context loads the page the internal page shows.
    project.m_pLanguage = languages.New();
    if (error.empty()) {
      std::string problems;
      const CByteBuffer hosted = HostedDescription(problems);
      if (!problems.empty()) error = "the hosted page's controls that could not be designed:" + problems;
      languages.SetDescription(project.m_pLanguage, hosted.GetData(), static_cast<size_t>(hosted.GetSize()));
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
    DesignPage(*designed, TextsOf(m_pShared->texts), problems, copies);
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
  // The site maps among the page's controls (whose links post the page back with their
  // actions), found once per designed control: a cast through the kinds' deep bases
  // costs more than the rest of the host's part of a post.
  struct CPostRoles {
    const CElement* pFor = nullptr;  // the control they were found for
    CSiteMapControlBase* pSiteMap = nullptr;
  };
  std::array<CPostRoles, std::size(kDesignedPage)> roles;

  const CPostRoles& RolesOf(CElement& element, const CDesignedControl& design) {
    CPostRoles& found = roles[static_cast<size_t>(&design - kDesignedPage)];
    if (found.pFor != &element) found = {&element, dynamic_cast<CSiteMapControlBase*>(&element)};
    return found;
  }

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
      OpenPage(*loaded, TextsOf(m.texts));
      readBack = loaded->FindElementByName(kReadBackAlias, false);
      page = std::move(loaded);
      // The visitor is on this page of the site; the controls' opening code runs.
      for (std::vector<CSitePage>& found : SitePagesOf(m.texts)) {
        if (found.back().sName == kOpenedPage) way = std::move(found);
      }
      RunEveryCode(EMoment::kOpen, nullptr);
      // A dashboard's widgets take the places the opening code gave them, or the user's
      // stored arrangement.
      for (int32_t i = 0; i < page->GetChildCount(); ++i) {
        if (auto* board = dynamic_cast<CDashboardControl*>(page->GetChild(i))) board->PrepareWidgets(nullptr);
      }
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
      // The controls it holds, each shown as itself.
      for (const CDesignedControl& row : kDesignedPage) {
        if (!row.szOwner || view.sAlias != row.szOwner || dynamic_cast<CTableControl*>(child)) continue;
        if (CElement* inside = page->FindElementByName(row.szAlias, false)) view.tabInside.push_back(View(*inside, row));
      }
      views.push_back(std::move(view));
    }
    return views;
  }

  // What the control shows, from the module's state.
  CControlView View(CElement& child, const CDesignedControl& designed) {
    const CDesignedControl* design = &designed;
    CControlView view;
    view.sAlias = child.GetAlias();
    view.nType = child.GetTypeCode();
    view.sHeading = design->szHeading;
    view.sSee = design->szSee ? design->szSee : "";
    view.sUse = design->szUse ? design->szUse : "";
    view.sCheck = design->szCheck ? design->szCheck : "";
    view.nShown = design->nShown;
    view.sShown = design->eLook == ELook::kHtml ? FragmentText(child, design->nShown, charset)
                                                : ValueText(child, design->nShown);
    // An image answers its value as the module resolved it: an image reference, whose
    // file is what the page shows.
    if (view.sShown.empty() && (LookFlags(design->eLook) & kLookImage) != 0) {
      view.sShown = ResolvedImage(child);
    }
    view.eLook = design->eLook;
    view.sHint = design->szHint;
    // A tree view shows its nodes as the module writes them, with its lists.
    if (auto* tree = design->eLook == ELook::kTree ? dynamic_cast<IAjaxTreeViewKind*>(&child) : nullptr) {
      std::string script;
      tree->GetTreeParts(view.sTreeSelected, view.sTreeExpanded, script, view.sShown);
    }
    ReadParts(child, view);
    ReadLook(child, view);
    view.bLinePosted = dynamic_cast<CLooperControl*>(&child) != nullptr;
    // An agenda's appointments as the page's code added them: title, start, end (and
    // room), and where its picture shows them and its days.
    if (design->eLook == ELook::kAgenda) {
      for (const std::string& line : Lines(design->szRows)) view.tabRows.push_back(Cells(line));
      ReadAgendaSpots(child, *design, view);
    }
    // A block of code shows the markup its designer wrote (as the designer saved it).
    if (design->eLook == ELook::kCode && design->szRows && ValueText(child, kPropHtmlCode) == design->szRows) {
      view.sCode = design->szRows;
    }
    return view;
  }

  // The posted text as the host hands it to the control: through its facade's handler
  // for the kinds that read the browser's values, and what the handler leaves (or the
  // whole text, for the kinds without one) set as the control's shown property, as the
  // page's code would. Answers the module's refusal as the host shows it (empty: none).
  std::string Apply(CElement& element, const CDesignedControl& design, const std::string& value, int32_t event) {
    const int32_t property = design.nShown;
    CIfacePtr<CElementFacade> facade(element.GetFacade());
    if (!facade) return "the control has no facade";
    // A browser event with its value (an agenda's change in its own format): the
    // control's handler reads the value, then runs the event.
    if (event >= 0) {
      auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
      if (!handler) return "the control takes no browser event";
      CXError error;
      (void)handler->ParsePostedValue(value.c_str(), &error);
      const int32_t answer = error.GetId() == 0 ? handler->HandlePosted(event, nullptr, &error) : 0;
      handler->Release();
      if (error.GetId() != 0) return RefusalText(error);
      return answer == 0 ? std::string() : "the control refused the event";
    }
    // A check box's options are ticked one by one, as the page's code ticks them: the
    // browser posts the sum of the ticked options' bits.
    auto* items = element.GetTypeCode() == kTypeCheckBox ? dynamic_cast<IAjaxItemsKind*>(&element) : nullptr;
    if (items) {
      const int32_t count = items->GetItemCount();
      char* end = nullptr;
      const long bits = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || !end || *end || bits < 0 || count > 30 || bits >= (1L << count)) {
        return "a check box takes the sum of its ticked options' bits (1, 2, 4...)";
      }
      for (int32_t i = 0; i < count; ++i) {
        CElement* item = items->GetItem(i);
        CIfacePtr<CElementFacade> option(item ? item->GetFacade() : nullptr);
        CValue ticked;
        (void)ticked.SetInt((bits >> i) & 1);
        if (!option || GetPageEngine()->GetMainInterface()->SetPropertyByNumber(option.Get(), kPropValue, ticked) == 0) {
          return "the check box refused the tick of its option " + std::to_string(i + 1);
        }
      }
      return {};
    }
    // A site map's link posts the page back with its action ("CLICSMP;alias;number"),
    // which the page hands to the site map it names: this one only.
    if (RolesOf(element, design).pSiteMap) {
      const std::string own = std::string("CLICSMP;") + element.GetAlias() + ";";
      if (value.rfind(own, 0) != 0) return "a site map takes its links' actions, " + own + "<number>";
      CXError error;
      if (ApplySiteMapClick(*page, value, &error) == 1) return {};
      return RefusalText(error, "the site map writes no link of that number");
    }
    // A kind that shows a fragment of its own (the pager) takes the posted text as its
    // browser event: the row its link leads to.
    if (design.eLook == ELook::kHtml) {
      auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
      if (!handler) return "the control takes no browser event";
      CValue posted = Text(value.c_str());
      CXError error;
      const int32_t answer = handler->HandlePosted(0, &posted, &error);
      handler->Release();
      if (error.GetId() != 0) return RefusalText(error);
      return answer == 0 ? std::string() : "the control refused the event";
    }
    const char* left = value.c_str();
    if (auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler())) {
      CXError error;
      left = handler->ParsePostedValue(value.c_str(), &error);
      handler->Release();
      if (error.GetId() != 0) return RefusalText(error);
    }
    if (!left) return {};
    if (GetPageEngine()->GetMainInterface()->SetPropertyByNumber(facade.Get(), property, Text(left)) == 0) {
      return "the control refused the value as its property " + std::to_string(property);
    }
    return {};
  }

  // The files of an upload control, handed over as the browser's last part arrived.
  // Each file is handed over as it arrived (the control's event 7): the control takes it
  // in charge and holds it for the page's code.
  std::string Upload(CElement& element, void* request, const std::vector<CPostedFile>& files) {
    CIfacePtr<CElementFacade> facade(element.GetFacade());
    for (const CPostedFile& file : files) {
      if (!m.uploads.AddFile(request, platform::Utf8ToUtf16(file.sClientName).c_str(), file.sBytes)) {
        return "the host could not keep the file " + file.sClientName;
      }
      auto* handler = facade ? static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler()) : nullptr;
      if (!handler) return "the control takes no files";
      CXError error;
      const int32_t answer = handler->HandlePosted(kUploadEventFileArrived, nullptr, &error);
      handler->Release();
      if (error.GetId() != 0) return RefusalText(error);
      if (answer != 0) return "the control refused the file " + file.sClientName;
    }
    return {};
  }

  // A window of a table's rows, as the browser asks for it.
  std::string Window(CElement& element, const CWindowRequest& window) {
    CIfacePtr<CElementFacade> facade(element.GetFacade());
    auto* table = dynamic_cast<CTableFacade*>(facade.Get());
    if (!table) return "the control has no rows to page";
    CXError error;
    if (table->RequestWindow(window.nStart, window.nCount, 0, window.nColumn, window.nOperation,
                             platform::Utf8ToUtf16(window.sSearch).c_str(), &error) != 1) {
      return RefusalText(error, "the table refused the window");
    }
    return {};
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
    CCodeRun(CState& state, CElement& control, const CPostedRequest* posted)
        : m_state(state), m_control(control), m_posted(posted) {}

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
    const std::string& Value() override { return m_posted ? m_posted->sValue : m_none; }
    const std::string& Selection() override { return m_posted ? m_posted->sSelect : m_none; }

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
      // text's characters, an integer.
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
          case CCodeArgument::EKind::kText:
            storage.sText = platform::Utf8ToUtf16(argument.Text());
            storage.pText = storage.sText.c_str();
            pointers.push_back(&storage.pText);
            break;
          case CCodeArgument::EKind::kInteger:
            storage.nInteger = argument.Integer();
            pointers.push_back(&storage.nInteger);
            break;
        }
      }
      CXError* error = m_state.component->GetError();
      if (error) error->Clear();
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

    void Show(const std::string& text) override { m_state.Answer(m_control, text, false); }
    void Refuse(const std::string& text) override { m_state.Answer(m_control, text, true); }

    std::vector<std::vector<CSitePage>> SitePages() override { return SitePagesOf(m_state.m.texts); }
    const std::vector<CSitePage>& CurrentWay() override { return m_state.way; }
    void GoTo(const std::vector<CSitePage>& way) override {
      if (way.empty()) return;
      m_state.way = way;
      m_state.RunEveryCode(EMoment::kArrive, m_posted);
    }

   private:
    CState& m_state;
    CElement& m_control;
    const CPostedRequest* m_posted;
    const std::string m_none;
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
  bool RunCode(CElement& control, EMoment moment, const CPostedRequest* posted) {
    const CDeclaredCode* code = CodeOf(control.GetAlias(), moment);
    if (!code) return false;
    CCodeRun run(*this, control, posted);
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
        if (code.eMoment != EMoment::kEvent) continue;
        CElement* control = source->state.page->FindElementByName(code.szAlias, false);
        if (!control || control->GetUniqueId() != elementId) continue;
        CCodeRun run(source->state, *control, &source->posted);
        code.pfnRun(run);
      }
    }
  };

  // Runs the code of the moment of every control of the page that declares one.
  void RunEveryCode(EMoment moment, const CPostedRequest* posted) {
    for (const CDeclaredCode& code : kDeclaredCode) {
      if (code.eMoment != moment) continue;
      if (CElement* control = page->FindElementByName(code.szAlias, false)) {
        CCodeRun run(*this, *control, posted);
        code.pfnRun(run);
      }
    }
  }

  // The page's code after a use of the control: the control's own, else the page's
  // default: what the control holds now, read back (the captions of the options a
  // control of options has ticked, else its shown property as text).
  void RunUseCode(CElement& control, const CDesignedControl& design, const CPostedRequest& posted, bool byDefault) {
    if (RunCode(control, EMoment::kUse, &posted) || !byDefault) return;
    std::string shown;
    const auto add = [&shown](const std::string& text) { shown += (shown.empty() ? "" : ", ") + text; };
    IAjaxListKind* list = dynamic_cast<IAjaxListKind*>(&control);
    if (auto* combo = dynamic_cast<IAjaxComboKind*>(&control)) list = combo->GetComboList();
    if (auto* items = dynamic_cast<IAjaxItemsKind*>(&control)) {
      for (int32_t i = 0; i < items->GetItemCount(); ++i) {
        CElement* item = items->GetItem(i);
        if (item && items->IsItemChecked(i)) add(ValueText(*item, kPropCaption));
      }
      if (shown.empty()) shown = "none";
    } else if (list && !dynamic_cast<CTableControl*>(&control)) {
      // A list's selected rows, by their texts.
      std::vector<int64_t> selected;
      list->GetSelectedRows(selected);
      for (const int64_t row : selected) {
        CValue text;
        list->GetRowText(row, text);
        CRefString shownText;
        if (CValue::CopyAsString(text, 0, nullptr, shownText) == kValueDone && shownText.GetText()) {
          add(platform::Utf16ToUtf8(shownText.GetText()));
        }
      }
      if (shown.empty()) shown = "none";
    } else {
      shown = ValueText(control, design.nShown);
    }
    Answer(control, shown, false);
  }

  // The control's picture as the module draws it, as PNG bytes: an image family
  // control's own picture, else what the control's painter draws at its size.
  std::string Picture(const std::string& alias) {
    CElement* element = page->FindElementByName(alias.c_str(), false);
    auto* image = dynamic_cast<CImageControl*>(element);
    if (!image) {
      auto* visual = dynamic_cast<CVisualElement*>(element);
      return visual ? PaintedPicture(*visual) : std::string();
    }
    CValue picture;
    int32_t kind = 0;
    CXError error;
    CRefBuffer bytes;
    if (!RenderControlPicture(*image, false, picture, kind, &error) || picture.GetBinary(bytes) != kValueDone) {
      return {};
    }
    return std::string(reinterpret_cast<const char*>(bytes.GetBytes()), static_cast<size_t>(bytes.GetLength()));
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
      code = value && posted.nEvent < 0 && RunCode(*element, EMoment::kValue, &posted);
      const std::string problem = code                      ? std::string()
                                  : posted.bWindow          ? Window(*element, posted.oWindow)
                                  : posted.tabFiles.empty() ? Apply(*element, *design, posted.sValue, posted.nEvent)
                                                            : Upload(*element, request, posted.tabFiles);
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
