// Charts on the production road: made by their catalogue row on a page attached to the
// stand-in host, their engine made by the stand-in "GrfGate" service; their blocks byte
// for byte, their saved block at every version and refused when bad, their series
// through the engine, their facade, the browser's options and their client state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/browser/EventHelper.h"
#include "controls/rich/chart/ChartControl.h"
#include "controls/rich/chart/ChartEventHelper.h"
#include "controls/rich/chart/ChartFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/browser/JsonCheck.h"
#include "engine/kinds/ChartKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/PostedNumbers.h"
#include "engine/kinds/tests/LevelBlockSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/Holders.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Colour.h"
#include "foundation/writers/JsObjectWriter.h"
#include "standins/host/HostKitBytes.h"
#include "standins/host/HostKitStub.h"

namespace qz::test {
namespace chart_kind_test {

standin::HostKitClient& Kit() {
  static auto* kit = new standin::HostKitClient(QZ_LIB_DIR);
  return *kit;
}

template <class Block>
uint32_t WordAt(const Block& block, size_t offset) {
  uint32_t word = 0;
  std::memcpy(&word, reinterpret_cast<const uint8_t*>(&block) + offset, 4);
  return word;
}

template <class Block>
double RealAt(const Block& block, size_t offset) {
  double real = 0;
  std::memcpy(&real, reinterpret_cast<const uint8_t*>(&block) + offset, 8);
  return real;
}

// The series and annex sections of ExportData for these series (no annex colours).
std::vector<uint8_t> SeriesSections(const std::vector<std::vector<double>>& series) {
  CSerialStream s(0, 0);
  s.WriteDword(int32_t(series.size()));
  for (size_t i = 0; i < series.size(); ++i) {
    const std::vector<uint8_t> bytes = standin::WriteChartSeries(series[i], "S" + std::to_string(i + 1));
    s.WriteDword(int32_t(bytes.size()));
    s.Write(bytes.data(), uint32_t(bytes.size()));
  }
  const std::vector<uint8_t> annex = standin::WriteChartAnnex({0x0000FF});
  s.WriteDword(int32_t(annex.size()));
  s.Write(annex.data(), uint32_t(annex.size()));
  return {s.GetData(), s.GetData() + s.GetLength()};
}

class ChartKindTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    ASSERT_TRUE(Kit().IsLoaded());
    Kit().Reset();
    m_liveAtStart = Kit().LiveObjects();
  }
  void TearDown() override {
    AjaxFixture::TearDown();  // the page and its charts go first
    EXPECT_EQ(Kit().LiveObjects(), m_liveAtStart) << "chart objects left unreleased";
    Kit().Reset();
  }
  CChartKind* Chart(const char* alias = "GRF_Ventes") { return AddKind<CChartKind>(m_page, kTypeChart, alias); }
  // A chart with an engine holding these series.
  CChartKind* ChartWith(const std::vector<std::vector<double>>& series, const char* alias = "GRF_Ventes") {
    CChartKind* chart = Chart(alias);
    chart->EnsureEngine();
    const std::vector<uint8_t> bytes = SeriesSections(series);
    chart->ImportData(bytes.data(), uint32_t(bytes.size()));
    return chart;
  }
  std::vector<uint8_t> Saved(CChartKind* chart) {
    CByteBuffer saved;
    chart->SaveToBuffer(saved);
    return {saved.GetData(), saved.GetData() + saved.GetSize()};
  }

  size_t m_liveAtStart = 0;
};

