#include "drawing/painters/ChartGate.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drawing/painters/PaintService.h"
#include "drawing/painters/tests/PainterTestSupport.h"
#include "foundation/testing/AllocationSweep.h"
#include "foundation/testing/TempDirectory.h"
#include "standins/host/HostKitBytes.h"
#include "standins/host/HostKitStub.h"

namespace qz {
namespace {

// Built on first use and never deleted, so one client serves all the tests of the process. What a
// test sets in it would carry over, hence the Reset calls in SetUp and TearDown.
standin::HostKitClient& Kit() {
  static auto* kit = new standin::HostKitClient(QZ_LIB_DIR);
  return *kit;
}

// The chart's side of the engine: a surface of the stand-in painter to draw into, and
// the changes the engine reports.
class CChartPicture final : public IChartHostCallback {
 public:
  // Needs the module's host main object to be set already, as it is used without a check. The
  // service is released at once, while the surface is kept until the destructor.
  CChartPicture(int32_t width, int32_t height) {
    auto* service = static_cast<IPaintService*>(
        Module().pHostMainObject.load()->GetService(kPaintServiceKind, kPaintServiceNumber, kPaintServiceName, nullptr));
    const CPaintSize size{width, height};
    m_surface = service->CreateSurface(&size, 0, 0);
    service->Release();
  }
  ~CChartPicture() { m_surface->Release(); }
  // Lends the pointer without adding a reference, so the picture must outlive any engine call that
  // draws into it.
  IPaintSurface* GetChartSurface() override { return m_surface; }
  void OnEngineChange(intptr_t what) override { changes.push_back(what); }

  // The pixel (ARGB, premultiplied) of the picture written out and read back.
  uint32_t PixelAt(int x, int y) {
    test::CTempDirectory directory;
    const std::string path = directory.Native() + "/chart.png";
    // A failed write or read gives 0xDEADBEEF rather than 0, because 0 is what the tests expect of
    // an untouched pixel.
    if (!test::StandInPainter().WritePng(m_surface, path)) return 0xDEADBEEF;
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    uint32_t pixel = 0xDEADBEEF;
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
      // Rows are stride bytes apart, which may be more than width * 4, so y is multiplied by the
      // stride and x by the 4 bytes of a pixel. Neither is checked against the picture's size.
      std::memcpy(&pixel, cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png) + x * 4, 4);
    }
    // Also right after a failed read: cairo then returns an error surface, not null, and accepts
    // it here.
    cairo_surface_destroy(png);
    return pixel;
  }

  std::vector<intptr_t> changes;

 private:
  IPaintSurface* m_surface = nullptr;
};

// Separates item 0 from the other items by colour, so a pixel shows which item number the engine
// asked for.
class CFixedColours final : public IChartColourProvider {
 public:
  uint32_t GetAutoColour(int32_t item) override { return item == 0 ? 0x00A000 : 0xA00000; }
};

class ChartGateTest : public test::PainterFixture {
 protected:
  // The live count is taken last, after the resets, so that TearDown compares against the state
  // the test really started from.
  void SetUp() override {
    PainterFixture::SetUp();
    ASSERT_TRUE(Kit().IsLoaded());
    Kit().Reset();
    qz::testing::StandInHost().Reset();
    m_liveAtStart = Kit().LiveObjects();
  }
  void TearDown() override {
    // The engine goes first because it is destroyed through the gateway. Both pointers stay null
    // in tests that never call Engine(), such as the allocation sweep.
    if (m_engine) m_gateway->DestroyEngine(m_engine);
    if (m_gateway) m_gateway->Release();
    EXPECT_EQ(Kit().LiveObjects(), m_liveAtStart) << "chart objects left unreleased";
    Kit().Reset();
    PainterFixture::TearDown();
  }
  // Throws instead of using ASSERT, which needs a function returning void. The gateway is stored
  // before the engine is made, so TearDown still releases it if that step throws. Call it once per
  // test: a second call would overwrite both pointers and leave the first pair alive.
  IChartEngine& Engine() {
    m_gateway = AcquireChartGateway(false, this);
    if (!m_gateway) throw std::runtime_error("no gateway");
    m_engine = m_gateway->CreateEngine(u"GR_Ventes");
    if (!m_engine) throw std::runtime_error("no engine");
    return *m_engine;
  }
  // A series read from the stand-in's bytes, given to the engine at i.
  void GiveSeries(int32_t i, const std::vector<double>& values, const std::string& text = "") {
    const std::vector<uint8_t> bytes = standin::WriteChartSeries(values, text);
    CChartStatus status;
    IChartSeries* series = m_gateway->CreateSeries(bytes.data(), static_cast<uint32_t>(bytes.size()), &status,
                                                   m_engine, 1252);
    // A failure here leaves this helper, not the calling test, which goes on without the series.
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(m_engine->SetSeries(i, series), 1);
    // Tests render after this release, so they depend on the engine holding the series by itself.
    series->Release();
  }
  std::vector<std::string> Recorded(const std::string& name) const {
    std::vector<std::string> texts;
    for (const auto& call : qz::testing::StandInHost().CallsNamed(name)) texts.emplace_back(call.szText);
    return texts;
  }

