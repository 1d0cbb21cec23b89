// The manager's services of the browser-event layer, which its pages hand to their
// controls: the current request's answers through the stand-in web server, the
// manager's palettes and image-information store, and the control base's event
// operations. Each manager's pages reach that manager's services and link.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/control/PageEngineLink.h"
#include "engine/browser/ImageInfoCache.h"
#include "engine/page/Page.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace {

using EngineBrowserServices = EngineFixture;

bool Logged(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

// A palette whose colour is 0x020000 plus the colour number.
class CNumberedPalette final : public IColourPalette {
 public:
  void AddRef() override { ++m_nRefs; }
  void Release() override { --m_nRefs; }
  uint32_t LookupColour(const CPaletteLookup& lookup) override {
    return 0x020000u + static_cast<uint32_t>(lookup.nColourNumber);
  }
  int m_nRefs = 1;
};

// A page the manager lists hands its controls the manager's services and link; once the
// manager has gone, a page that outlives it hands the neutral ones and no link.
TEST_F(EngineBrowserServices, TheManagersPagesHandThemToTheirControls) {
  CElementRef page(new CEnginePage(u"PAGE"));
  auto* listed = static_cast<CEnginePage*>(page.Get());
  Manager().AddPage(listed);
  CTestElement* control = AddTestChild(listed, u"EDT", 2);
  IBrowserServices& services = BrowserServicesOf(*control);
  EXPECT_EQ(&services, &Manager().GetBrowserServices());
  EXPECT_EQ(PageEngineLinkOf(*control), static_cast<IPageEngineLink*>(&Manager()));
  EXPECT_TRUE(services.HasPageEngine());
  EXPECT_EQ(services.GetImageInfoCache(), &Manager().GetImageInfoCache());
  EXPECT_EQ(Manager().GetMainInterface()->GetImageInfoCache(), static_cast<void*>(&Manager().GetImageInfoCache()));
  // A control of no page reaches none.
  CTestElement alone(nullptr, u"ALONE", 2);
  EXPECT_EQ(&BrowserServicesOf(alone), &NeutralBrowserServices());
  EXPECT_EQ(PageEngineLinkOf(alone), nullptr);
  ResetModule();
  EXPECT_FALSE(BrowserServicesOf(*control).HasPageEngine());  // the neutral ones
  EXPECT_EQ(BrowserServicesOf(*control).GetImageInfoCache(), nullptr);
  EXPECT_EQ(PageEngineLinkOf(*control), nullptr);
}

TEST_F(EngineBrowserServices, RequestOperationsGoThroughTheCurrentRequest) {
  IBrowserServices& services = Manager().GetBrowserServices();
  EXPECT_FALSE(services.IsAjaxRequest());
  m_web.SetAnswer(m_request, "GetRequestKind", 1);
  EXPECT_TRUE(services.IsAjaxRequest());

  m_web.SetParameter(m_request, "ZONE", "caf\xC3\xA9");
  CRefBuffer value;
  ASSERT_TRUE(services.GetRequestParameter("ZONE", value, nullptr));
  EXPECT_EQ(std::string(value.GetText(), static_cast<size_t>(value.GetLength())), "caf\xC3\xA9");
  EXPECT_FALSE(services.GetRequestParameter("OTHER", value, nullptr));

  CValue colour;
  colour.SetInt(0x112233);
  CRefBuffer css;
  ASSERT_TRUE(services.GetCssText(3, colour, css));
  EXPECT_EQ(std::string(css.GetText(), static_cast<size_t>(css.GetLength())), "css-3");

  IRequestStorageObject* storage = services.GetStorageObject();
  ASSERT_NE(storage, nullptr);
  storage->Release();
  const std::vector<std::string> log = m_web.Log(m_request);
  EXPECT_TRUE(Logged(log, "GetCssText 3"));
  EXPECT_TRUE(Logged(log, "GetStorageObject"));
  EXPECT_TRUE(Logged(log, "StorageRelease"));

  // Without a current request: the neutral answers.
  m_web.SetThreadRequest(nullptr);
  EXPECT_FALSE(services.IsAjaxRequest());
  EXPECT_FALSE(services.GetCssText(3, colour, css));
  EXPECT_EQ(services.GetStorageObject(), nullptr);
  EXPECT_FALSE(services.RegisterRequestObject(kRequestObjectImageInfoHook, nullptr));
}

// The store registers its hook with an AJAX request once its key set gets a first key.
TEST_F(EngineBrowserServices, TheImageStoreRegistersItsHookWithTheRequest) {
  m_web.SetAnswer(m_request, "GetRequestKind", 1);
  CImageInfoCache& cache = Manager().GetImageInfoCache();
  uint8_t key[kImageKeySize] = {1, 2, 3};
  cache.AddStoreKey(key, nullptr);
  cache.AddStoreKey(key, nullptr);
  const std::vector<std::string> log = m_web.Log(m_request);
  EXPECT_EQ(std::count(log.begin(), log.end(), "RegisterRequestObject 2"), 1);
  EXPECT_TRUE(cache.HasKey(key));
  CByteBuffer saved;
  cache.SaveKeys(saved);
  EXPECT_EQ(saved.GetSize(), 4 + kImageKeySize);
}

TEST_F(EngineBrowserServices, PaletteEntriesAndEventsGoThroughTheManagerAndTheControlBase) {
  CEnginePage* page = AddPage(u"PAGE");
  CNumberedPalette palette;
  Manager().PushDefaultPalette(&palette);
  IBrowserServices& services = BrowserServicesOf(*page);
  EXPECT_EQ(services.ResolvePaletteColour(*page, u"42"), 0x02002Au);
  EXPECT_EQ(services.ResolvePaletteColour(*page, u"x1"), 0u);
  EXPECT_EQ(services.ResolvePaletteColour(*page, u""), 0u);
  EXPECT_EQ(services.ResolvePaletteColour(*page, u"99999999999"), 0u);
  Manager().PushDefaultPalette(nullptr);

  EXPECT_EQ(services.GetPageRunMode(*page), page->GetRunMode());
  // The page's flags word lacks bit 0: the control base runs no event code.
  CXError error;
  EXPECT_EQ(services.RunEvent(*page, 0, 0, &error), 0);
  EXPECT_TRUE(error.IsCleared());
}

// Two managers in one process: each one's pages reach that manager's services, link,
// request holder (the state tokens' digests) and palettes, whichever was made last, and the tree
// changes of a control reach its own manager's pages only. A page made under one manager
// and taken in by another follows the one that took it in.
using TwoManagers = ElementFixture;

TEST_F(TwoManagers, EachManagersPagesReachTheirOwnManager) {
  auto* first = new CPageEngine();
  auto* second = new CPageEngine();
  CElementRef pageA(new CEnginePage(u"PAGE_A"));
  CElementRef pageB(new CEnginePage(u"PAGE_B"));
  auto* listedA = static_cast<CEnginePage*>(pageA.Get());
  auto* listedB = static_cast<CEnginePage*>(pageB.Get());
  first->AddPage(listedA);
  second->AddPage(listedB);
  CElementRef made(new CPage(nullptr, 0));  // made while the second is the newest
  auto* taken = static_cast<CPage*>(made.Get());
  EXPECT_EQ(PageEngineLinkOf(taken), static_cast<IPageEngineLink*>(second));
  first->AddPage(taken);

  const struct {
    CContainerElement* pPage;
    CPageEngine* pManager;
  } cases[] = {{listedA, first}, {listedB, second}, {taken, first}};
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.pPage->GetName()));
    CTestElement* control = AddTestChild(c.pPage, u"EDT", 2);
    EXPECT_EQ(&BrowserServicesOf(*control), &c.pManager->GetBrowserServices());
    EXPECT_EQ(PageEngineLinkOf(*control), static_cast<IPageEngineLink*>(c.pManager));
    EXPECT_EQ(BrowserServicesOf(*control).GetImageInfoCache(), &c.pManager->GetImageInfoCache());
    EXPECT_EQ(RequestHolderOf(*control), c.pManager->GetEngineSide()->GetRequestHolder());
    EXPECT_EQ(BrowserServicesOf(*control).GetPaletteColours(), &c.pManager->GetPaletteColours());
  }
  // The two do not share a request holder.
  ASSERT_NE(first->GetEngineSide()->GetRequestHolder(), nullptr);
  EXPECT_NE(first->GetEngineSide()->GetRequestHolder(), second->GetEngineSide()->GetRequestHolder());

  // A control that leaves the tree tells its own manager, whose listed pages forget it.
  CTestElement* leaving = AddTestChild(listedB, u"LEAVING", 2);
  const int forgetsA = listedA->m_nForgets;
  leaving->Detach(nullptr);
  EXPECT_EQ(listedB->m_nForgets, 1);
  EXPECT_EQ(listedA->m_nForgets, forgetsA);

  // The second goes: the first's pages still reach the first.
  second->Release();
  EXPECT_EQ(PageEngineLinkOf(listedB), nullptr);
  EXPECT_EQ(&BrowserServicesOf(listedB), &NeutralBrowserServices());
  EXPECT_EQ(RequestHolderOf(listedB), nullptr);
  EXPECT_EQ(RequestHolderOf(listedA), first->GetEngineSide()->GetRequestHolder());
  EXPECT_EQ(PageEngineLinkOf(listedA), static_cast<IPageEngineLink*>(first));
  EXPECT_EQ(PageEngineLinkOf(taken), static_cast<IPageEngineLink*>(first));
  first->Release();
  EXPECT_EQ(PageEngineLinkOf(taken), nullptr);
  EXPECT_EQ(&BrowserServicesOf(taken), &NeutralBrowserServices());
}

}  // namespace
}  // namespace qz::test