// The blocks' defaults at the offsets the engine reads them from.
TEST_F(ChartKindTest, TheBlocksHoldTheirDefaultsAtTheirOffsets) {
  const CChartAxisParams axis;
  const std::pair<size_t, uint32_t> axisWords[] = {
      {0, 176}, {4, 1}, {16, 1}, {32, 0}, {48, 0}, {64, 0}, {88, 0}, {92, 1}, {96, 1}, {100, 0},
      {104, 0}, {108, 1}, {120, 0}, {156, 1}, {160, 1}, {164, 0}, {168, 0},
  };
  for (const auto& [offset, word] : axisWords) EXPECT_EQ(WordAt(axis, offset), word) << "axis byte " << offset;
  const CChartParams chart;
  const std::pair<size_t, uint32_t> chartWords[] = {
      {0, 384},         {4, 2},           {8, 3},       {12, 0},          {16, 0},   {24, 1},         {28, 1},
      {32, 1},          {36, 2},          {40, 1},      {48, 10},         {52, 4},   {56, 1},         {60, 0},
      {72, 0},          {76, 0xFFF0F0},   {80, 0xC8C8C8}, {84, 0xFFFFFF}, {88, 0xC0C0C0}, {92, 0xFF000000},
      {96, 0},          {100, 0xFFFFFF},  {104, 1},     {108, 1},         {116, 5},  {120, 5},        {124, 0},
      {184, 0xFFFFFFFF}, {188, 1},        {196, 1},     {200, 1},         {220, 1},  {224, 0xFFFFFFFF}, {228, 1},
      {232, 1},         {236, 1},         {240, 100},   {252, 1},         {256, 10}, {260, 10},       {268, 1},
      {280, 0xC0C0C0},  {312, 1},         {320, 0xFFFFFFFD}, {324, 0xBD814F}, {328, 0xFFFFFFFD}, {332, 0x59BB9B},
      {336, 0xFF},      {340, 0xFBADC0DE}, {352, 1},    {356, 1},         {364, 3},  {368, 6},        {380, 0},
  };
  for (const auto& [offset, word] : chartWords) EXPECT_EQ(WordAt(chart, offset), word) << "chart byte " << offset;
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&chart)[112], 255);
  EXPECT_EQ(RealAt(chart, 288), 335.0);
  EXPECT_EQ(RealAt(chart, 304), 40.0);
  const CChartFontEntry font;
  EXPECT_EQ(WordAt(font, 0), 100u);
}

// A chart saved before any engine existed writes no data; one with an engine writes its
// whole description, and the bytes it saves load back and save again unchanged.
TEST_F(ChartKindTest, TheBlockCarriesDataOnlyOnceAnEngineExistedAndRoundTrips) {
  CChartKind* fresh = Chart("GRF_Vide");
  std::vector<uint8_t> bytes = Saved(fresh);
  const size_t at = LastWord(bytes, kChartVersion);
  ASSERT_GT(at, 0u);
  int32_t flag = -1;
  std::memcpy(&flag, bytes.data() + at + 8, 4);
  EXPECT_EQ(flag, 0);
  CChartKind* copy = Chart("GRF_Copie");
  ASSERT_EQ(LoadErrorOf(copy, bytes), 0);
  EXPECT_FALSE(copy->IsRestored());

  CChartKind* chart = ChartWith({{1, 2, 3}, {4, 5}});
  chart->SetPropertyByNumber(kPropTitle, TextValue("Ventes"), 0);
  chart->SetChartType(1);
  chart->SetPropertyByNumber(109, IntValue(7), 0);
  const std::vector<uint8_t> saved = Saved(chart);
  std::memcpy(&flag, saved.data() + LastWord(saved, kChartVersion) + 8, 4);
  EXPECT_EQ(flag, 1);

  CChartKind* loaded = Chart("GRF_Relue");
  ASSERT_EQ(LoadErrorOf(loaded, saved), 0);
  EXPECT_TRUE(loaded->IsRestored());
  EXPECT_EQ(ValueText(loaded, kPropTitle), "Ventes");
  EXPECT_EQ(loaded->GetChartType(), 1);
  EXPECT_EQ(ValueText(loaded, 109), "7");
  EXPECT_EQ(loaded->GetPendingSeriesCount(), 2u);
  // Saved again before its series are made into objects, the chart writes its block
  // as it read it.
  const std::vector<uint8_t> resaved = Saved(loaded);
  EXPECT_EQ(std::vector<uint8_t>(resaved.begin() + std::ptrdiff_t(LastWord(resaved, kChartVersion)), resaved.end()),
            std::vector<uint8_t>(saved.begin() + std::ptrdiff_t(LastWord(saved, kChartVersion)), saved.end()));
  loaded->EnsureEngine();  // restored: everything pushed into the new engine
  EXPECT_EQ(ValueText(loaded, kPropOccurrence), "2");
  EXPECT_EQ(platform::Utf16ToUtf8(loaded->GetSeriesTexts()), "S1\r\nS2\r\n");
  // Export and import give the same bytes.
  CByteBuffer* exported = chart->ExportData();
  CByteBuffer* again = loaded->ExportData();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(exported->GetData()), exported->GetSize()),
            std::string(reinterpret_cast<const char*>(again->GetData()), again->GetSize()));
  delete exported;
  delete again;
}