  IChartGateway* m_gateway = nullptr;
  IChartEngine* m_engine = nullptr;
  size_t m_liveAtStart = 0;
};

TEST_F(ChartGateTest, TheGatewayComesFromGrfGateForAContextOrForTheHostAndTheServiceIsReleased) {
  for (bool forHost : {false, true}) {
    // Clears the record on each pass, so the counts of 1 below belong to this pass alone.
    qz::testing::StandInHost().Reset();
    IChartGateway* gateway = AcquireChartGateway(forHost, this);
    ASSERT_NE(gateway, nullptr);
    const auto asked = qz::testing::StandInHost().CallsNamed("GetService");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(std::string(asked[0].szText), "GrfGate");
    EXPECT_EQ(asked[0].anArgs[0], 42);
    EXPECT_EQ(asked[0].anArgs[1], 6);
    if (forHost) {
      EXPECT_EQ(qz::testing::StandInHost().CallsNamed("Chart.CreateForHost").size(), 1u);
    } else {
      const auto made = qz::testing::StandInHost().CallsNamed("Chart.CreateForContext");
      ASSERT_EQ(made.size(), 1u);
      EXPECT_EQ(made[0].anArgs[0], reinterpret_cast<intptr_t>(this));
      EXPECT_EQ(made[0].anArgs[2], 1);
    }
    // Checked before the gateway is released: acquiring it must already have let the service go.
    EXPECT_EQ(qz::testing::StandInHost().CallsNamed("Chart.Service.Release").size(), 1u);
    gateway->Release();
  }
  // No service, or a service that makes no gateway: no gateway, nothing left alive.
  Kit().SetChartAvailable(false);
  EXPECT_EQ(AcquireChartGateway(false, nullptr), nullptr);
  // The service is made available again so that the next null comes from the gateway's creation,
  // not from a missing service. TearDown's live count then shows whether the service was let go.
  Kit().SetChartAvailable(true);
  Kit().SetChartAnswer("CreateGateway", 0);
  EXPECT_EQ(AcquireChartGateway(true, nullptr), nullptr);
}

