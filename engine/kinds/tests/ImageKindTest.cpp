// The image control on the production road: made through the registry on a page
// attached to the stand-in host, saved and loaded back byte for byte; binary image
// data and site files loaded through the stand-in painter (cairo) and drawn into a
// PNG whose pixels are checked; files outside the site's roots never read.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/basic/image/ImageControl.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/painters/tests/PainterTestSupport.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/kinds/ImageKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/testing/SavedBytes.h"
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

// The client state of a slideshow: its period, then its images as the browser asks
// for them (under the page's image folder), whether it runs and the image shown.
TEST_F(ImageKindTest, TheSlideshowsClientState) {
  CEnginePage page(u"PAGE_Diapo");
  page.m_sWebFolder = u"res";
  auto* image = AddKind<CImageKind>(&page, kTypeImage, "IMG_Diapo");
  image->SetImageOption(kImageOptionList, true);
  image->SetPropertyByNumber(73, Int('N'), 0);  // display kind 1: the browser shows the list
  image->SetTemporisation(2500);
  image->SetPropertyByNumber(1, Text(u"C:\\site\\res\\a.png\r\n../b.png\r\nres/c.png\r\nC:\\site\\res\\d\"<.png"), 0);
  ASSERT_EQ(image->GetImageCount(), 4);
  image->PrepareOutput(0);  // option bit 1: the slideshow starts running
  image->SetCurrentImageIndex(2);

  class CQuery final : public IValueQuery {
   public:
    explicit CQuery(int32_t kind) : m_kind(kind) {}
    int32_t GetKind() override { return m_kind; }
    const char16_t* GetArgument() override { return nullptr; }

   private:
    int32_t m_kind;
  };
  auto members = [&](int32_t kind) {
    CQuery query(kind);
    CHostValueAnswer answer;
    EXPECT_EQ(AnswerValueQuery(image->GetClientState(), query, answer), 1);
    return TextOf(answer.oValue);
  };
  EXPECT_EQ(members(kQueryStaticMembers), "{\"m_nTemporisation\":2500}");
  EXPECT_EQ(members(kQueryStateMembers),
            "{\"m_tabImages\":[{\"m_sSrc\":\"res/a.png\"},{\"m_sSrc\":\"b.png\"},{\"m_sSrc\":\"res/c.png\"},"
            "{\"m_sSrc\":\"res/d\\\"\\u003C.png\"}],\"m_bActif\":true,\"m_nImage\":2}");
  // Stopped, or a value the server draws: not running.
  image->SetAnimationActive(false);
  EXPECT_NE(members(kQueryStateMembers).find("\"m_bActif\":false"), std::string::npos);

  // Without a folder the paths go as they are; an empty list is an empty array.
  EXPECT_EQ(CImageClientState::SourceOf(u"../b.png", u""), u"../b.png");
  CEnginePage bare(u"PAGE_Nue");
  auto* plain = AddKind<CImageKind>(&bare, kTypeImage, "IMG_Simple");
  CQuery state(kQueryStateMembers);
  CHostValueAnswer answer;
  EXPECT_EQ(AnswerValueQuery(plain->GetClientState(), state, answer), 1);
  EXPECT_EQ(TextOf(answer.oValue), "{\"m_tabImages\":[],\"m_bActif\":false,\"m_nImage\":0}");
}

// A refresh of a kind drawn on the server (2 and 3) needs the painter service; the
// other kinds refresh without it.
TEST_F(ImageKindTest, RefreshOfDrawnKindsNeedsThePainter) {
  CEnginePage page(u"PAGE_Rafraichir");
  auto* image = AddKind<CImageKind>(&page, kTypeImage, "IMG_R");
  StandInPainter().SetAvailable(false);
  for (const int32_t kind : {0, 1, 2, 3, 4, 5}) {
    image->SetImageKind(kind);
    const bool drawn = kind == kImageKindDrawn || kind == kImageKindDrawnToo;
    EXPECT_EQ(ErrorOf([&] { image->Refresh(0, 0); }), drawn ? errors::kErrCannotDraw : 0) << kind;
  }
  StandInPainter().SetAvailable(true);
  image->SetImageKind(kImageKindDrawn);
  EXPECT_EQ(ErrorOf([&] { image->Refresh(0, 0); }), 0);
}

// Setting the value tells the current request about the control (its facade), and so
// does handing out its drawing; with host flag 4 the request hears nothing.
TEST_F(ImageKindTest, TheRequestIsToldAboutTheImage) {
  CEnginePage page(u"PAGE_Requete");
  auto* image = AddKind<CImageKind>(&page, kTypeImage, "IMG_Q");
  image->SetImageKind(kImageKindDrawn);
  image->SetSize(4, 4);
  Manager().GetRequestHolder()->SetCurrentRequest(static_cast<IWebRequest*>(m_request));
  auto told = [&] {
    const std::vector<std::string> log = m_web.Log(m_request);
    return std::count(log.begin(), log.end(), "SetChangedElement object");
  };
  image->SetPropertyByNumber(1, BinaryOf(TwoColourPng(4, 4)), 0);
  EXPECT_EQ(told(), 1);
  ASSERT_NE(image->GetDrawing(0), nullptr);
  EXPECT_EQ(told(), 2);
  SetHostFlag4(true);
  image->SetPropertyByNumber(1, Text(u"autre.png"), 0);
  SetHostFlag4(false);
  EXPECT_EQ(told(), 2);
  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
}

}  // namespace image_kind
}  // namespace qz::test