// A chart never restored keeps only its title across a rebuild of its engine.
TEST_F(ChartKindTest, ARebuiltEngineGetsTheTitleOrEverythingOnceRestored) {
  CChartKind* chart = Chart();
  chart->EnsureEngine();
  chart->SetPropertyByNumber(kPropTitle, TextValue("Titre"), 0);
  chart->SetText(1, u"Axe X");
  chart->SetChartType(9);
  chart->EnsureEngine();
  EXPECT_EQ(ValueText(chart, kPropTitle), "Titre");
  EXPECT_EQ(platform::Utf16ToUtf8(chart->ReadText(1)), "Axe X");  // the copy stays (the engine gives none)...
  EXPECT_EQ(chart->GetChartType(), 9);         // ...as is the type copy
}

// Blocks an engine lends are copied back before the engine goes: rebuilding while the
// references point into the engine reads nothing freed (the address sanitizer checks).
TEST_F(ChartKindTest, RebuildingWhileBlocksAreLentReadsNothingFreed) {
  Kit().SetChartAnswer("LendBlocks", 1);
  CChartKind* chart = ChartWith({{1, 2}});
  const CIfacePtr<CElementFacade> held(chart->GetFacade());
  auto* facade = dynamic_cast<CChartFacade*>(held.Get());
  ASSERT_NE(facade, nullptr);
  ASSERT_TRUE(chart->HasEngine());
  ASSERT_EQ(LoadErrorOf(chart, Saved(chart)), 0);  // restored: a rebuild pushes everything
  ASSERT_TRUE(chart->IsRestored());
  for (int32_t round = 0; round < 50; ++round) {
    facade->SetSpacing(round);
    facade->SetXStep(round + 0.5);
    EXPECT_FALSE(chart->ParamsIsOwnCopy());
    EXPECT_FALSE(chart->AxisIsOwnCopy());
    const std::vector<uint8_t> saved = Saved(chart);  // pulls from the engine
    chart->EnsureEngine();                            // rebuilt: the old engine is destroyed
    EXPECT_EQ(facade->GetSpacing(), round);
    EXPECT_EQ(facade->GetXStep(), round + 0.5);
  }
  chart->ReleaseEngine(true);
  EXPECT_TRUE(chart->ParamsIsOwnCopy());
  EXPECT_TRUE(chart->AxisIsOwnCopy());
  EXPECT_EQ(chart->OwnParams().nSpacing, 49);
}

