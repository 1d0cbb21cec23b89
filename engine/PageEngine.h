#pragma once
// CPageEngine: the one page-engine manager of the module. The module frame creates it
// at the first attach; it is reference counted (the frame holds one reference, the
// host may take more) and reachable through one process-wide pointer. It owns the
// open pages and the current page, a root element, the user-interface thread with the
// object-services module qz240obj, the palette cache and the request holder through
// which the host hands it the request being served. The host and the control proxy
// reach it through its two interfaces (engine/PageEngineInterfaces.h); an open page
// answers it through IEnginePage (engine/host/EnginePage.h).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/framework/control/PageEngineLink.h"
#include "engine/EngineBrowserServices.h"
#include "engine/host/EnginePage.h"
#include "engine/host/HostServices.h"
#include "engine/MapServiceTexts.h"
#include "engine/PageEngineInterfaces.h"
#include "engine/Palettes.h"
#include "engine/RequestDigest.h"
#include "engine/UiThread.h"
#include "engine/browser/ImageInfoCache.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/time/HolidayList.h"
#include "foundation/values/Colour.h"
#include "foundation/values/Value.h"

namespace qz {

class CContainerElement;
class CElement;
class CElementFacade;
class CPageEngine;
class CXError;
class IHostExecution;
class IHostProject;
class IPageHostObject;
class IHostDataContext;
class IUrlRouteSink;
class IBuiltInMessageComponent;

// The separators until the regional settings of the controls change them.
inline constexpr char16_t kDefaultGroupSeparator = u' ';
inline constexpr char16_t kDefaultDecimalSeparator = u',';

class CPageEngine final : public IPageEngineLink {
 public:
  // Makes the manager with one reference (the module frame's) and publishes it as the
  // process-wide manager. Throws on failure (out of memory included).
  CPageEngine();
  CPageEngine(const CPageEngine&) = delete;
  CPageEngine& operator=(const CPageEngine&) = delete;

  int32_t AddRef();
  // Drops one reference; at zero the manager destroys itself (see the destructor).
  // Answers the remaining count.
  int32_t Release();
  int32_t GetRefCount() const { return m_nRefCount.load(); }

  IPageEngineMain* GetMainInterface() { return &m_oMain; }
  IPageEngineSecond* GetSecondInterface() { return &m_oSecond; }
  CRequestHolder* GetRequestHolder() { return &m_oHolder; }
  uint32_t GetCreatingThread() const { return m_nCreatingThread; }

  // --- pages ---
  // Lists an opened page (one reference taken).
  void AddPage(IEnginePage* page);
  // Takes a closed page out of the list (releasing the list's reference); false when
  // it was not listed.
  bool RemovePage(IEnginePage* page);
  const std::vector<IEnginePage*>& GetPages() const { return m_tabPages; }
  IEnginePage* GetCurrentPage() const { return m_pCurrentPage; }
  // Takes a reference on the new page, drops the old one; the same page changes nothing.
  void SetCurrentPage(IEnginePage* page);
  // See the manager's rules: a project part before the first ".", then the walk of the
  // project and its parents; null when no open page bears the name.
  IEnginePage* FindLoadedPage(const char16_t* name, IHostProject* project);
  void CloseOpenPages(void* context, int32_t flags);
  // An element changed in the tree: the request is told and the pages forget it.
  intptr_t ElementTreeChanged(CElement* element, CElement* parent) override;
  CContainerElement* GetRootElement() const { return m_pRoot; }

