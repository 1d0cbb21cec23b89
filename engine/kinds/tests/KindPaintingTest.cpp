// The painters drawing the rating, the range slider and the bar code on the stand-in
// painter service (cairo), each made by the kind itself from its catalogue row and fed
// by the kind's own data; the pixels are read back from the drawn surface.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/rich/slider/SliderFacade.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/painters/RatingPainter.h"
#include "drawing/painters/tests/SymbolScanner.h"
#include "drawing/palette/tests/PaletteTestSupport.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/BarCodeKind.h"
#include "engine/kinds/RatingKind.h"
#include "engine/kinds/SliderKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/Holders.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/testing/TempDirectory.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace kind_painting_test {

constexpr uint32_t kRed = 0x0000FF;  // colours as the service takes them: 0x00BBGGRR
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGrey = 0x808080;
// The same colours as the pixels read back (0xAARRGGBB).
constexpr uint32_t kRedPixel = 0xFFFF0000;
constexpr uint32_t kGreenPixel = 0xFF00FF00;
constexpr uint32_t kBluePixel = 0xFF0000FF;
constexpr uint32_t kGreyPixel = 0xFF808080;
constexpr uint32_t kBlackPixel = 0xFF000000;
constexpr uint32_t kWhitePixel = 0xFFFFFFFF;
constexpr uint32_t kNothing = 0;

// A surface of the service with its context, and its pixels once drawn.
class CCanvas {
 public:
  CCanvas(int32_t width, int32_t height) : m_surface(CreatePaintSurface(CPaintSize{width, height}, 0, 0)) {
    m_context.SetSurface(m_surface);
  }
  ~CCanvas() {
    if (m_png) cairo_surface_destroy(m_png);
    if (m_surface) m_surface->Release();
  }
  CCanvas(const CCanvas&) = delete;
  CCanvas& operator=(const CCanvas&) = delete;
  CDrawContext& Context() { return m_context; }
  IPaintSurface* Surface() const { return m_surface; }
  // The picture after the drawing, read back from its PNG file.
  cairo_surface_t* Png() {
    if (!m_png) {
      const std::string path = m_directory.NativePath("canvas.png");
      EXPECT_TRUE(StandInPainter().WritePng(m_surface, path));
      m_png = cairo_image_surface_create_from_png(path.c_str());
    }
    return m_png;
  }
  // The pixel (0xAARRGGBB) after the drawing.
  uint32_t Pixel(int x, int y) {
    uint32_t pixel = 0;
    std::memcpy(&pixel, cairo_image_surface_get_data(Png()) + y * cairo_image_surface_get_stride(Png()) + x * 4, 4);
    return pixel;
  }

 private:
  IPaintSurface* m_surface;
  CDrawContext m_context;
  CTempDirectory m_directory;
  cairo_surface_t* m_png = nullptr;
};

// An image of strips of colours side by side, each `cell` wide.
IPaintImage* StripImage(std::initializer_list<uint32_t> colours, int32_t cell, int32_t height) {
  IPaintSurface* surface = CreatePaintSurface(CPaintSize{cell * int32_t(colours.size()), height}, 0, 0);
  int32_t x = 0;
  for (uint32_t colour : colours) {
    CBrushSpec brush(colour);
    surface->FillRect(&brush, 0, x, 0, cell, height);
    x += cell;
  }
  IPaintImage* image = CreatePaintImage(surface, 0);
  surface->Release();
  return image;
}

class KindPaintingTest : public AjaxFixture {
 protected:
  void SetUp() override {
    AjaxFixture::SetUp();
    ASSERT_TRUE(StandInPainter().IsLoaded());
    ASSERT_TRUE(StandInDrawing().IsLoaded());
    StandInDrawing().Reset();
  }
  void TearDown() override {
    ReleaseSharedSurface();
    AjaxFixture::TearDown();
    StandInDrawing().Reset();
  }
};