TEST_F(ChartGateTest, TheEngineKeepsWhatItIsGivenAndFillsTheChartsOwnCopies) {
  IChartEngine& engine = Engine();
  EXPECT_EQ(engine.GetText(0), nullptr);  // no title yet
  engine.SetText(0, u"Ventes");
  // 22 is kept and 23 is dropped without an error, which marks the upper end of the text indices.
  engine.SetText(22, u"AAAA");
  engine.SetText(23, u"ignored");
  EXPECT_EQ(std::u16string(engine.GetText(0)), u"Ventes");
  EXPECT_EQ(std::u16string(engine.GetText(22)), u"AAAA");
  EXPECT_EQ(engine.GetText(23), nullptr);

  CChartParams given;
  given.nType = 9;
  given.byOpacity = 128;
  given.anWaterfallColours[4] = 0x123456;
  engine.SetChartParams(&given);
  CChartAxisParams axis;
  axis.bYLimitsFixed = 1;
  axis.dYMax = 8.0;
  engine.SetAxisParams(&axis);
  CChartFontEntry font;
  font.oFont.lfHeight = -13;
  // The size of the literal includes its terminating zero: six char16_t units, 12 bytes.
  std::memcpy(font.oFont.lfFaceName, u"Arial", sizeof u"Arial");
  font.nColour = 0x112233;
  engine.SetFont(4, &font);
  const int32_t options[4] = {1, 0, 1, 0};
  engine.SetDisplayOptions(options, 4);

  // Each Get fills the block the chart's reference points at and leaves the reference.
  CChartParams copy;
  CChartParams* chartReference = &copy;
  engine.GetChartParams(&chartReference);
  EXPECT_EQ(chartReference, &copy);
  // Compares the whole block, so the fields left at their defaults must come back too, not just
  // the three set above.
  EXPECT_EQ(std::memcmp(&copy, &given, sizeof copy), 0);
  CChartAxisParams axisCopy;
  CChartAxisParams* axisReference = &axisCopy;
  engine.GetAxisParams(&axisReference);
  EXPECT_EQ(axisReference, &axisCopy);
  EXPECT_EQ(axisCopy.dYMax, 8.0);
  CChartFontEntry fontCopy;
  CChartFontEntry* fontReference = &fontCopy;
  engine.GetFont(4, &fontReference);
  EXPECT_EQ(fontReference, &fontCopy);
  EXPECT_EQ(std::memcmp(&fontCopy, &font, sizeof font), 0);
  // Starts as zeros, so the ones at places 0 and 2 can only have come from the engine.
  int32_t read[4] = {};
  engine.GetDisplayOptions(read, 4);
  EXPECT_EQ(std::vector<int32_t>(read, read + 4), std::vector<int32_t>(options, options + 4));

  // Chart types 0 to 39 exist; any other leaves the type stored.
  EXPECT_EQ(engine.ValidateChartType(37), 37);
  // 40 and -1 lie just outside the range, and both give 9, the type stored through SetChartParams
  // above.
  EXPECT_EQ(engine.ValidateChartType(40), 9);
  EXPECT_EQ(engine.ValidateChartType(-1), 9);
  EXPECT_EQ(Recorded("Chart.CreateEngine"), std::vector<std::string>{"GR_Ventes"});
}

TEST_F(ChartGateTest, SeriesAndAnnexesGoBackToTheBytesTheyWereReadFromAndCutBytesAreRefused) {
  Engine();
  // The accented letters are two bytes each here and are read with 65001 (UTF-8), so the text
  // check would fail if the code page were ignored.
  const std::vector<uint8_t> bytes = standin::WriteChartSeries({1.5, -2.0, 1e300}, "Nord \xC3\xA9t\xC3\xA9");
  CChartStatus status;
  IChartSeries* series = m_gateway->CreateSeries(bytes.data(), static_cast<uint32_t>(bytes.size()), &status,
                                                 m_engine, 65001);
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(std::u16string(series->GetText()), u"Nord été");
  void* data = nullptr;
  // The series hands out a block that must go back through its own FreeData, before the series is
  // released. The comparison copies the bytes while the block is still valid.
  const uint32_t size = series->WriteData(&data);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size), bytes);
  series->FreeData(data);
  series->Release();

  const std::vector<uint8_t> annexBytes = standin::WriteChartAnnex({0x00A000, 0xFF});
  IChartAnnex* annex = m_gateway->CreateAnnex(annexBytes.data(), static_cast<uint32_t>(annexBytes.size()), &status,
                                              m_engine, 1252);
  ASSERT_NE(annex, nullptr);
  const uint32_t annexSize = annex->WriteData(&data);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + annexSize), annexBytes);
  annex->FreeData(data);
  annex->Release();

  // A count the bytes left cannot hold, a cut text, trailing bytes: refused, status set.
  const std::vector<std::vector<uint8_t>> refused = {
      {},
      {0xFF, 0xFF, 0xFF, 0x1F},                                  // 2^29 values, no bytes
      {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 9, 0, 0, 0, 'a'},  // text of 9, 1 byte
      {0, 0, 0, 0, 0, 0, 0, 0, 0},                                // one byte too many
  };
  for (const std::vector<uint8_t>& cut : refused) {
    // A fresh status for each case, so the code 1 cannot be left over from the case before.
    CChartStatus seen;
    // For the empty case data() may be null, with a size of 0.
    EXPECT_EQ(m_gateway->CreateSeries(cut.data(), static_cast<uint32_t>(cut.size()), &seen, m_engine, 1252), nullptr);
    EXPECT_EQ(seen.nCode, 1);
  }
  const uint8_t hugeAnnex[] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
  EXPECT_EQ(m_gateway->CreateAnnex(hugeAnnex, sizeof hugeAnnex, &status, m_engine, 1252), nullptr);
}