  // --- projects and options ---
  void SetCurrentProject(IHostProject* project) { m_pCurrentProject = project; }
  IHostProject* GetCurrentProject() const { return m_pCurrentProject; }
  void SetCompatibilityOption(int32_t flag);
  int32_t GetCompatibilityOption() const { return m_nCompatibility; }
  void SetOldPageKinds(int32_t option);
  int32_t GetOldPageKinds() const { return m_nOldPageKinds; }
  // The last flag given to a page facade's flag-9 operation (read by the calendar
  // controls).
  void SetPageFlagCopy(int32_t flag) { m_nPageFlagCopy = flag; }
  int32_t GetPageFlagCopy() const { return m_nPageFlagCopy; }
  int32_t GetGenerationCode() const { return m_nGenerationCode; }
  // The 16-bit n plus the generation's code word (0x130000, 0x140000 or 0xD0000).
  uint32_t MakeHostFlagCode(uint16_t n) const override;
  // The project's global feature switches (bit n is switch n; all on until the
  // settings operation read them), handed by address to the language runtime's calls.
  const int32_t* GetProjectValues() const { return m_anProjectValues; }
  // The map service's credential and extra parameters (MapServiceTexts.h).
  CMapServiceTexts& MapService() { return m_oMapService; }

  // --- the current request, for the controls (the manager's request holder) ---
  intptr_t WriteRequestAnswerText(const char16_t* text, int32_t option, CXError* error) override;
  int32_t SendRequestData(const void* bytes, uint32_t count, CHttpContent* content, CXError* error) override;
  void AddRequestHeader(const char16_t* name, const char16_t* value, int32_t option) override;
  int32_t GetOptionWord(int i) const { return m_anOptions[i]; }
  void SetOptionWord(int i, int32_t value) { m_anOptions[i] = value; }
  // One of the four standard texts: 0 "+++++", 1 "#####", 2 "###", 3 empty.
  const CValue& GetStandardText(int i) const { return m_aoTexts[i]; }
  // The language sets one of the four (function 53).
  void SetStandardText(int i, const char16_t* text) { RequireRefOk(m_aoTexts[i].SetText(text ? text : u"")); }
  // The 8-bit UTF-8 text setting the language stores (function 309); nothing reads it yet.
  void SetUtf8TextSetting(std::string text) { m_sUtf8TextSetting = std::move(text); }
  const std::string& GetUtf8TextSetting() const { return m_sUtf8TextSetting; }

  // --- navigation mode words (set by the host) ---
  // Set: the page-opening functions do nothing and nested page runs are refused.
  void SetNavigationDisabled(bool on) { m_bNavigationDisabled = on; }
  bool IsNavigationDisabled() const { return m_bNavigationDisabled; }
  // The default option word the host sets; sliders saved before their seventh setting
  // existed take it from this word.
  void SetDefaultOptionWord(int32_t word) { m_nDefaultOptionWord = word; }
  int32_t GetDefaultOptionWord() const { return m_nDefaultOptionWord; }
  // Set: an operation that would redirect the browser reports an error instead; opening
  // a page for display or running one nested clears it.
  void SetRedirectRefused(bool on) { m_bRedirectRefused = on; }
  bool IsRedirectRefused() const { return m_bRedirectRefused; }
  // Set: the integer nested run answers 0x80000001 at once.
  void SetNestedRunsDisabled(bool on) { m_bNestedRunsDisabled = on; }
  bool AreNestedRunsDisabled() const { return m_bNestedRunsDisabled; }

  // --- properties ---
  // The property by number: a property the element does not implement (or that fails)
  // gives the empty value of type 16.
  void GetPropertyByNumber(CElement* element, int32_t property, CValue& out);
  [[nodiscard]] bool SetPropertyByNumber(CElement* element, int32_t property, const CValue& value);
  // By a name of the property-name table; an unknown name gives the empty value of type 16.
  void GetPropertyByName(CElement* element, const char* name, CValue& out);
  bool IsReadingProperty() const { return m_bReading; }

  // --- answers ---
  // "<ZAJAX><REDIR>url</REDIR></ZAJAX>" as "text/xml" in UTF-8, status 200.
  [[nodiscard]] int32_t WriteAjaxRedirect(const char* url, intptr_t value);