TEST_F(KindPaintingTest, TheRatingDrawsItsFullStarsThenItsEmptyOnes) {
  auto* rating = AddKind<CRatingKind>(m_page, kTypeRating, "RAT_Note");
  ASSERT_NE(rating, nullptr);
  rating->SetSize(100, 20);
  rating->SetPropertyByNumber(1, IntValue(3), 0);  // five stars, whole stars: 3 full
  rating->CreatePainterAndHelper(kHelperKindPainter, 0);
  auto* painter = dynamic_cast<CRatingPainter*>(rating->GetPainter());
  ASSERT_NE(painter, nullptr);
  // The four states of the built-in star: full, empty, and two the test does not use.
  IPaintImage* star = StripImage({kRed, kGrey, kBlue, kGreen}, 20, 20);
  painter->SetStarImage(star, 80, 20);
  star->Release();
  CCanvas canvas(100, 20);
  painter->Paint(canvas.Context());
  for (int x : {2, 30, 50, 59}) EXPECT_EQ(canvas.Pixel(x, 10), kRedPixel) << x;
  for (int x : {61, 80, 99}) EXPECT_EQ(canvas.Pixel(x, 10), kGreyPixel) << x;
}

TEST_F(KindPaintingTest, TheRangeSliderDrawsItsTrackBandAndCursorsWhereItsValuesAre) {
  auto* range = AddKind<CRangeSliderKind>(m_page, kTypeRangeSlider, "POTI_Prix");
  ASSERT_NE(range, nullptr);
  range->SetSize(200, 20);
  range->SetPropertyByNumber(1, IntValue(20), 0);
  range->SetPropertyByNumber(90, IntValue(60), 0);
  range->m_eSelection = kSliderSelectBetween;
  range->CreatePainterAndHelper(kHelperKindPainter, 0);
  IPaintImage* track = StripImage({kGrey}, 4, 4);
  IPaintImage* band = StripImage({kBlue}, 4, 4);
  IPaintImage* first = StripImage({kRed}, 6, 20);
  IPaintImage* second = StripImage({kGreen}, 6, 20);
  {
    CIfacePtr<CElementFacade> facade(range->GetFacade());
    auto* slider = dynamic_cast<CSliderFacade*>(facade.Get());
    ASSERT_NE(slider, nullptr);
    slider->SetPainterImages(track, band, first, second);
  }
  for (IPaintImage* image : {track, band, first, second}) image->Release();
  CCanvas canvas(200, 20);
  range->GetPainter()->Paint(canvas.Context());
  CSliderBoxes boxes;
  range->GetSliderBoxes(boxes);
  const int32_t middle = (boxes.rcTrack.top + boxes.rcTrack.bottom) / 2;
  const int32_t firstX = (boxes.rcFirstCursor.left + boxes.rcFirstCursor.right) / 2;
  const int32_t secondX = (boxes.rcSecondCursor.left + boxes.rcSecondCursor.right) / 2;
  // The cursors centred on 20 % and 60 % of the track, the band between them.
  EXPECT_NEAR(firstX, boxes.rcTrack.left + (boxes.rcTrack.right - boxes.rcTrack.left) * 20 / 100, 4);
  EXPECT_NEAR(secondX, boxes.rcTrack.left + (boxes.rcTrack.right - boxes.rcTrack.left) * 60 / 100, 4);
  EXPECT_EQ(canvas.Pixel(firstX, 1), kRedPixel);
  EXPECT_EQ(canvas.Pixel(secondX, 1), kGreenPixel);
  EXPECT_EQ(canvas.Pixel((firstX + secondX) / 2, middle), kBluePixel);
  EXPECT_EQ(canvas.Pixel(boxes.rcTrack.left + 2, middle), kGreyPixel);
  EXPECT_EQ(canvas.Pixel(boxes.rcTrack.right - 3, middle), kGreyPixel);
  EXPECT_EQ(canvas.Pixel((firstX + secondX) / 2, 1), kNothing);
}

TEST_F(KindPaintingTest, TheBarCodeIsDrawnByTheServiceInTheControlsBox) {
  auto* code = AddKind<CBarCodeKind>(m_page, kTypeBarCode, "BCOD_Article");
  ASSERT_NE(code, nullptr);
  code->SetSize(240, 60);  // room for the symbol at its natural size
  code->SetPropertyByNumber(16, TextValue("9780201379624"), 0);  // the painter draws the pending value
  code->CreatePainterAndHelper(kHelperKindPainter, 0);
  ASSERT_NE(code->GetPainter(), nullptr);
  CCanvas canvas(260, 80);
  canvas.Context().SetOffset(6, 4);
  code->GetPainter()->Paint(canvas.Context());
  EXPECT_EQ(ScanSymbols(canvas.Png()), std::vector<std::string>{"EAN-13:9780201379624"});
  EXPECT_EQ(canvas.Pixel(6, 4), kWhitePixel);  // the background's corner
  for (auto [x, y] : {std::pair{5, 4}, std::pair{6, 3}, std::pair{246, 63}, std::pair{245, 64}}) {
    EXPECT_EQ(canvas.Pixel(x, y), kNothing) << x << "," << y;  // outside the moved box
  }
  const std::vector<std::string> log = StandInDrawing().BarCodeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "Draw surface 0"), log.end());
}


