#pragma once
// The page engine over the stand-in host: a fixture that attaches the module through
// Execution 3985 (so the manager is made by the real attach sequence) and detaches it
// afterwards, test pages the manager can list, and host projects.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/element/SavedChildren.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/host/HostInterfaces.h"
#include "engine/host/HostServices.h"
#include "engine/ModuleFrame.h"
#include "engine/PageEngine.h"
#include "engine/host/PageEngineProxy.h"
#include "engine/PageExports.h"
#include "standins/host/HostLanguageContextStub.h"
#include "standins/host/HostWebServerStub.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {

using standin::HostWebClient;

// A page the manager can list: an element tree root with its own context holder. It
// reaches the manager that lists it, or the services a test gives it.
class CEnginePage final : public CTestElement, public IPageSite, public IEnginePage {
 public:
  explicit CEnginePage(const char16_t* name, IHostProject* project = nullptr)
      : CTestElement(nullptr, name, 1), m_pProject(project) {}

  // IPageSite
  IPageSite* GetPage() override { return this; }
  CHostObjectHolder* GetContextHolder() override { return &m_holder; }
  uint32_t GetFlagsWord() override { return m_nFlagsWord; }
  void SetFlagsBits(uint32_t) override {}
  int32_t GetRunMode() override { return m_nRunMode; }
  void RecordPropertyChange(CElement*, const CPropertyChange&) override {}
  int32_t GetCreatorVersion() override { return m_nCreatorVersion; }
  CHostObjectHolder* GetPageHolder() override { return &m_holder; }
  // What reducing resource paths reads: none while neither a web folder nor a site
  // directory is set; the site roots only with a physical root.
  bool GetResourceFolders(std::u16string& webFolder, std::u16string& languageFolder,
                          std::u16string& siteDirectory) override {
    if (m_sWebFolder.empty() && m_sSiteDirectory.empty()) return false;
    webFolder = m_sWebFolder;
    languageFolder.clear();
    siteDirectory = m_sSiteDirectory;
    return true;
  }
  bool GetSiteRoots(std::u16string& virtualRoot, std::u16string& physicalRoot) override {
    virtualRoot = m_sVirtualRoot;
    physicalRoot = m_sPhysicalRoot;
    return !m_sPhysicalRoot.empty();
  }

  // IEnginePage
  CElement* GetPageElement() override { return this; }
  bool IsActive() override { return m_bActive; }
  bool IsClosing() override { return m_bClosing; }
  bool IsMarkedForRemoval() override { return m_bRemove; }
  IHostProject* GetContextProject() override { return m_pProject; }
  void Close(void*, int32_t) override {
    m_bClosing = true;
    m_bActive = false;
    ++m_nCloses;
  }
  void LeaveManager() override { ++m_nLeaves; }
  int32_t GetPageMode() override { return m_nPageMode; }
  int32_t GetLanguageNumber() override { return m_nLanguage; }
  void ForgetElement(CElement*) override { ++m_nForgets; }
  void JoinManager(const std::shared_ptr<CPageEngineSide>& side) override { m_pSide = side; }
  IBrowserServices* GetBrowserServices() override {
    if (m_pServices) return m_pServices;
    return m_pSide ? m_pSide->GetServices() : nullptr;
  }
  IPageEngineLink* GetPageEngineLink() override { return m_pSide ? m_pSide->GetLink() : nullptr; }
  IRequestHolder* GetRequestHolder() override { return m_pSide ? m_pSide->GetRequestHolder() : nullptr; }

  IHostProject* m_pProject;
  // The services the test gives the page in place of its manager's; the manager's side.
  IBrowserServices* m_pServices = nullptr;
  std::shared_ptr<CPageEngineSide> m_pSide;
  bool m_bActive = true;
  bool m_bClosing = false;
  bool m_bRemove = false;
  int32_t m_nPageMode = 2;
  int32_t m_nLanguage = 1;
  int m_nCloses = 0;
  int m_nLeaves = 0;
  int m_nForgets = 0;
  int32_t m_nCreatorVersion = 24;
  uint32_t m_nFlagsWord = 0;  // bit 0: the page runs element code; bit 2: of every event
  int32_t m_nRunMode = 0;
  std::u16string m_sWebFolder;
  std::u16string m_sSiteDirectory;
  std::u16string m_sVirtualRoot;
  std::u16string m_sPhysicalRoot;
  CHostObjectHolder m_holder;
};