// Series by index: from 1, made by the engine when missing, 310015 when none can be.
TEST_F(ChartKindTest, SeriesByIndexAreCheckedAgainstTheCountTheEngineGives) {
  CChartKind* bare = Chart("GRF_Nu");
  CXError error;
  EXPECT_EQ(bare->GetSeriesItem(1, &error), nullptr);  // no engine
  EXPECT_EQ(error.GetId(), 310015);
  CChartKind* chart = ChartWith({{1}, {2}});
  error.Clear();
  EXPECT_EQ(chart->GetSeriesItem(0, &error), nullptr);
  EXPECT_EQ(error.GetId(), 310015);
  IChartSeries* second = chart->GetSeriesItem(2, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(platform::Utf16ToUtf8(second->GetText()), "S2");
  second->Release();
  IChartSeries* made = chart->GetSeriesItem(4, nullptr);  // the engine makes 3 and 4
  ASSERT_NE(made, nullptr);
  made->Release();
  EXPECT_EQ(ValueText(chart, kPropOccurrence), "4");
  Kit().SetChartAnswer("CreateSeriesUnlisted", 1);  // made, but not among the engine's series
  error.Clear();
  EXPECT_EQ(chart->GetSeriesItem(7, &error), nullptr);
  EXPECT_EQ(error.GetId(), 310015);
  Kit().SetChartAnswer("CreateSeriesUnlisted", 0);
  Kit().SetChartAnswer("CreateSeries", 0);
  error.Clear();
  EXPECT_EQ(chart->GetSeriesItem(9, &error), nullptr);
  EXPECT_EQ(error.GetId(), 310015);
}

TEST_F(ChartKindTest, OpacityAnimationAndCrosshairProperties) {
  CChartKind* chart = Chart();
  struct CCase {
    int32_t given;
    uint8_t byte;
    const char* read;
  };
  const CCase opacity[] = {{50, 128, "50"}, {100, 255, "100"}, {0, 0, "0"}, {-5, 0, "0"}, {150, 255, "100"}};
  for (const CCase& c : opacity) {
    chart->SetPropertyByNumber(kPropOpacity, IntValue(c.given), 0);
    EXPECT_EQ(chart->OwnParams().byOpacity, c.byte) << c.given;
    EXPECT_EQ(ValueText(chart, kPropOpacity), c.read) << c.given;
  }
  chart->SetPropertyByNumber(109, IntValue(7), 0);
  EXPECT_EQ(chart->GetAnimationDuration(), 70);
  chart->SetPropertyByNumber(112, IntValue(3), 0);
  chart->SetPropertyByNumber(110, IntValue(0x123456), 0);
  EXPECT_EQ(ValueText(chart, 112), "3");
  EXPECT_EQ(ValueText(chart, 110), std::to_string(0x123456));
  EXPECT_EQ(ValueText(chart, 111), "255");
}

// Older blocks: no length before 11003; a chart block of 100 bytes keeps the words after
// it but for those older engines had no use of (kept too with the compatibility switch); 25 texts keep 23; the display
// flags, word B and the duration take their older values.
TEST_F(ChartKindTest, OlderBlocksLoadWithTheirOwnDefaults) {
  CChartKind* chart = Chart();
  CSerialStream s(0, 0);
  s.WriteDword(11001);
  s.WriteDword(0);  // the options carry no bit 1: the data flag follows
  // (the word above is the data flag 0 rewritten below)
  s.Seek(-4, 1);
  s.WriteDword(1);
  s.WriteDword(25);
  for (int32_t i = 0; i < 25; ++i) s.WriteTaggedUtf8(i == 0 ? u"Ancien" : i == 24 ? u"Trop" : u"", true);
  CChartAxisParams axis;
  axis.bXGrid = 1;
  s.WriteDword(176);
  s.Write(&axis, 176);
  CChartParams old;
  old.nType = 9;
  old.nSpacing = 33;
  s.WriteDword(100);
  s.Write(&old, 100);
  s.WriteDword(0);  // no series
  const std::vector<uint8_t> block(s.GetData(), s.GetData() + s.GetLength());
  // Words 208 and 212 (shading and bevel) set before the load, through the facade.
  const auto shade = [](CChartKind* shaded) {
    const CIfacePtr<CElementFacade> held(shaded->GetFacade());
    auto* facade = dynamic_cast<CChartFacade*>(held.Get());
    ASSERT_NE(facade, nullptr);
    facade->SetPhong(1);
    facade->SetBevelPercentage(25);
  };
  shade(chart);
  ASSERT_EQ(LoadErrorOf(chart, WithLastBlock(chart, kChartVersion, block)), 0);
  EXPECT_EQ(ValueText(chart, kPropTitle), "Ancien");
  EXPECT_EQ(chart->GetChartType(), 9);
  const CChartParams& p = chart->OwnParams();
  EXPECT_EQ(p.nSpacing, 33);
  EXPECT_EQ(p.nSize, 384u);
  EXPECT_EQ(p.bAntiAliasing, 0);
  EXPECT_EQ(p.bAutoBorderColour, 0);
  EXPECT_EQ(p.nWord196, 0);
  EXPECT_EQ(p.bHorizontalGradient, 0);
  EXPECT_EQ(p.bPhong, 0);
  EXPECT_EQ(p.nBevelPercentage, 0);
  EXPECT_EQ(p.nBubbleScale, 100);  // after the stored bytes: the default
  EXPECT_EQ(chart->OwnAxis().bXGrid, 1);
  EXPECT_EQ(chart->GetFlagsA(), kChartFlagAnimation | kChartFlagCrosshair);
  EXPECT_EQ(chart->GetWordB(), 7u);
  EXPECT_EQ(ValueText(chart, 109), "30");

  // With the manager's compatibility switch on, those words keep their defaults.
  m_page->JoinManager(Manager().GetEngineSide());
  Manager().SetCompatibilityOption(1);
  CChartKind* kept = Chart("GRF_Compatible");
  shade(kept);
  ASSERT_EQ(LoadErrorOf(kept, WithLastBlock(kept, kChartVersion, block)), 0);
  const CChartParams& q = kept->OwnParams();
  EXPECT_EQ(q.nSpacing, 33);
  EXPECT_EQ(q.bPhong, 1);
  EXPECT_EQ(q.nBevelPercentage, 25);
  EXPECT_EQ(q.bAntiAliasing, 1);
  EXPECT_EQ(q.bAutoBorderColour, 1);
  EXPECT_EQ(q.nWord196, 1);
  EXPECT_EQ(q.bHorizontalGradient, 1);
  EXPECT_EQ(q.nBubbleScale, 100);
}

// The engine takes its automatic colours from the chart when the style record's palette
// mode (the facade's style word) is 3, and from itself otherwise; both when the engine
// is made and when the chart is drawn.
TEST_F(ChartKindTest, TheColourSourceGoesToTheEngineInPaletteMode3) {
  CChartKind* chart = Chart();
  const CIfacePtr<CElementFacade> held(chart->GetFacade());
  auto* facade = dynamic_cast<CChartFacade*>(held.Get());
  ASSERT_NE(facade, nullptr);
  auto* source = static_cast<IChartColourProvider*>(chart);
  auto lastProvider = [] {
    const auto calls = testing::StandInHost().CallsNamed("Chart.SetColourProvider");
    return calls.empty() ? intptr_t{-1} : calls.back().anArgs[1];
  };
  facade->SetStyleWord(kChartPaletteOwnColours);
  EXPECT_EQ(chart->GetPaletteMode(), kChartPaletteOwnColours);
  chart->EnsureEngine();
  ASSERT_TRUE(chart->HasEngine());
  EXPECT_EQ(lastProvider(), reinterpret_cast<intptr_t>(source));
  for (int32_t item : {0, 1, 12}) {
    EXPECT_EQ(source->GetAutoColour(item), qz::GetAutoColour(item, kChartPaletteOwnColours, BrowserServicesOf(*chart).GetPaletteColours())) << item;
  }
  facade->SetStyleWord(1);
  chart->DrawChart(nullptr, RECT{0, 0, 10, 10});
  EXPECT_EQ(lastProvider(), 0);
  facade->SetStyleWord(kChartPaletteOwnColours);
  chart->DrawChart(nullptr, RECT{0, 0, 10, 10});
  EXPECT_EQ(lastProvider(), reinterpret_cast<intptr_t>(source));
}

// Bad blocks are refused before anything is sized by them, and leave the chart as it was.
TEST_F(ChartKindTest, BadBlocksAreRefusedAndChangeNothing) {
  CChartKind* chart = Chart();
  chart->SetPropertyByNumber(kPropTitle, TextValue("Garde"), 0);
  auto withData = [](std::function<void(CSerialStream&)> tail) {
    return LevelBlock(kChartVersion, [&](CSerialStream& s) {
      s.WriteDword(1);
      tail(s);
    });
  };
  auto texts = [](CSerialStream& s) {
    s.WriteDword(1);
    s.WriteTaggedUtf8(u"Autre", true);
  };
  struct CCase {
    const char* name;
    std::vector<uint8_t> block;
    int32_t error;
  };
  const CCase cases[] = {
      {"version below", LevelBlock(11000, [](CSerialStream& s) { s.WriteDword(0); }), 310014},
      {"version above", LevelBlock(11100, [](CSerialStream& s) { s.WriteDword(0); }), 310084},
      {"text count", withData([](CSerialStream& s) { s.WriteDword(0x7FFFFFF0); }), 310011},
      {"axis size", withData([&](CSerialStream& s) {
         texts(s);
         s.WriteDword(0x10000000);
       }),
       310011},
      {"series count", withData([&](CSerialStream& s) {
         texts(s);
         s.WriteDword(176);
         s.Write(&chart->OwnAxis(), 176);
         s.WriteDword(384);
         s.Write(&chart->OwnParams(), 384);
         s.WriteDword(0x40000000);
       }),
       310011},
      {"blob size", withData([&](CSerialStream& s) {
         texts(s);
         s.WriteDword(176);
         s.Write(&chart->OwnAxis(), 176);
         s.WriteDword(384);
         s.Write(&chart->OwnParams(), 384);
         s.WriteDword(1);
         s.WriteDword(0x7FFFFFFF);
       }),
       310011},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadErrorOf(chart, WithLastBlock(chart, kChartVersion, c.block)), c.error);
    EXPECT_EQ(ValueText(chart, kPropTitle), "Garde");
    EXPECT_FALSE(chart->IsRestored());
  }
  // Imported bytes are bounded the same way.
  const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0x0F};
  EXPECT_THROW(chart->ImportData(huge, sizeof(huge)), CXError);
}