// The gateway, an engine and a series given to it, with each allocation failing in turn
// (the module's and the stand-in's alike): whatever fails, every object made is let go.
TEST_F(ChartGateTest, AGatewayItsEngineAndASeriesLeaveNothingWhereverAnAllocationFails) {
  qz::testing::StandInHost().SetRecording(false);  // the record's own blocks stay
  const std::vector<uint8_t> bytes = standin::WriteChartSeries({1, 2, 3}, "Ventes");
  const int64_t points = test::RunAllocationSweep([&](int64_t) {
    // The guards are destroyed in reverse order: series, engine, then gateway, so the engine is
    // still destroyed through a living gateway. This holds whether a step returns null or throws.
    struct CGatewayRelease {
      void operator()(IChartGateway* gateway) const { gateway->Release(); }
    };
    const std::unique_ptr<IChartGateway, CGatewayRelease> gateway(AcquireChartGateway(false, this));
    if (!gateway) return;
    const auto destroy = [&](IChartEngine* engine) { gateway->DestroyEngine(engine); };
    const std::unique_ptr<IChartEngine, decltype(destroy)> engine(gateway->CreateEngine(u"GR_Ventes"), destroy);
    if (!engine) return;
    CChartStatus status;
    struct CSeriesRelease {
      void operator()(IChartSeries* series) const { series->Release(); }
    };
    const std::unique_ptr<IChartSeries, CSeriesRelease> series(
        gateway->CreateSeries(bytes.data(), static_cast<uint32_t>(bytes.size()), &status, engine.get(), 1252));
    // The result is dropped because a refusal is an acceptable outcome when an allocation fails;
    // what matters is that nothing stays alive.
    if (series) (void)engine->SetSeries(0, series.get());
  });
  qz::testing::StandInHost().SetRecording(true);
  // Guards against a sweep that passes because it reached hardly any allocations.
  EXPECT_GT(points, 5);
  EXPECT_EQ(Kit().LiveObjects(), m_liveAtStart);
}

TEST_F(ChartGateTest, TheEngineMakesSeriesAtAnIndexAndRefusesABadRequest) {
  IChartEngine& engine = Engine();
  const CChartSeriesRequest request;
  IChartSeries* third = engine.CreateSeries(2, &request);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(engine.GetSeriesCount(), 3);  // the places before it hold empty series
  IChartSeries* again = engine.GetSeries(2);
  EXPECT_EQ(again, third);
  // GetSeries hands out a reference of its own, so the same object is released twice, once for
  // each pointer.
  again->Release();
  third->Release();
  CChartSeriesRequest wrong;
  wrong.nSize = 24;
  EXPECT_EQ(engine.CreateSeries(3, &wrong), nullptr);
  // The request is the good one used above, so it is the index, 1,048,576, that is refused.
  EXPECT_EQ(engine.CreateSeries(1 << 20, &request), nullptr);
  // Neither refused call may have lengthened the list, which still ends at index 2.
  EXPECT_EQ(engine.GetSeries(3), nullptr);
  EXPECT_EQ(engine.ClearSeries(), 1);
  EXPECT_EQ(engine.GetSeriesCount(), 0);
}