// The star image a rating names is read from its page's site, and only from there.
class RatingStarImageTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_TRUE(StandInPainter().IsLoaded());
    namespace fs = std::filesystem;
    const fs::path root(m_directory.Native());
    fs::create_directories(root / "site");
    fs::create_directories(root / "outside");
    // Full, empty and two unused states, 20 pixels each.
    WriteStrip(root / "site" / "stars.png", {kRed, kGrey, kBlue, kGreen});
    WriteStrip(root / "outside" / "stars.png", {kBlue, kBlue, kBlue, kBlue});
    fs::create_symlink(root / "outside" / "stars.png", root / "site" / "link.png");
    std::FILE* broken = std::fopen((root / "site" / "broken.png").c_str(), "wb");
    ASSERT_NE(broken, nullptr);
    std::fputs("not a picture", broken);
    std::fclose(broken);
    m_page.m_sSiteDirectory = m_directory.Path("site");
    m_page.m_nFlagsWord = 1;  // the page takes its controls' reports as warnings
    m_page.GetContextHolder()->Attach(Host(), &m_page);
  }
  void TearDown() override {
    m_page.GetContextHolder()->Detach(false, false);
    ReleaseSharedSurface();
    EngineFixture::TearDown();
  }
  // A PNG file of 20-pixel strips of colours (0x00BBGGRR) side by side.
  static void WriteStrip(const std::filesystem::path& file, std::initializer_list<uint32_t> colours) {
    cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20 * int(colours.size()), 20);
    cairo_t* cr = cairo_create(strip);
    int x = 0;
    for (uint32_t colour : colours) {
      cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour >> 16) / 255.0);
      cairo_rectangle(cr, x, 0, 20, 20);
      cairo_fill(cr);
      x += 20;
    }
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(strip, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(strip);
  }
  CTempDirectory m_directory;
  CEnginePage m_page{u"PAGE_Stars"};
};

TEST_F(RatingStarImageTest, TheStarImageComesFromThePagesSiteOnly) {
  struct Case {
    std::u16string name;
    uint32_t fullStar;     // the pixel of a full star
    int32_t warning;       // 0: none
  };
  const std::u16string outside = m_directory.Path("outside") + u"/stars.png";
  for (const Case& c : {Case{u"stars.png", kRedPixel, 0},
                        Case{u"link.png", kNothing, errors::kWarnImageMissing},  // a link leading out
                        Case{u"../outside/stars.png", kNothing, errors::kWarnImageMissing},
                        Case{outside, kNothing, errors::kWarnImageMissing},
                        Case{u"missing.png", kNothing, errors::kWarnImageMissing},
                        Case{u"broken.png", kNothing, errors::kWarnImageNotLoaded}}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.name));
    CRefPtr<CRatingKind> rating(new CRatingKind(&m_page));
    rating->SetSize(100, 20);
    CValue name;
    RequireRefOk(name.SetText(c.name.c_str()));
    rating->SetPropertyByNumber(34, name, 0);
    rating->SetPropertyByNumber(82, IntValue(4), 0);
    rating->SetPropertyByNumber(1, IntValue(3), 0);
    rating->CreatePainterAndHelper(kHelperKindPainter, 0);
    ASSERT_NE(rating->GetPainter(), nullptr);
    testing::StandInHost().Reset();
    CCanvas canvas(100, 20);
    rating->GetPainter()->Paint(canvas.Context());
    EXPECT_EQ(canvas.Pixel(10, 10), c.fullStar);
    EXPECT_EQ(canvas.Pixel(70, 10), c.warning ? kNothing : kGreyPixel);
    const auto warnings = Calls("Exec.ReportWarning");
    EXPECT_EQ(warnings.size(), c.warning ? 1u : 0u);
    if (c.warning && !warnings.empty()) {
      EXPECT_EQ(warnings[0].anArgs[0], c.warning);
    }
  }
}

}  // namespace kind_painting_test
}  // namespace qz::test