  // --- user-interface thread and qz240obj ---
  // The object-services interface (qz240obj's proxy 18), loading qz240obj on first need.
  IObjectServices* GetObjectServices(CXError* error);
  void* GetObjectServicesExport(const char* name) override;
  CElement* LoadHostedPage(CElement* enclosingPage, const char16_t* name, IHostExecution* context,
                           CXError* error) override;
  bool PageHasOption(CElement* page, int32_t bit) override;
  void ResetHostedPage(CElement* page) override;
  IHostDataContext* CopyDataContext(IHostDataContext* context, IHostExecution* codeContext) override;
  void ApplyHostedPageRights(CElement* hostedPage, CElement* control) override;
  int32_t GetCompatibilitySwitch() const override { return m_nCompatibility; }
  const CObjectServicesModule& GetObjectServicesModule() const { return m_oObjectServices; }
  // 1 started or already running, 2 not allowed by the request, 0 failed.
  [[nodiscard]] int32_t StartUiThread(int32_t startFlags, bool prepare, CXError* error);
  // Message 1025 to the window (the thread started when needed): 1, or 0 when it
  // could not be started.
  [[nodiscard]] int32_t PostToUiThread(intptr_t parameter, CXError* error);
  // Stops the thread and lets the holder go; false when the thread did not end within
  // the wait (the holder then stays with the thread until it ends).
  [[nodiscard]] bool StopUiThread();
  std::shared_ptr<CUiThread> GetUiThread() const { return m_pUiThread; }

  // --- palettes ---
  CPaletteCache& Palettes() { return m_oPalettes; }
  // The manager's host object, borrowed by the manager and its pages: null while the
  // host has given none.
  IPageHostObject* GetPageHostObject() const { return m_pPageHost.load(); }
  // Asks the host's main object for it (the service kServicePageHost), once: nothing
  // when the manager has one, the host has no main object or gives none.
  void EnsurePageHostObject();
  // Gives the manager a host object (a host that hands its own; tests); null: none.
  void SetPageHostObject(IPageHostObject* host) { m_pPageHost.store(host); }
  // The palette colour: the given project's palette, else the current project's, else
  // the default palette; with none, the default colour.
  uint32_t ResolvePaletteColour(int64_t colourNumber, CElement* element, IHostProject* project,
                                uint32_t defaultColour, intptr_t extra);
  void PushDefaultPalette(IColourPalette* palette) { m_oPalettes.PushDefault(palette); }
  // Mode 3 of the automatic colours through this manager's palettes (the current
  // project's, else the default one).
  IPaletteColours& GetPaletteColours() { return m_oPaletteColours; }

  // --- built-in messages ---
  // Registers the module's message resource with the component's loader on the first
  // call (again after a failure, whose error is copied into `error`, answering 0),
  // then lets the component show the message (kind 20, option 1) and answers it.
  intptr_t LoadBuiltInMessages(IBuiltInMessageComponent* component, const char16_t* name, const char16_t* text,
                               CXError* error);

  // --- public holidays ---
  // The list the host fills through the control proxy and the date functions read.
  CHolidayList& Holidays() { return m_oHolidays; }
  // Adds each CR LF-separated line of the text unless already present, empty lines
  // included.
  void AddHolidayLines(std::u16string_view text);
  // Empties the list; the host then has defined the holidays (none).
  void ClearHolidays();
  bool AreHolidaysDefined() const { return m_bHolidaysDefined; }

  // --- host services kept by the manager ---
  // The image object of the host's image service "MainIMG" (its position 7), asked for
  // on first need and kept (a previous object is released); null when the host gives
  // none. The manager keeps the reference.
  IComUnknown* GetImageObject(CXError* error);
  // The host's "UnicodeManager" service, made once and kept until the manager ends;
  // null when the host gives none. The manager keeps the reference.
  IComUnknown* GetUnicodeService(CXError* error);

