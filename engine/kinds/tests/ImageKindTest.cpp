// The image control on the production road: made through the registry on a page
// attached to the stand-in host, saved and loaded back byte for byte; binary image
// data and site files loaded through the stand-in painter (cairo) and drawn into a
// PNG whose pixels are checked; files outside the site's roots never read.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/basic/image/ImageControl.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/painters/tests/PainterTestSupport.h"
#include "engine/kinds/ImageKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/testing/TempDirectory.h"

namespace qz::test {
namespace image_kind {

CValue Int(int32_t n) {
  CValue value;
  (void)value.SetInt(n);
  return value;
}
CValue Text(const std::u16string& text) {
  CValue value;
  RequireRefOk(value.SetText(text.c_str()));
  return value;
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A PNG of width × height: its left half red, its right half blue.
std::vector<uint8_t> TwoColourPng(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, width / 2, height);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, width / 2, 0, width - width / 2, height);
  cairo_fill(cr);
  cairo_destroy(cr);
  std::vector<uint8_t> bytes;
  cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

CValue BinaryOf(const std::vector<uint8_t>& bytes) {
  CRefBuffer buffer;
  EXPECT_EQ(buffer.AssignBinary(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
  CValue value;
  RequireRefOk(value.SetBinary(buffer));
  return value;
}

// The pixel at (x, y) of a PNG file as 0xRRGGBB.
uint32_t PixelOf(cairo_surface_t* png, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(png);
  const int stride = cairo_image_surface_get_stride(png);
  uint32_t argb = 0;
  std::memcpy(&argb, data + y * stride + x * 4, 4);
  return argb & 0xFFFFFF;
}

class ImageKindTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_TRUE(StandInPainter().IsLoaded());
    StandInPainter().Reset();
  }
  void TearDown() override {
    ReleaseSharedSurface();
    EngineFixture::TearDown();
  }
};

TEST_F(ImageKindTest, AnImageOnAPageIsSavedAndLoadedBackByteForByte) {
  CPage* loaded = LoadedBackPage(u"PAGE_Image", [](CPage* page) {
    auto* image = AddKind<CImageKind>(page, kTypeImage, "IMG_Photo");
    image->SetImageKind(kImageKindDrawnToo);
    image->SetImagePart({3, 4, 50, 60});
    image->SetPropertyByNumber(73, Int('H'), 0);
    image->SetPropertyByNumber(114, Int(3), 0);
    image->SetTemporisation(1500);
    image->SetImageOption(kImageOptionList, true);
  });
  auto* image = dynamic_cast<CImageKind*>(loaded->FindChild(nullptr, "IMG_Photo"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetImageKind(), kImageKindDrawnToo);
  EXPECT_EQ(image->GetImagePart(), (CImagePart{3, 4, 50, 60}));
  EXPECT_EQ(image->ImageStyle().GetDisplayKind(), 6u);
  EXPECT_EQ(image->ImageStyle().GetMode(), 3);
  EXPECT_EQ(image->GetTemporisation(), 1500);
  EXPECT_EQ(image->GetImageOptions(), kImageDefaultOptions | kImageOptionList);
  loaded->Release();
}

TEST_F(ImageKindTest, BinaryImageDataIsDrawnThroughThePainter) {
  CElement* made = nullptr;
  ASSERT_EQ(CreateControl(kTypeImage, nullptr, false, made), 1);
  CElementRef hold(made);
  auto* image = dynamic_cast<CImageKind*>(made);
  ASSERT_NE(image, nullptr);
  image->SetImageKind(kImageKindDrawn);
  image->SetSize(20, 10);
  image->SetBackColour(0x00FF00);  // 0xBBGGRR: green
  image->SetPropertyByNumber(1, BinaryOf(TwoColourPng(8, 4)), 0);
  ASSERT_NE(image->GetImageObject(), nullptr);
  EXPECT_EQ(image->GetImageWidthPixels(), 8);
  EXPECT_EQ(image->GetImageHeightPixels(), 4);
  EXPECT_EQ(image->GetDisplayRect(), (CImageRect{0, 0, 8, 4}));

  IPaintSurface* drawing = image->GetDrawing(0);
  ASSERT_NE(drawing, nullptr);
  CTempDirectory directory;
  const std::string path = directory.NativePath("image.png");
  ASSERT_TRUE(StandInPainter().WritePng(drawing, path));
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 20);
  EXPECT_EQ(cairo_image_surface_get_height(png), 10);
  EXPECT_EQ(PixelOf(png, 0, 0), 0xFF0000u);   // the image's red half
  EXPECT_EQ(PixelOf(png, 6, 3), 0x0000FFu);   // its blue half
  EXPECT_EQ(PixelOf(png, 12, 2), 0x00FF00u);  // the background beside it
  EXPECT_EQ(PixelOf(png, 3, 8), 0x00FF00u);   // and below it
  cairo_surface_destroy(png);

  // A larger control keeps the old drawing, copied one to one.
  image->SetSize(30, 10);
  image->OnInnerSizeChanged(20, 10, 30, 10, 0);
  IPaintSurface* grown = image->GetDrawing(0);
  ASSERT_NE(grown, nullptr);
  const std::string grownPath = directory.NativePath("grown.png");
  ASSERT_TRUE(StandInPainter().WritePng(grown, grownPath));
  png = cairo_image_surface_create_from_png(grownPath.c_str());
  EXPECT_EQ(cairo_image_surface_get_width(png), 30);
  EXPECT_EQ(PixelOf(png, 0, 0), 0xFF0000u);
  cairo_surface_destroy(png);
}

TEST_F(ImageKindTest, WithoutAColourUpTheOwnersTheBackgroundIsWhiteOrTransparent) {
  CElement* made = nullptr;
  ASSERT_EQ(CreateControl(kTypeImage, nullptr, false, made), 1);
  CElementRef hold(made);
  auto* image = dynamic_cast<CImageKind*>(made);
  image->SetBackColour(0xFBADC0DE);
  EXPECT_EQ(image->FindBackgroundColour(false), kImageWhite);
  EXPECT_EQ(image->FindBackgroundColour(true), kImageTransparent);
  image->SetBackColour(0x123456);
  EXPECT_EQ(image->FindBackgroundColour(true), 0x123456u);
}

TEST_F(ImageKindTest, FilesAreReadOnlyUnderTheSiteRoots) {
  CTempDirectory directory;
  namespace fs = std::filesystem;
  const fs::path root(directory.Native());
  fs::create_directories(root / "site" / "images");
  fs::create_directories(root / "outside");
  const std::vector<uint8_t> png = TwoColourPng(6, 2);
  for (const fs::path& file : {root / "site" / "images" / "in.png", root / "outside" / "out.png"}) {
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
  }
  fs::create_symlink(root / "outside" / "out.png", root / "site" / "images" / "link.png");

  CEnginePage page(u"PAGE_Site");
  page.m_sSiteDirectory = directory.Path("site");
  const std::u16string outside = directory.Path("outside/out.png");
  const struct {
    std::u16string path;
    bool loads;
  } cases[] = {
      {u"images/in.png", true},
      {u"images\\in.png", true},
      {directory.Path("site/images/in.png"), true},
      {u"images/../../outside/out.png", false},
      {u"../outside/out.png", false},
      {outside, false},
      {directory.Path("site/../outside/out.png"), false},
      {u"images/link.png", false},
      {u"images/missing.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.path));
    auto* image = new CImageKind(&page);
    image->SetImageKind(kImageKindDrawn);
    image->SetPropertyByNumber(1, Text(c.path), 0);
    EXPECT_EQ(image->GetImageObject() != nullptr, c.loads);
    EXPECT_EQ(image->GetImageWidthPixels(), c.loads ? 6 : 0);
    image->Release();
  }
}

}  // namespace image_kind
}  // namespace qz::test