// The facade's steps and limits, rectangles, masks and indexes out of range.
TEST_F(ChartKindTest, TheFacadeReadsAndWritesTheBlocks) {
  CChartKind* chart = ChartWith({{1}});
  const CIfacePtr<CElementFacade> held(chart->GetFacade());
  auto* facade = dynamic_cast<CChartFacade*>(held.Get());
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(facade->GetXStep(), kChartAutomatic);
  facade->SetXStep(2.5);
  EXPECT_EQ(facade->GetXStep(), 2.5);
  EXPECT_EQ(chart->Axis().bXStepAuto, 0);
  facade->SetXStep(kChartAutomatic);
  EXPECT_EQ(chart->Axis().bXStepAuto, 1);
  EXPECT_EQ(facade->GetYMaximum(), kChartAutomatic);
  facade->SetYMinimum(-4);  // fixes both y limits
  EXPECT_EQ(facade->GetYMinimum(), -4.0);
  EXPECT_EQ(facade->GetYMaximum(), 0.0);
  facade->SetYMaximum(kChartAutomatic);
  EXPECT_EQ(facade->GetYMinimum(), kChartAutomatic);
  // Rectangles: stored under manual positioning, else the engine's.
  facade->SetTitleTop(7);
  EXPECT_EQ(facade->GetTitleTop(), 0);  // the engine's (the stand-in's title is at 0)
  facade->SetManualPositioning(1);
  EXPECT_EQ(facade->GetTitleTop(), 7);
  facade->SetPlotLeft(3);
  EXPECT_EQ(chart->Params().anPlot[0], 3);
  // Out of range indexes are ignored.
  facade->SetColour(8, 0x123456);
  facade->SetColour(-1, 0x123456);
  facade->SetDisplayOption(4, 1);
  EXPECT_EQ(facade->GetColour(8), 0u);
  EXPECT_EQ(facade->GetDisplayOption(-1), 0);
  facade->SetColour(2, 0x654321);
  EXPECT_EQ(facade->GetColour(2), 0x654321u);
  // The value mask drives "show the values"; an empty mask is freed at the next rebuild.
  facade->SetValueMask(u"0.00");
  EXPECT_EQ(facade->GetDisplayOption(kChartShowValues), 1);
  facade->SetValueMask(u"");
  EXPECT_EQ(facade->GetDisplayOption(kChartShowValues), 0);
  chart->EnsureEngine();
  EXPECT_EQ(chart->GetText(kChartTextValueMask), nullptr);
  // Series texts: fewer fields than series give the empty text to the others.
  const std::vector<uint8_t> two = SeriesSections({{1}, {2}, {3}});
  facade->ImportData(two.data(), uint32_t(two.size()));
  facade->SetSeriesTexts(u"Nord\r\nSud");
  EXPECT_EQ(platform::Utf16ToUtf8(facade->GetSeriesTexts()), "Nord\r\nSud\r\n\r\n");
}