  // --- the browser-event layer ---
  // The process's image-information store.
  CImageInfoCache& GetImageInfoCache() { return m_oImageInfoCache; }
  // The manager's browser services, and the side its pages keep (its link and those
  // services; emptied when the manager goes).
  IBrowserServices& GetBrowserServices() { return m_oBrowserServices; }
  const std::shared_ptr<CPageEngineSide>& GetEngineSide() const { return m_pSide; }

 private:
  ~CPageEngine();

  class CMain;
  class CSecond;
  class CHolder final : public CRequestHolder {
   public:
    explicit CHolder(CPageEngine& engine) : m_engine(engine) {}
    int32_t AddRef() override { return m_engine.AddRef(); }
    int32_t Release() override { return m_engine.Release(); }
    void* GetSecondInterface() override;
    int32_t ReportRequestError(int32_t kind, intptr_t argument, const char16_t* text) override;

   private:
    CPageEngine& m_engine;
  };

  // The adapters of the two interfaces: an operation that does more than answer a
  // constant or a member runs its work inside the one entry guard (PageEngine.cpp), so
  // nothing thrown reaches the host; its failure answer is 0 or null, with the error in
  // the error object where the operation has one.
  class CMain final : public IPageEngineMain {
   public:
    explicit CMain(CPageEngine& engine) : m_engine(engine) {}
    int32_t GetInterfaceVersion() noexcept override { return 6; }
    int32_t AddRef() noexcept override {
      return GuardedEntry([&] { return m_engine.AddRef(); });
    }
    int32_t Release() noexcept override {
      return GuardedEntry([&] { return m_engine.Release(); });
    }
    IPageEngineSecond* GetSecondInterface() noexcept override {
      return GuardedEntry([&] { return m_engine.GetSecondInterface(); });
    }
    CRequestHolder* GetRequestHolder() noexcept override {
      return GuardedEntry([&] { return m_engine.GetRequestHolder(); });
    }
    CElementFacade* GetCurrentPageFacade() noexcept override;
    int32_t GetSizeA() noexcept override { return 32; }
    int32_t GetSizeB() noexcept override { return 44; }
    void RefreshEditControls() noexcept override;
    void GetPropertyByName(CElementFacade* facade, const char* name, CValue& out) noexcept override;
    CElementFacade* FindPageByName(const char16_t* name, IHostProject* project) noexcept override;
    // Both open the target's page (a CPageTarget) without running its code, in the
    // language context of the target's project (else the current project's), and
    // answer 0 when no page opens.
    int32_t IsMiniPage(void* target) noexcept override;
    intptr_t OpenNestedPage(void* target, int32_t flags, intptr_t loadMode) noexcept override;
    void SetCompatibilityOption(int32_t flag) noexcept override {
      GuardedEntry([&] { m_engine.SetCompatibilityOption(flag); });
    }
    int32_t GetCompatibilityOption() noexcept override {
      return GuardedEntry([&] { return m_engine.GetCompatibilityOption(); });
    }
    int32_t IsPageOfKind3(void* target) noexcept override;
    void SetPendingLoadMode(int32_t mode) noexcept override { m_engine.m_nPendingLoadMode = mode; }
    int32_t GetPendingLoadMode() noexcept override { return m_engine.m_nPendingLoadMode; }
    char16_t GetGroupSeparator(CElement*) noexcept override { return kDefaultGroupSeparator; }
    char16_t GetDecimalSeparator(CElement*) noexcept override { return kDefaultDecimalSeparator; }
    void GetPropertyByNumber(CElementFacade* facade, int32_t property, CValue& out) noexcept override;
    // Checks that the element is of the image family (else 310044 with its name and
    // type label); the drawing and encoding belong to the image family's kinds.
    [[nodiscard]] int32_t RenderControlImage(CElementFacade* facade, void* source, int32_t reuse, CValue& out,
                                             int32_t& imageKind, CXError* error) noexcept override;
    CElementFacade* OpenPageFacade(void* target, IHostProject* project, CXError* error) noexcept override;
    // The item the facade gives for entry 1 (0 when it has none).
    intptr_t GetFacadeItem(CElementFacade* facade) noexcept override;
    // The target is a CPageTarget, which carries its own project.
    [[nodiscard]] int32_t BuildTargetUrl(void* target, IHostProject* project, CRefString& url) noexcept override;
    void SetOldPageKinds(int32_t option) noexcept override {
      GuardedEntry([&] { m_engine.SetOldPageKinds(option); });
    }
    intptr_t CallTableOperation(CElementFacade* facade, intptr_t a, CXError* error) noexcept override;
    CElementFacade* CreatePageFromState(const void* state, int32_t flags, CXError* error) noexcept override;
    [[nodiscard]] int32_t MatchUrlRoute(const uint8_t* routeFile, uint32_t size, const char16_t* url,
                                        IUrlRouteSink* sink, CXError* error) noexcept override;
    intptr_t WriteAjaxPart(CElementFacade*, intptr_t, intptr_t) noexcept override { return 0; }
    [[nodiscard]] int32_t SetPropertyByNumber(CElementFacade* facade, int32_t property,
                                              const CValue& value) noexcept override;
    CElementFacade* FindPageByTarget(void* target, IHostProject* project) noexcept override;
    void GetCssImage(CElement* element, const CValue& value, CRefString& out) noexcept override;
    void* GetImageInfoCache() noexcept override {
      return GuardedEntry([&] { return &m_engine.GetImageInfoCache(); });
    }
    [[nodiscard]] int32_t WriteAjaxRedirect(const char* url, intptr_t value) noexcept override;
    int32_t GetElementImage(CElementFacade* facade, intptr_t a, intptr_t b, int32_t flag, intptr_t c,
                            int32_t& outFlag, CElementFacade*& outFacade,
                            CElementFacade*& outSecond) noexcept override;

