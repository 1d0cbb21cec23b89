#include "drawing/painters/DrawContext.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "drawing/fonts/FontDescriptor.h"
#include "drawing/painters/tests/PainterTestSupport.h"
#include "drawing/styles/TextStyle.h"
#include "foundation/testing/TempDirectory.h"

namespace qz {
namespace {

using Lines = std::vector<std::string>;
using DrawContextTest = test::PainterFixture;

TEST_F(DrawContextTest, SurfaceIsMadeOnceAndClipsArePaired) {
  {
    CDrawContext context;
    context.SetDeviceContext(reinterpret_cast<void*>(0x100));
    context.SetOffset(10, 20);
    context.SetMode(3);
    IPaintSurface* surface = context.GetSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(context.GetSurface(), surface);
    // The clip is shifted by the offset and logged as position and size: left 1 + 10 = 11, top 2 +
    // 20 = 22, width 5 - 1 = 4, height 7 - 2 = 5.
    const int32_t pushed = context.PushClip(RECT{1, 2, 5, 7});
    EXPECT_EQ(pushed, 1);
    // The value from PushClip decides what PopClip does: 1 restores the saved state and gives
    // null, 0 restores nothing and gives the surface. That is why the log holds a single
    // RestoreState for two calls.
    EXPECT_EQ(context.PopClip(pushed), nullptr);
    EXPECT_EQ(context.PopClip(0), surface);
    context.PushState();
    context.PopState();
  }
  const Lines expected = {"CreateSurfaceFromDc dc 3", "ReleaseService", "SaveState", "ClipRect 11,22,4,5 2",
                          "RestoreState",             "PushState",      "PopState",  "ReleaseSurface"};
  EXPECT_EQ(Log(), expected);
}

TEST_F(DrawContextTest, SecondDeviceContextAndExplicitSurface) {
  int dc = 0, other = 0;
  {
    CDrawContext pair;
    pair.SetDeviceContext(&dc, &other);
    EXPECT_NE(pair.GetSurface(), nullptr);
    CDrawContext same;
    // The same handle given twice counts as one device context, so the log shows the plain
    // creation call and not the pair one.
    same.SetDeviceContext(&dc, &dc);
    EXPECT_NE(same.GetSurface(), nullptr);
  }
  const Lines expected = {"CreateSurfaceFromDcPair dc dc 0", "CreateSurfaceFromDc dc 0", "ReleaseSurface",
                          "ReleaseSurface"};
  EXPECT_EQ(Drawing(), expected);

  // Starts an empty log, so the second half is compared without the lines of the first.
  test::StandInPainter().Reset();
  IPaintSurface* mine = CreatePaintSurface(CPaintSize{2, 2}, 0, 0);
  ASSERT_NE(mine, nullptr);
  {
    CDrawContext context;
    context.SetSurface(mine);
    EXPECT_EQ(context.GetSurface(), mine);
    // The log has one ReleaseSurface, and it comes from the test's own Release() below. Neither
    // Restore() nor the context's destructor may release a surface set from outside.
    context.Restore();  // not the context's to release
  }
  mine->Release();
  EXPECT_EQ(Drawing(), (Lines{"CreateSurface 2x2 0 0", "ReleaseSurface"}));
}

TEST_F(DrawContextTest, WithoutServiceNothingIsDrawn) {
  test::StandInPainter().SetAvailable(false);
  CDrawContext context;
  EXPECT_EQ(context.GetSurface(), nullptr);
  // Without a surface PushClip returns 0, and handing that 0 back to PopClip must be harmless, so
  // callers can pair the two without asking whether painting is possible.
  EXPECT_EQ(context.PushClip(RECT{0, 0, 1, 1}), 0);
  EXPECT_EQ(context.PopClip(0), nullptr);
  context.PushState();
  context.PopState();
  EXPECT_EQ(CreatePaintSurface(CPaintSize{1, 1}, 0, 0), nullptr);
  EXPECT_EQ(CreatePaintImage(nullptr, 0), nullptr);
  EXPECT_TRUE(Log().empty());

  // TearDown puts the saved pointer back, so the change does not outlive the test.
  Module().pHostMainObject = nullptr;  // no host main object at all
  EXPECT_EQ(GetPaintService(), nullptr);
}

TEST_F(DrawContextTest, RestorePutsBackTheOriginAndReleasesTheSurface) {
  CDrawContext context;
  context.SetWindowOrigin(5, 6);
  context.SetWindowOrigin(7, 8);
  ASSERT_NE(context.GetSurface(), nullptr);
  // Two origins were set, yet Restore() goes back to 0,0, the one before the first call, and not
  // to 5,6. A second SetWindowOrigin must therefore not overwrite the remembered origin.
  context.Restore();
  EXPECT_EQ(context.GetWindowOrigin().x, 0);
  EXPECT_EQ(context.GetWindowOrigin().y, 0);
  EXPECT_EQ(Drawing(), (Lines{"CreateSurfaceFromDc null 0", "ReleaseSurface"}));
  RECT rect{1, 2, 3, 4};
  context.SetOffset(-1, 10);
  context.OffsetRect(rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 12);
  EXPECT_EQ(rect.right, 2);
  EXPECT_EQ(rect.bottom, 14);
}

TEST_F(DrawContextTest, ImagesAndTheSharedSurface) {
  IPaintImage* image = CreatePaintImage(nullptr, 4);
  ASSERT_NE(image, nullptr);
  image->Release();
  IPaintSurface* shared = nullptr;
  {
    CSharedSurface held;
    shared = held.Get();
    ASSERT_NE(shared, nullptr);
    CSharedSurface again;  // the holder's own thread may hold it again
    EXPECT_EQ(again.Get(), shared);
  }
  // Both holders are gone by now and the surface is still the same one: letting go of it does not
  // destroy it. Only ReleaseSharedSurface() does, which is why the log shows one creation and one
  // release.
  EXPECT_EQ(CSharedSurface().Get(), shared);
  ReleaseSharedSurface();
  EXPECT_EQ(Drawing(), (Lines{"CreateImage null 4", "ReleaseImage", "CreateSurface 1x1 0 0", "ReleaseSurface"}));
}

// Request threads measure texts on the one shared surface at the same time: each
// measure holds it, so no call on it ever overlaps another (the stand-in counts
// overlaps; under the sanitizers a shared drawing context would also show as a fault).
TEST_F(DrawContextTest, TwoThreadsMeasureOnTheSharedSurfaceInTurn) {
  std::atomic<int> measured{0};
  auto measure = [&] {
    CTextStyle style;
    for (int i = 0; i < 400; ++i) {
      if (style.MeasureText(nullptr, u"Shared surface", CTextExtent{}, 0).width > 0) ++measured;
    }
  };
  std::thread first(measure);
  std::thread second(measure);
  first.join();
  second.join();
  // 2 threads x 400 rounds = 800, so each single measure gave a width above zero.
  EXPECT_EQ(measured.load(), 800);
  EXPECT_EQ(test::StandInPainter().Overlaps(), 0u);
}

// Draws a small picture through the stand-in painter, writes it as a PNG file and reads
// it back.
TEST_F(DrawContextTest, DrawingIsWrittenAsPng) {
  IPaintSurface* surface = CreatePaintSurface(CPaintSize{40, 20}, 0, 0);
  ASSERT_NE(surface, nullptr);
  {
    CDrawContext context;
    context.SetSurface(surface);
    // The offset moves the clip but not what is drawn directly on the surface: the clip at 0,0 is
    // logged at 2,0, while the fills and lines keep their coordinates.
    context.SetOffset(2, 0);
    const CBrushSpec white(0xFFFFFF);
    const CBrushSpec red(0x0000FF);  // 0x00BBGGRR
    const CPenSpec blue(0xFF0000, 1);
    surface->FillRect(&white, 0, 0, 0, 40, 20);
    const int32_t pushed = context.PushClip(RECT{0, 0, 10, 10});
    surface->FillRect(&red, 0, 0, 0, 30, 30);  // clipped to 2,0 .. 12,10
    context.PopClip(pushed);
    const POINT line[3] = {{20, 15}, {38, 15}, {38, 2}};
    surface->Polyline(&blue, line, 3);
    const POINT triangle[3] = {{20, 2}, {30, 2}, {25, 8}};
    const CPenSpec none(0xFF000000, 1);
    surface->Polygon(&red, &none, triangle, 3);

    CFontDescriptor font;
    LOGFONTW lf{};
    SetFaceName(lf, u"Arial");
    // At 96 dots an inch 7pt is 7 x 96 / 72 = 9.33 pixels, which matches the height -9 in the log.
    // The font object set to 12 before it is a second one, used to read the face name and metrics
    // and released before the text is drawn.
    font.SetLogFont(lf, u"7pt", nullptr);
    IPaintFontObject* fontObject = font.CreateFontObject(surface);
    ASSERT_NE(fontObject, nullptr);
    CTextDrawOptions options;
    options.nHorizontalMode = CTextDrawOptions::kAlignCentre;
    const RECT box{0, 10, 20, 20};
    surface->DrawText(fontObject, &options, u"Ab", &box);
    fontObject->Release();
  }
  test::CTempDirectory directory;
  const std::string path = directory.NativePath("drawing.png");
  // The file must be written while the surface is still held, since the pixels are taken from it.
  ASSERT_TRUE(test::StandInPainter().WritePng(surface, path));
  surface->Release();

  const Lines expected = {
      "CreateSurface 40x20 0 0",
      "FillRect brush(6,0xFFFFFF,255) 0 0,0,40,20",
      "SaveState",
      "ClipRect 2,0,10,10 2",
      "FillRect brush(6,0x0000FF,255) 0 0,0,30,30",
      "RestoreState",
      "Polyline pen(0,1,0xFF0000) 3: 20,15 38,15 38,2",
      "Polygon brush(6,0x0000FF,255) pen(6,1,0xFF000000) 3: 20,2 30,2 25,8",
      "CreateFontObject",
      "CreateFontObject",
      "FontSetLogFont Arial 12",
      "FontGetFaceName Arial",
      "FontGetTextMetrics 0x20",
      "ReleaseFont",
      "FontSetLogFont Arial -9",
      "DrawText font(Arial,-9,0) options(1,1,0,0x000000) \"Ab\" 0,10,20,20",
      "ReleaseFont",
      "ReleaseSurface",
  };
  EXPECT_EQ(Drawing(), expected);

  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 40);
  EXPECT_EQ(cairo_image_surface_get_height(png), 20);
  const unsigned char* data = cairo_image_surface_get_data(png);
  // Rows are found by cairo's stride, which may be larger than width x 4.
  const int stride = cairo_image_surface_get_stride(png);
  // Native-endian ARGB words.
  auto pixel = [&](int x, int y) { return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4); };
  EXPECT_EQ(pixel(1, 1), 0xFFFFFFFFu);   // white, left of the clip
  EXPECT_EQ(pixel(5, 5), 0xFFFF0000u);   // red inside the clip
  EXPECT_EQ(pixel(15, 5), 0xFFFFFFFFu);  // clipped away
  EXPECT_EQ(pixel(30, 15), 0xFF0000FFu); // the blue line
  EXPECT_EQ(pixel(25, 4), 0xFFFF0000u);  // inside the triangle
  cairo_surface_destroy(png);
}

}  // namespace
}  // namespace qz