// The browser's option text: fields applied when their item is allowed, a missing comma
// stops at once, relief put aside and given back.
TEST_F(ChartKindTest, TheBrowsersOptionsApplyWhereTheirItemIsAllowed) {
  CChartKind* chart = ChartWith({{1, 2}});
  CChartEventHelper helper(*chart, false);
  chart->SetDepth(0);
  EXPECT_TRUE(helper.ApplyChartOptions("1,0,1,1,1,1,1,1,2,1,0,0,1,0,0.1,0.9,0.2,0.8"));
  EXPECT_EQ(chart->GetChartType(), 1);
  EXPECT_EQ(chart->Axis().bYGrid, 0);
  EXPECT_EQ(chart->Axis().bXGrid, 1);
  EXPECT_EQ(chart->Params().bSmoothing, 1);
  EXPECT_EQ(chart->Params().nDepth, kChartDefaultRelief);  // none put aside: 10
  EXPECT_EQ(chart->Params().byOpacity, 127);
  EXPECT_EQ(chart->Params().nLegendPosition, 2);
  EXPECT_EQ(chart->GetFlagsA(), kChartFlagCrosshair);
  EXPECT_EQ(chart->GetWordB(), kChartWordZoomX);
  EXPECT_EQ(chart->GetChartState().m_dZoomXMax, 0.9);
  chart->SetDepth(25);
  EXPECT_TRUE(helper.ApplyChartOptions("1,0,1,1,1,0,1,0,2"));
  EXPECT_EQ(chart->GetDepth(), 0);
  EXPECT_TRUE(helper.ApplyChartOptions("1,0,1,1,1,1,1,0,2"));
  EXPECT_EQ(chart->GetDepth(), 25);
  // Type index 3 is never applied; a type whose family item is off neither.
  EXPECT_TRUE(helper.ApplyChartOptions("3,0,1,1,1,1,1,0,2"));
  EXPECT_EQ(chart->GetChartType(), 1);
  chart->SetStateBits(chart->GetStateBits() & ~(uint64_t(1) << kChartItemBits[kChartItemPie]));
  EXPECT_TRUE(helper.ApplyChartOptions("0,0,1,1,1,1,1,0,2"));
  EXPECT_EQ(chart->GetChartType(), 1);
  // A missing comma answers false at once: the type applied before stays, the fields
  // read after the engine's records were pulled are not written back.
  EXPECT_FALSE(helper.ApplyChartOptions("2,1,0"));
  EXPECT_EQ(chart->GetChartType(), 2);
  EXPECT_FALSE(helper.ApplyChartOptions(""));
  EXPECT_EQ(chart->GetChartState().OptionSummary(),
            R"({"TYP":2,"GDH":0,"GDV":1,"SMO":1,"GRA":1,"RAI":1,"ANT":1,"TRA":0,"LEG":2,"MIR":1,"ANI":0,"INT":0})");
}