   private:
    CPageEngine& m_engine;
  };

  class CSecond final : public IPageEngineSecond {
   public:
    explicit CSecond(CPageEngine& engine) : m_engine(engine) {}
    int32_t Answer2() noexcept override { return 2; }
    int32_t AddRef() noexcept override {
      return GuardedEntry([&] { return m_engine.AddRef(); });
    }
    int32_t Release() noexcept override {
      return GuardedEntry([&] { return m_engine.Release(); });
    }
    int32_t Answer1() noexcept override { return 1; }
    IPageEngineMain* GetMain() noexcept override {
      return GuardedEntry([&] { return m_engine.GetMainInterface(); });
    }
    int32_t Answer0A() noexcept override { return 0; }
    CRequestHolder* GetRequestHolder() noexcept override {
      return GuardedEntry([&] { return m_engine.GetRequestHolder(); });
    }
    int32_t Answer0B() noexcept override { return 0; }
    void SetCurrentProject(IHostProject* project) noexcept override {
      GuardedEntry([&] { m_engine.SetCurrentProject(project); });
    }
    IHostProject* GetCurrentProject() noexcept override {
      return GuardedEntry([&] { return m_engine.GetCurrentProject(); });
    }
    void SetDefaultDataContext(IHostDataContext* context) noexcept override {
      m_engine.m_pDefaultDataContext = context;
    }
    IHostDataContext* GetDefaultDataContext() noexcept override { return m_engine.m_pDefaultDataContext; }
    CElementFacade* GetRootFacade() noexcept override;
    void Nothing13() noexcept override {}
    int32_t Answer0C() noexcept override { return 0; }
    void CloseOpenPages(void* context, int32_t flags) noexcept override;
    [[nodiscard]] int32_t StartUiThreadOnly(int32_t startFlags, CXError* error) noexcept override;
    void Nothing17() noexcept override {}
    intptr_t RequestOperation17() noexcept override;
    [[nodiscard]] int32_t StartUiThread(int32_t startFlags, CXError* error) noexcept override;
    void StopUiThread() noexcept override;
    [[nodiscard]] int32_t PostToUiThread(intptr_t parameter, CXError* error) noexcept override;
    // The feature-switch objects the host walks (the caller's reference; null when
    // memory is short): the set of the kinds' switch lists, whose own words are the
    // project's global switches, and a self-owned list (every switch on).
    void* CreateSwitchSet() noexcept override;
    void* CreateSwitchList() noexcept override;
    // Reads the project's global switches once from the current project's settings
    // entry 30 (a saved switch block).
    void LoadProjectValues() noexcept override;