TEST_F(ChartGateTest, ABarChartIsDrawnIntoTheChartsPictureWithTheSeriesColour) {
  IChartEngine& engine = Engine();
  CChartPicture picture(100, 60);
  engine.SetHostCallback(&picture);
  CChartParams bars;
  bars.nType = 1;
  engine.SetChartParams(&bars);
  GiveSeries(0, {1.0, 2.0, 4.0});
  engine.Render(this, 0);
  // The plot is the picture less the spacing (10): x 10..90, y 10..50; three slots of
  // 26 pixels; the highest value fills the plot's height.
  const struct {
    // Slots start at x 10, 36 and 62 (80 / 3 gives 26). Heights are value / 4 * 40, so 2.0 gives
    // 20 and its bar covers y 30 to 50: y 35 is inside, y 25 above it.
    int x, y;
    uint32_t pixel;
  } pixels[] = {
      {20, 45, 0xFFC00000}, {20, 35, 0},           // the first bar is 10 high
      {50, 35, 0xFFC00000}, {50, 25, 0},           // the second 20
      {75, 12, 0xFFC00000}, {75, 48, 0xFFC00000},  // the third the plot's 40
      {95, 30, 0},          {50, 55, 0},           // nothing outside the plot
  };
  for (const auto& p : pixels) EXPECT_EQ(picture.PixelAt(p.x, p.y), p.pixel) << p.x << "," << p.y;

  // The annex's colour of the series comes before the chart's colour source.
  CFixedColours colours;
  engine.SetColourProvider(&colours);
  engine.Render(this, 0);
  // This pixel is in the third bar yet takes item 0's colour, so the item asked for is the series,
  // not the bar.
  EXPECT_EQ(picture.PixelAt(75, 12), 0xFF00A000u);
  const std::vector<uint8_t> annexBytes = standin::WriteChartAnnex({0xFF0000});
  CChartStatus status;
  IChartAnnex* annex = m_gateway->CreateAnnex(annexBytes.data(), static_cast<uint32_t>(annexBytes.size()), &status,
                                              m_engine, 1252);
  engine.SetAnnex(annex);
  annex->Release();
  engine.Render(this, 0);
  // Chart colours keep blue in the high byte and pixels in the low one: 0xFF0000 from the annex
  // reads back as opaque 0xFF0000FF.
  EXPECT_EQ(picture.PixelAt(75, 12), 0xFF0000FFu);
  // The picture dies with this test body, but the engine lives until TearDown, so the callback is
  // taken away first.
  engine.SetHostCallback(nullptr);
}

TEST_F(ChartGateTest, ACurveChartDrawsItsSeriesAsLinesAndFixedLimitsScaleThem) {
  IChartEngine& engine = Engine();
  CChartPicture picture(100, 60);
  engine.SetHostCallback(&picture);
  GiveSeries(0, {0.0, 8.0});  // chart type 2 (a curve) by default
  CChartAxisParams axis;
  axis.bYLimitsFixed = 1;
  axis.dYMin = 0.0;
  axis.dYMax = 16.0;
  engine.SetAxisParams(&axis);
  engine.Render(this, 0);
  // Two slots of 40: points at x 30 and 70, the second half-way up (y 30).
  std::vector<std::string> lines;
  for (const std::string& line : Drawing()) {
    // Finding the word at position 0 is a prefix test; other drawing records are skipped.
    if (line.rfind("Polyline", 0) == 0) lines.push_back(line);
  }
  ASSERT_FALSE(lines.empty());
  // The same red as the bars' 0xFFC00000 pixels, written with red in the low byte.
  EXPECT_NE(lines[0].find("pen(0,2,0x0000C0)"), std::string::npos) << lines[0];
  // The value 8 is 8 / 16 of the range, so it rises 20 of the plot's 40 pixels, from y 50 to y 30.
  EXPECT_NE(lines[0].find("2: 30,50 70,30"), std::string::npos) << lines[0];
  // Midway between the points, y is (50 + 30) / 2 = 40. Had 8 filled the plot, the line would pass
  // x 50 at y 30 instead.
  EXPECT_NE(picture.PixelAt(50, 40), 0u);  // on the line, half-way
  EXPECT_EQ(picture.PixelAt(50, 20), 0u);
  engine.SetHostCallback(nullptr);
}

TEST_F(ChartGateTest, TheEngineTellsTheChartOfItsOwnChangesThroughTheHostCallback) {
  IChartEngine& engine = Engine();
  CChartPicture picture(10, 10);
  engine.SetHostCallback(&picture);
  Kit().RaiseChartChange(7);
  EXPECT_EQ(picture.changes, std::vector<intptr_t>{7});
  engine.SetHostCallback(nullptr);
  // With the callback gone, 8 must not arrive, so the list still holds just the 7.
  Kit().RaiseChartChange(8);
  EXPECT_EQ(picture.changes, std::vector<intptr_t>{7});
  // Its value text, when it has one.
  EXPECT_EQ(engine.GetValueText(), nullptr);
  Kit().SetChartValueText("12,5");
  EXPECT_EQ(std::u16string(engine.GetValueText()), u"12,5");
}

}  // namespace
}  // namespace qz