// The numbers of the option text (type, legend, crosshair, zoom window) are read whole
// and within their ranges before any option is taken: one that is not refuses event 5
// with 310157, and the chart stays as it was.
TEST_F(ChartKindTest, ALooseNumberInTheOptionsRefusesThemAll) {
  CChartKind* chart = ChartWith({{1, 2}});
  const std::string taken = "1,0,1,1,1,1,1,1,2,1,0,0,1,0,0.1,0.9,0.2,0.8";
  const auto post = [&](const std::string& options) {
    m_web.SetParameter(m_request, "QZ_PARAM_", options.c_str());
    Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
    const int32_t error = PostAsHost(chart, nullptr, kChartEventOptions);
    Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
    return error;
  };
  ASSERT_EQ(post(taken), 0);
  const std::string summary = chart->GetChartState().OptionSummary();
  const auto loose = [](std::vector<std::string> more) {
    more.insert(more.end(), std::begin(kLooseNumbers), std::end(kLooseNumbers));
    return more;
  };
  // Each in place of the type, the legend, the crosshair and a zoom bound (where a real
  // goes, only what is no real), the other fields as the browser writes them.
  const std::vector<std::pair<size_t, std::vector<std::string>>> cases = {
      {0, loose({"", "x", "40"})},
      {8, loose({"5"})},
      {9, loose({"3"})},
      {15, {"1e308", " 1", "+1", "", "x", "0x1", "Infinity", "1e400"}},
  };
  for (const auto& [field, numbers] : cases) {
    for (const std::string& number : numbers) {
      std::vector<std::string> fields;
      for (size_t at = 0; at <= taken.size();) {
        const size_t comma = std::min(taken.find(',', at), taken.size());
        fields.push_back(taken.substr(at, comma - at));
        at = comma + 1;
      }
      fields[field] = number;
      std::string options = fields[0];
      for (size_t i = 1; i < fields.size(); ++i) options += "," + fields[i];
      SCOPED_TRACE(options);
      EXPECT_EQ(post(options), errors::kErrInvalidValue);
      EXPECT_EQ(chart->GetChartState().OptionSummary(), summary);
      EXPECT_EQ(chart->GetChartState().m_dZoomXMax, 0.9);
    }
  }
}