   private:
    CPageEngine& m_engine;
  };

  void RecomputeGenerationCode();
  IEnginePage* FindPageNamed(const char16_t* name) const;

  CMain m_oMain{*this};
  CSecond m_oSecond{*this};
  std::atomic<int32_t> m_nRefCount{1};
  IHostProject* m_pCurrentProject = nullptr;
  IHostDataContext* m_pDefaultDataContext = nullptr;
  uint32_t m_nCreatingThread;
  int32_t m_anProjectValues[2] = {-1, -1};
  CMapServiceTexts m_oMapService;
  bool m_bProjectValuesLoaded = false;
  CHolder m_oHolder{*this};
  std::vector<IEnginePage*> m_tabPages;
  IEnginePage* m_pCurrentPage = nullptr;
  CContainerElement* m_pRoot = nullptr;
  std::shared_ptr<CUiThread> m_pUiThread;
  CValue m_aoTexts[4];
  std::string m_sUtf8TextSetting;
  int32_t m_anOptions[3] = {0, 0, 1};
  int32_t m_nCompatibility = 0;
  int32_t m_nDefaultOptionWord = 0;
  int32_t m_nPageFlagCopy = 0;
  IObjectServices* m_pObjectServices = nullptr;
  CObjectServicesModule m_oObjectServices;
  int32_t m_nPendingLoadMode = 0;
  int16_t m_nGenerationCode = 13;
  int32_t m_nOldPageKinds = 0;
  CHolidayList m_oHolidays;
  bool m_bHolidaysDefined = false;
  bool m_bMessagesLoaded = false;
  CPaletteCache m_oPalettes;
  IComUnknown* m_pImageObject = nullptr;
  IComUnknown* m_pUnicodeService = nullptr;
  bool m_bReading = false;
  bool m_bNavigationDisabled = false;
  bool m_bRedirectRefused = false;
  bool m_bNestedRunsDisabled = false;
  // Whether qz240obj must stay loaded: a user-interface thread that did not end in
  // time may still call into it.
  bool m_bKeepObjectServices = false;
  // The browser-event layer's services of the manager's pages.
  CEngineBrowserServices m_oBrowserServices{*this};
  CImageInfoCache m_oImageInfoCache{m_oBrowserServices};
  // What the manager's pages keep of it.
  std::shared_ptr<CPageEngineSide> m_pSide;
  // The state tokens' request holder, handed to the pages with the side.
  CRequestDigests m_oRequestDigests{m_oHolder};
  // The palettes as the automatic colours ask them.
  class CPaletteColours final : public IPaletteColours {
   public:
    explicit CPaletteColours(CPageEngine& engine) : m_engine(engine) {}
    uint32_t PaletteColour(int64_t colourNumber, uint32_t defaultColour) override {
      return m_engine.ResolvePaletteColour(colourNumber, nullptr, nullptr, defaultColour, defaultColour);
    }

   private:
    CPageEngine& m_engine;
  };
  CPaletteColours m_oPaletteColours{*this};
  // The host object of the pages, and whether the host's main object was asked for it.
  std::atomic<IPageHostObject*> m_pPageHost{nullptr};
  std::atomic<bool> m_bPageHostAsked{false};
};

// The module's newest manager while it exists, null when none does. A page reaches
// its own manager through its side (CPageEngineSide), which is not always this one.
CPageEngine* GetPageEngine();

}  // namespace qz
