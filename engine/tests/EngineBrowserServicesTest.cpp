// The manager's services of the browser-event layer, installed while the manager exists:
// the current request's answers through the stand-in web server, the manager's palettes
// and image-information store, and the control base's event operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/framework/browser/BrowserServices.h"
#include "engine/browser/ImageInfoCache.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"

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

TEST_F(EngineBrowserServices, TheManagerInstallsAndRemovesThem) {
  IBrowserServices& services = BrowserServices();
  EXPECT_TRUE(services.HasPageEngine());
  EXPECT_EQ(services.GetImageInfoCache(), &Manager().GetImageInfoCache());
  EXPECT_EQ(Manager().GetMainInterface()->GetImageInfoCache(), static_cast<void*>(&Manager().GetImageInfoCache()));
  ResetModule();
  EXPECT_FALSE(BrowserServices().HasPageEngine());  // the neutral ones again
  EXPECT_EQ(BrowserServices().GetImageInfoCache(), nullptr);
}

TEST_F(EngineBrowserServices, RequestOperationsGoThroughTheCurrentRequest) {
  IBrowserServices& services = BrowserServices();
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
  IBrowserServices& services = BrowserServices();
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

}  // namespace
}  // namespace qz::test