// A host project: a name, a parent, page kinds by name, a palette and its files.
class CTestProject final : public IHostProject {
 public:
  explicit CTestProject(std::u16string name, CTestProject* parent = nullptr)
      : m_sName(std::move(name)), m_pParent(parent) {}
  void AddRef() override { ++m_nRefs; }
  void Release() override { --m_nRefs; }
  const char16_t* GetName() override { return m_sName.c_str(); }
  IHostProject* FindProjectByName(const char16_t* name) override {
    for (CTestProject* project : m_known) {
      if (project->m_sName == name) return project;
    }
    return nullptr;
  }
  IHostProject* GetParentProject() override { return m_pParent; }
  IHostProject* GetOwnProject() override { return this; }
  int32_t GetPageKind(const char16_t* name) override {
    m_asKindQueries.emplace_back(name);
    auto found = m_pageKinds.find(name);
    return found == m_pageKinds.end() ? 0 : found->second;
  }
  const char16_t* GetPaletteName() override { return m_sPalette.c_str(); }
  bool LoadFile(const char16_t* name, IOutBytes* out) override {
    ++m_nFileLoads;
    auto found = m_files.find(name);
    if (found == m_files.end()) return false;
    out->SetBytes(found->second.data(), found->second.size());
    return true;
  }
  bool BelongsTo(IHostProject* other) override { return other == this; }
  IHostLanguageContext* GetLanguageContext() override { return m_pLanguageContext; }
  IHostVariableContext* GetVariables() override { return m_pVariables; }
  bool ReadSettingsEntry(int32_t entry, IOutBytes* out) override {
    m_anSettingsReads.push_back(entry);
    auto found = m_settings.find(entry);
    if (found == m_settings.end()) return false;
    out->SetBytes(found->second.data(), found->second.size());
    return true;
  }

  std::u16string m_sName;
  IHostLanguageContext* m_pLanguageContext = nullptr;
  IHostVariableContext* m_pVariables = nullptr;
  CTestProject* m_pParent;
  std::vector<CTestProject*> m_known;
  std::map<std::u16string, int32_t> m_pageKinds;
  std::vector<std::u16string> m_asKindQueries;
  std::u16string m_sPalette;
  std::map<std::u16string, std::string> m_files;
  std::map<int32_t, std::string> m_settings;  // settings entries by number
  std::vector<int32_t> m_anSettingsReads;
  int m_nFileLoads = 0;
  int m_nRefs = 0;
};

class EngineFixture : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    ASSERT_TRUE(m_web.IsLoaded());
    ResetModule();
    m_web.Reset();
    CAttachBlock block{12, testing::StandInHost().Handle(), 0, 0, nullptr};
    ASSERT_EQ(Execution(kCommandAttach, &block), 1);
    ASSERT_NE(GetPageEngine(), nullptr);
    m_request = m_web.NewRequest();
    m_web.SetThreadRequest(m_request);
  }
  void TearDown() override {
    ResetModule();
    m_web.SetThreadRequest(nullptr);
    m_web.FreeRequest(m_request);
    ElementFixture::TearDown();
  }
  static void ResetModule() {
    for (int i = 0; i < 8; ++i) Execution(kCommandDetach, nullptr);
    ResetModuleStateForTesting();
  }

  CPageEngine& Manager() const { return *GetPageEngine(); }
  // The page belongs to the manager (as the pages the manager makes or lists do).
  void JoinManager(CTestPage& page) const {
    page.pBrowserServices = &Manager().GetBrowserServices();
    page.pEngineLink = &Manager();
  }
  void JoinManager(CEnginePage& page) const { page.JoinManager(Manager().GetEngineSide()); }
  // A page listed by the manager (the list holds the only reference).
  CEnginePage* AddPage(const char16_t* name, IHostProject* project = nullptr) {
    auto* page = new CEnginePage(name, project);
    Manager().AddPage(page);
    page->Release();
    return page;
  }
  std::vector<HostWebClient::Answer> Answers() const { return m_web.Answers(m_request); }

  standin::HostWebClient m_web{testing::StandInHost().Handle()};
  void* m_request = nullptr;
};

// The engine with a language context of the stand-in host, which is the test project's,
// and the page-engine proxy through which the host opens pages. A derived fixture sets
// m_factory in its constructor for the controls of saved pages, and clears m_bProxy when
// it needs no proxy.
class LanguageContextFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_TRUE(m_lang.IsLoaded());
    if (m_factory) ControlServices().framework.savedChildFactory.store(m_factory);
    m_context = m_lang.New();
    m_project.m_pLanguageContext = m_context;
    if (m_bProxy) {
      m_proxy = CreatePageEngineProxy();
      ASSERT_NE(m_proxy, nullptr);
    }
  }
  void TearDown() override {
    if (m_proxy) m_proxy->DestroyProxy();
    // The pages go before the context they were opened in.
    ResetModule();
    m_lang.Free(m_context);
    if (m_factory) ControlServices().framework.savedChildFactory.store(nullptr);
    EngineFixture::TearDown();
  }
  // A new, empty language context in place of the test's.
  void RenewContext() {
    m_lang.Free(m_context);
    m_context = m_lang.New();
    m_project.m_pLanguageContext = m_context;
  }

  SavedChildFactory m_factory = nullptr;
  bool m_bProxy = true;
  standin::HostLanguageClient m_lang{testing::StandInHost().Handle()};
  IHostLanguageContext* m_context = nullptr;
  CTestProject m_project{u"PROJ"};
  CPageEngineProxy* m_proxy = nullptr;
};

}  // namespace qz::test
