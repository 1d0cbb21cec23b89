#pragma once
// A control for the browser helpers' tests: a test element whose state, state word,
// planes and event site the test sets, and which records its plane property; and the
// fixtures that run the helpers against the fake services or the engine's own.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/framework/element/PlaneState.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "engine/browser/tests/FakeBrowserServices.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/values/Value.h"

namespace qz::test {

class CBrowserTestControl : public CTestElement {
 public:
  CBrowserTestControl(CElement* owner, const char16_t* name, int32_t type) : CTestElement(owner, name, type) {}

  void SetStateForTest(int32_t state) { m_nState = state; }
  void EnablePlanes() { m_planes = std::make_unique<CTestPlanes>(); }
  CPlaneState* GetPlaneState() override { return m_planes.get(); }
  IElementSite* GetEventSite() override { return m_pSite; }
  void SetProperty118(const CValue& value) override {
    if (planeSetterMissing) PropertyNotImplemented();
    int32_t plane = 0;
    static_cast<void>(value.GetInt(plane));
    planesSet.push_back(plane);
  }

  IElementSite* m_pSite = nullptr;
  std::vector<int32_t> planesSet;
  bool planeSetterMissing = false;

 private:
  class CTestPlanes final : public CPlaneState {
   public:
    int32_t GetKind() const override { return 2; }
  };
  std::unique_ptr<CPlaneState> m_planes;
};

// The stand-in host, the fake services and a page that gives them to its controls.
class BrowserFixture : public ElementFixture {
 protected:
  BrowserFixture() { page.pBrowserServices = &services; }

  CFakeBrowserServices services;
  CTestPage page{u"PAGE"};
};

// The services a browser-layer test runs against: the fake, whose answers the test
// sets, or the page engine's own, installed by the module attached with the stand-in
// host, whose answers come from the pages and the stand-in's current request.
enum class ServicesUnderTest { kFake, kEngine };

inline std::string ServicesName(const ::testing::TestParamInfo<ServicesUnderTest>& info) {
  return info.param == ServicesUnderTest::kFake ? "Fake" : "Engine";
}

// A browser-layer test run once with each (INSTANTIATE_TEST_SUITE_P with
// kBothServices): the test states what it gives through the Given operations, which
// set the fake's answer or the page and request that the engine's services read. The
// test's pages are given the services under test (GivenServicesOn).
class BrowserServicesFixture : public EngineFixture, public ::testing::WithParamInterface<ServicesUnderTest> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
    if (GetParam() == ServicesUnderTest::kFake) m_fake.emplace();
  }
  void TearDown() override {
    m_fake.reset();
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    EngineFixture::TearDown();
  }

  void GivenAjaxRequest(bool ajax) {
    if (m_fake) m_fake->ajax = ajax;
    m_web.SetAnswer(m_request, "GetRequestKind", ajax ? 1 : 0);
  }
  void GivenPageMode(CEnginePage& page, int32_t mode) {
    if (m_fake) m_fake->pageModeWord = mode;
    page.m_nPageMode = mode;
  }
  void GivenRequestParameter(const char* name, const char* value) {
    if (m_fake) m_fake->parameters.emplace_back(name, value);
    m_web.SetParameter(m_request, name, value);
  }
  void GivenWebFolder(const char16_t* folder) {
    if (m_fake) m_fake->webFolder = folder;
    m_web.SetText(m_request, "WebFolder", folder);
  }
  // The (element, property) pairs marked as changed: the fake's record, or what the
  // engine's change tracking handed to the page (which tracks changes).
  std::vector<std::pair<CElement*, int32_t>> Marked(const CTestPage& page) const {
    if (!m_fake) return page.changes;
    std::vector<std::pair<CElement*, int32_t>> marked;
    for (const MarkedProperty& m : m_fake->marked) marked.emplace_back(m.pElement, m.nProperty);
    return marked;
  }

  // The services under test: the fake, or the manager's.
  IBrowserServices& Services() {
    if (m_fake) return *m_fake;
    return Manager().GetBrowserServices();
  }
  // The page's controls reach the services under test.
  void GivenServicesOn(CTestPage& page) { page.pBrowserServices = &Services(); }
  void GivenServicesOn(CEnginePage& page) { page.m_pServices = &Services(); }

  std::optional<CFakeBrowserServices> m_fake;
};

inline const auto kBothServices = ::testing::Values(ServicesUnderTest::kFake, ServicesUnderTest::kEngine);

// A site pointer for tests: only compared, never used.
inline IElementSite* TestSite(void* anything) { return reinterpret_cast<IElementSite*>(anything); }

}  // namespace qz::test