// The item visibility is the chart's format object: the page engine writes its members
// and its mode for the browser, and from mode 2 the browser's options are refused.
TEST_F(ChartKindTest, TheItemVisibilityReachesTheBrowserAndRefusesOptionsFromMode2) {
  CChartKind* chart = ChartWith({{1, 2}});
  CChartEventHelper helper(*chart, false);
  IBrowserServices& services = BrowserServicesOf(*chart);
  auto members = [&] {
    CJsObjectWriter writer;
    EXPECT_TRUE(services.WriteItemVisibilityMembers(*chart, writer));
    return std::string(writer.View());
  };
  chart->SetStateBits(~uint64_t(0));
  chart->Visibility().m_nMode = 1;
  EXPECT_EQ(services.GetItemVisibilityMode(*chart), 1);
  EXPECT_EQ(members().find("bVisible"), std::string::npos) << members();
  EXPECT_NE(members().find(R"("PIE":{"nSeparateurs":1})"), std::string::npos) << members();
  CXError error;
  EXPECT_NE(helper.CheckEvent(kChartEventOptions, 0, &error), kEventRefused);
  chart->SetStateBits(~(uint64_t(1) << kChartItemBits[kChartItemPie]));
  EXPECT_NE(members().find(R"("PIE":{"bVisible":false})"), std::string::npos) << members();
  struct Case {
    int32_t mode;
    uint64_t bits;
    int32_t answer;
  };
  for (const Case& c : {Case{2, ~uint64_t(0), 2}, Case{0, ~uint64_t(1), 2}, Case{3, ~uint64_t(0), 3}, Case{0, ~uint64_t(0), 0}}) {
    chart->Visibility().m_nMode = c.mode;
    chart->SetStateBits(c.bits);  // bit 0: the chart's own
    EXPECT_EQ(services.GetItemVisibilityMode(*chart), c.answer) << c.mode;
    CXError refused;
    EXPECT_EQ(helper.CheckEvent(kChartEventOptions, 0, &refused) == kEventRefused, c.answer >= 2) << c.mode;
    if (c.answer >= 2) {
      EXPECT_EQ(refused.GetId(), 310165);
    }
  }
  // An element that has no item visibility writes nothing and answers 0.
  CJsObjectWriter none;
  EXPECT_FALSE(services.WriteItemVisibilityMembers(*m_page, none));
  EXPECT_EQ(services.GetItemVisibilityMode(*m_page), 0);
}

// The description the browser draws from: valid JSON, the engine's series, no manual
// layout, the zoom window of a new chart.
TEST_F(ChartKindTest, TheClientStateDescribesTheChartAsJson) {
  CChartKind* chart = ChartWith({{1.5, 2}, {3}});
  chart->SetPropertyByNumber(kPropTitle, TextValue("Ventes \"2024\"</script>"), 0);
  CChartClientState& state = chart->GetChartState();
  state.BuildChartJson();
  const std::string settings = "{" + state.Settings() + "}";
  const std::string data = "{" + state.Data() + "}";
  EXPECT_TRUE(IsSingleJsonValue(settings.data(), settings.size())) << settings;
  EXPECT_TRUE(IsSingleJsonValue(data.data(), data.size())) << data;
  EXPECT_NE(settings.find(R"("m_oPositionnementManuel":null)"), std::string::npos);
  EXPECT_NE(settings.find(R"("m_dZoomXMin":0,"m_dZoomXMax":1,"m_dZoomYMin":0,"m_dZoomYMax":1)"), std::string::npos);
  EXPECT_EQ(settings.find("</script>"), std::string::npos);
  EXPECT_NE(data.find(R"("m_sLibelle":"S1")"), std::string::npos);
  EXPECT_NE(data.find(R"("m_tabValeur":[1.5,2])"), std::string::npos);
  EXPECT_NE(data.find(R"("m_tabValeur":[3])"), std::string::npos);
}

}  // namespace chart_kind_test
}  // namespace qz::test
