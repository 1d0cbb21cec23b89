// The image control on the production road: made through the registry on a page
// attached to the stand-in host, saved and loaded back byte for byte; binary image
// data and site files loaded through the stand-in painter (cairo) and drawn into a
// PNG whose pixels are checked; files outside the site's roots never read.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/basic/image/ImageControl.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/painters/tests/PainterTestSupport.h"
#include "controls/basic/image/ImageFacade.h"
#include "controls/basic/image/RowBackground.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/PageEngineInterfaces.h"
#include "engine/PageExports.h"
#include "engine/host/PageEngineProxy.h"
#include "controls/tables/table/TableControl.h"
#include "controls/basic/image/ImageDrawingInterfaces.h"
#include "foundation/core/Holders.h"
#include "engine/browser/HostValueAnswer.h"
#include "engine/browser/tests/BrowserTestSupport.h"
#include "engine/browser/tests/FakeBrowserServices.h"
#include "engine/kinds/ImageKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/kinds/tests/PngTestSupport.h"
#include "engine/page/Page.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/testing/SavedBytes.h"
#include "foundation/testing/TempDirectory.h"
#include "standins/host/HostControlDrawingStub.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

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
  std::vector<uint8_t> bytes = png_support::PngOf(surface);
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

// An image without a background of its own (none given, or transparent) on a page with
// a colour is filled with the page's colour when it is drawn for the page's images.
TEST_F(ImageKindTest, AnImageWithoutABackgroundOfItsOwnIsFilledWithItsPagesColour) {
  CElementRef made(new CPage(nullptr, 0));
  auto& page = static_cast<CPage&>(*made.Get());
  page.AfterCreate();
  page.SetName(u"PAGE_Fond");
  auto* image = AddKind<CImageKind>(&page, kTypeImage, "IMG_Fond");
  ASSERT_NE(image, nullptr);
  image->SetImageKind(kImageKindDrawn);
  image->SetSize(6, 4);
  CTempDirectory directory;
  const std::string path = directory.NativePath("fond.png");
  const auto drawnPixel = [&] {
    image->ReleaseCachedDrawing(1);
    IPaintSurface* drawing = image->GetSourceDrawing();  // never transparent
    EXPECT_NE(drawing, nullptr);
    if (!drawing || !StandInPainter().WritePng(drawing, path)) return 0xFFFFFFFFu;
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    const uint32_t pixel = PixelOf(png, 2, 2);
    cairo_surface_destroy(png);
    return pixel;
  };
  for (const uint32_t own : {0xFBADC0DEu, 0xFF000000u}) {
    SCOPED_TRACE(own);
    image->SetBackColour(own);
    page.SetPropertyByNumber(11, Int(-1), 0);  // a page without a plain colour: white
    EXPECT_EQ(image->FindBackgroundColour(false), kImageWhite);
    EXPECT_EQ(drawnPixel(), 0xFFFFFFu);
    page.SetPropertyByNumber(11, Int(0x00FF00), 0);  // 0xBBGGRR: green
    EXPECT_EQ(image->FindBackgroundColour(false), 0x00FF00u);
    EXPECT_EQ(drawnPixel(), 0x00FF00u);
    // Transparency asked: the owners are not asked.
    EXPECT_EQ(image->FindBackgroundColour(true), kImageTransparent);
  }
  // A colour of its own comes first.
  image->SetBackColour(0x0000FF);
  EXPECT_EQ(drawnPixel(), 0xFF0000u);
  image->ReleaseCachedDrawing(1);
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
  image->SetImageOption(kImageOptionDirectory, false);  // the list from lines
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
  ControlServices().framework.hostFlag4.store(true);
  image->SetPropertyByNumber(1, Text(u"autre.png"), 0);
  ControlServices().framework.hostFlag4.store(false);
  EXPECT_EQ(told(), 2);
  Manager().GetRequestHolder()->SetCurrentRequest(nullptr);
}

// The runtime's side of a descriptor: an exchange object that records what it is
// asked and hands out its image, and a provider of images.
class CRecordingExchange final : public IImageExchange, public IImageProvider {
 public:
  ~CRecordingExchange() {
    if (m_pImage) m_pImage->Release();
  }
  void Reserved0() override {}
  void Release() override {}
  IPaintImage* LoadDescribedImage(CImageDescriptor& descriptor, int32_t& width, int32_t& height) override {
    m_log.push_back("Load " + platform::Utf16ToUtf8(descriptor.GetPath()));
    return Hand(width, height);
  }
  void PrepareDisplay(const std::u16string& fourth, const std::u16string& fifth, int32_t first, int32_t second,
                      const CValue& value) override {
    m_log.push_back("Prepare " + platform::Utf16ToUtf8(fourth) + " " + platform::Utf16ToUtf8(fifth) + " " +
                    std::to_string(first) + "," + std::to_string(second) + " " + TextOf(value));
  }
  void TakeFile(const std::u16string& second, const std::u16string& third, const std::u16string& path,
                int32_t value) override {
    m_log.push_back("File " + Names(second, third) + " " + platform::Utf16ToUtf8(path) + " " + std::to_string(value));
  }
  void TakePicture(const std::u16string& second, const std::u16string& third, IPaintImage* picture) override {
    int32_t width = 0;
    int32_t height = 0;
    if (picture) picture->GetSize(&width, &height);
    m_log.push_back("Picture " + Names(second, third) + " " + std::to_string(width) + "x" + std::to_string(height));
  }
  void TakeNoPicture(const std::u16string& second, const std::u16string& third) override {
    m_log.push_back("NoPicture " + Names(second, third));
  }
  IPaintImage* GetProvidedImage() override {
    m_log.push_back("Provide");
    int32_t width = 0;
    int32_t height = 0;
    return m_bProvides ? Hand(width, height) : nullptr;
  }
  IPaintImage* DrawProvidedImage(int32_t width, int32_t height) override {
    m_log.push_back("Draw " + std::to_string(width) + "x" + std::to_string(height));
    return Hand(width, height);
  }

  IPaintImage* m_pImage = nullptr;  // what it hands out (a reference each time)
  bool m_bProvides = false;
  std::vector<std::string> m_log;

 private:
  static std::string Names(const std::u16string& a, const std::u16string& b) {
    return platform::Utf16ToUtf8(a) + "/" + platform::Utf16ToUtf8(b);
  }
  IPaintImage* Hand(int32_t& width, int32_t& height) {
    if (!m_pImage) return nullptr;
    m_pImage->AddRef();
    m_pImage->GetSize(&width, &height);
    return m_pImage;
  }
};

// An image object of the stand-in painter decoded from a PNG.
IPaintImage* DecodedImage(int width, int height) {
  IPaintImage* image = CreatePaintImage(nullptr, 0);
  EXPECT_NE(image, nullptr);
  const std::vector<uint8_t> png = TwoColourPng(width, height);
  EXPECT_TRUE(image && image->ReadFromMemory(png.data(), static_cast<uint32_t>(png.size())));
  return image;
}

CValue DescriptorValue(CImageDescriptor* descriptor) {
  CValue value;
  RequireRefOk(value.SetObject(descriptor));
  descriptor->Release();
  return value;
}

// A type-30 value with an exchange object loads the image the exchange object gives;
// a control shown by a browser-side display kind has it prepare the display too. One
// without exchange object or owner asks its provider, which draws one at the control's
// size when it has none.
TEST_F(ImageKindTest, DescriptorsLoadThroughTheirExchangeObjectOrProvider) {
  CEnginePage page(u"PAGE_Echange");
  auto* image = AddKind<CImageKind>(&page, kTypeImage, "IMG_E");
  image->SetImageKind(kImageKindDrawn);
  image->SetSize(20, 10);
  CRecordingExchange exchange;
  exchange.m_pImage = DecodedImage(6, 3);

  struct Case {
    const char* what;
    int32_t display;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"drawn on the server", 1, {"Load photo.png"}},
      {"shown by the browser", 11, {"Load photo.png", "Prepare quatre cinq 5,6 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exchange.m_log.clear();
    image->SetPropertyByNumber(73, Int(c.display), 0);
    auto* descriptor = new CImageDescriptor();
    descriptor->SetPath(u"photo.png");
    descriptor->SetExchange(&exchange);
    descriptor->SetFourthName(u"quatre");
    descriptor->SetFifthName(u"cinq");
    descriptor->SetSizePair(5, 6);
    image->SetPropertyByNumber(1, DescriptorValue(descriptor), 0);
    EXPECT_EQ(exchange.m_log, c.log);
    EXPECT_EQ(image->GetImageObject(), exchange.m_pImage);
    EXPECT_EQ(image->GetDisplayRect(), (CImageRect{0, 0, 6, 3}));
    EXPECT_TRUE(image->GetImagePath().empty());
  }

  image->SetPropertyByNumber(73, Int(1), 0);
  for (const bool provides : {true, false}) {
    SCOPED_TRACE(provides ? "the provider's image" : "drawn by the provider");
    exchange.m_log.clear();
    exchange.m_bProvides = provides;
    auto* descriptor = new CImageDescriptor();
    descriptor->SetImageProvider(&exchange);
    image->SetPropertyByNumber(1, DescriptorValue(descriptor), 0);
    const std::vector<std::string> expected =
        provides ? std::vector<std::string>{"Provide"} : std::vector<std::string>{"Provide", "Draw 20x10"};
    EXPECT_EQ(exchange.m_log, expected);
    EXPECT_EQ(image->GetImageWidthPixels(), 6);
  }
}

// The loader of the descriptor a control answers for property 1 hands the exchange
// object its cached drawing, else its file, else its image, else tells it there is
// no picture.
TEST_F(ImageKindTest, TheControlsDescriptorHandsItsPictureToTheExchangeObject) {
  CTempDirectory directory;
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(directory.Native()) / "site" / "images");
  const std::vector<uint8_t> png = TwoColourPng(6, 2);
  FILE* f = std::fopen((fs::path(directory.Native()) / "site" / "images" / "in.png").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(png.data(), 1, png.size(), f);
  std::fclose(f);
  CEnginePage page(u"PAGE_Chargeur");
  page.m_sSiteDirectory = directory.Path("site");
  auto* image = AddKind<CImageKind>(&page, kTypeImage, "IMG_C");
  image->SetImageKind(kImageKindDrawn);
  image->SetSize(20, 10);
  CRecordingExchange exchange;
  auto load = [&] {
    exchange.m_log.clear();
    CValue value;
    image->GetPropertyByNumber(1, value);
    CCountedHostObject* object = nullptr;
    EXPECT_EQ(value.GetFileRef(object), kValueDone);
    auto* descriptor = dynamic_cast<CImageDescriptor*>(object);
    EXPECT_NE(descriptor, nullptr);
    if (!descriptor) return std::string();
    EXPECT_EQ(descriptor->GetOwner(), image);
    descriptor->SetExchange(&exchange);
    descriptor->SetSecondName(u"deux");
    descriptor->SetThirdName(u"trois");
    descriptor->RunLoadHook();
    return exchange.m_log.empty() ? std::string() : exchange.m_log.back();
  };
  EXPECT_EQ(load(), "NoPicture deux/trois");
  image->SetPropertyByNumber(1, Text(u"images/in.png"), 0);
  ASSERT_EQ(image->GetImageWidthPixels(), 6);
  EXPECT_EQ(load(), "File deux/trois " + platform::Utf16ToUtf8(directory.Path("site")) + "\\images/in.png 20");
  image->SetPropertyByNumber(1, BinaryOf(TwoColourPng(8, 4)), 0);
  EXPECT_EQ(load(), "Picture deux/trois 8x4");
  ASSERT_NE(image->GetDrawing(0), nullptr);
  EXPECT_EQ(load(), "Picture deux/trois 20x10");
}

// The repeating control's half of a row background (the table and the looper give it):
// the colour of its current row.
class CRowsWithColour final : public CBrowserTestControl, public IRowBackground {
 public:
  CRowsWithColour(CElement* owner, const char16_t* name) : CBrowserTestControl(owner, name, 3) {}
  bool GetCurrentRowBackColour(uint32_t& colour) override {
    colour = m_nRowColour;
    return m_bHasColour;
  }
  uint32_t m_nRowColour = 0;
  bool m_bHasColour = false;
};

// An image in a repeated row takes, before its own and its owners' colours, the CSS
// colour of the control that gives the row's colour, then the row's own colour.
TEST_F(ImageKindTest, AnImageInARowTakesTheRowsBackground) {
  CEnginePage page(u"PAGE_Table");
  auto* rows = new CRowsWithColour(&page, u"TABLE");
  page.AddChild(rows, true);
  rows->Release();
  int site = 0;
  rows->m_pSite = TestSite(&site);
  auto* image = AddKind<CImageKind>(rows, kTypeImage, "IMG_Ligne");
  image->SetBackColour(0xFF000000u);  // transparent: the search goes on
  CEnginePage sourceOwner(u"PAGE_Colonnes");
  auto* source = AddKind<CImageKind>(&sourceOwner, kTypeImage, "IMG_Couleur");
  source->SetImageKind(kImageKindStored);
  CFakeBrowserServices services;
  page.m_pServices = &services;  // the page's manager answers through the fake
  services.siteControl = rows;

  struct Case {
    const char* what;
    const char16_t* sourceValue;  // null: no control gives the row's colour
    bool rowHasColour;
    uint32_t rowColour;
    bool transparent;
    uint32_t expected;
  };
  const Case cases[] = {
      {"the colour control's CSS colour", u"#102030", true, 0x445566, false, 0x302010},
      {"a value that is no colour", u"pas une couleur", true, 0x445566, false, 0x445566},
      {"the row's colour", nullptr, true, 0x445566, true, 0x445566},
      {"a row without a plain colour", nullptr, true, 0xFF000000u, false, kImageWhite},
      {"a row without colour, transparent asked", nullptr, false, 0, true, kImageTransparent},
      {"no colour anywhere", nullptr, false, 0, false, kImageWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services.siteTarget = c.sourceValue ? source : nullptr;
    if (c.sourceValue) source->SetPropertyByNumber(1, Text(c.sourceValue), 0);
    rows->m_bHasColour = c.rowHasColour;
    rows->m_nRowColour = c.rowColour;
    EXPECT_EQ(image->FindBackgroundColour(c.transparent), c.expected);
  }
  ASSERT_FALSE(services.resolved.empty());
  EXPECT_EQ(services.resolved.back().nKind, 11);
  EXPECT_EQ(services.resolved.back().pControl, image);
}

class CRecordingHelper final : public IImageSourceHelper {
 public:
  void AddRef() override { ++m_nReferences; }
  void Release() override { --m_nReferences; }
  void SetContext(uint32_t codePage, int32_t inheritedMode) override {
    ++m_nCalls;
    m_nCodePage = codePage;
    m_nMode = inheritedMode;
  }
  int32_t m_nReferences = 0;
  int32_t m_nCalls = 0;
  uint32_t m_nCodePage = 0;
  int32_t m_nMode = 0;
};

// The stand-in of the host's drawing services reaches the control through its drawing
// interface and its image-source interface and writes their drawings: the drawing
// made on demand, the image source's never transparent drawing, and with flag bit 3
// the image source's drawing only once it exists.
TEST_F(ImageKindTest, TheHostsDrawingServicesReachTheControlThroughItsTwoInterfaces) {
  static const auto* services = new standin::HostControlDrawingClient(QZ_LIB_DIR);
  ASSERT_TRUE(services->IsLoaded());
  const size_t liveAtStart = StandInPainter().LiveObjects();
  {
    CElement* made = nullptr;
    ASSERT_EQ(CreateControl(kTypeImage, nullptr, false, made), 1);
    CElementRef hold(made);
    auto* image = dynamic_cast<CImageKind*>(made);
    image->SetImageKind(kImageKindDrawn);
    image->SetSize(20, 10);
    image->SetBackColour(0x00FF00);
    image->SetPropertyByNumber(1, BinaryOf(TwoColourPng(8, 4)), 0);
    EXPECT_EQ(image->QueryDrawingInterface(0), nullptr);
    IControlDrawing* drawing = image->QueryDrawingInterface(kDrawingInterfaceKind);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetWidth(), 20);

    CTempDirectory directory;
    auto pixels = [&](const std::string& name, int x, int y) {
      cairo_surface_t* png = cairo_image_surface_create_from_png(directory.NativePath(name).c_str());
      EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
      std::string seen = std::to_string(cairo_image_surface_get_width(png)) + "x" +
                         std::to_string(cairo_image_surface_get_height(png)) + " ";
      char colour[16];
      std::snprintf(colour, sizeof colour, "%06X", PixelOf(png, x, y));
      cairo_surface_destroy(png);
      return seen + colour;
    };
    EXPECT_FALSE(services->WriteDrawing(drawing, kDrawingCachedSource, directory.NativePath("none.png")));
    ASSERT_TRUE(services->WriteDrawing(drawing, 0, directory.NativePath("drawing.png")));
    EXPECT_EQ(pixels("drawing.png", 1, 1), "20x10 FF0000");
    EXPECT_EQ(pixels("drawing.png", 15, 5), "20x10 00FF00");
    ASSERT_TRUE(services->WriteSource(drawing, directory.NativePath("source.png")));
    EXPECT_EQ(pixels("source.png", 6, 2), "20x10 0000FF");
    ASSERT_TRUE(services->WriteDrawing(drawing, kDrawingCachedSource, directory.NativePath("cached.png")));
    EXPECT_EQ(pixels("cached.png", 6, 2), "20x10 0000FF");
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(services->NewImageSize(drawing, kDrawingTransparentKind, width, height));
    EXPECT_EQ(width * 100 + height, 2010);

    // The helper hears of the code page only after the drawings were released through
    // the image source.
    CRecordingHelper helper;
    IImageSource* source = drawing->GetImageSource();
    EXPECT_EQ(source->GetKind(), kImageSourceKind);
    EXPECT_EQ(std::u16string(source->GetName()), std::u16string(image->GetName() ? image->GetName() : u""));
    source->AttachHelper(&helper);
    source->Notify();
    EXPECT_EQ(helper.m_nCalls, 0);
    source->ReleaseDrawings();
    EXPECT_EQ(image->GetCachedDrawing(0), nullptr);
    EXPECT_EQ(image->GetCachedDrawing(1), nullptr);
    source->Notify();
    source->Notify();
    EXPECT_EQ(helper.m_nCalls, 1);
    EXPECT_EQ(helper.m_nCodePage, 1252u);
    source->AttachHelper(nullptr);
    EXPECT_EQ(helper.m_nReferences, 0);
    source->Release();
    drawing->Release();
  }
  EXPECT_EQ(StandInPainter().LiveObjects(), liveAtStart);
}

// The image facade's further control operations reach the control, and its second
// interface the button level's action part.
TEST_F(ImageKindTest, TheFacadesFurtherOperationsAndActionPart) {
  CEnginePage page(u"PAGE_Facade");
  auto* image = AddKind<CImageKind>(&page, kTypeImage, "IMG_F");
  CIfacePtr<CElementFacade> holder(image->GetFacade());
  auto* facade = dynamic_cast<CImageFacade*>(holder.Get());
  ASSERT_NE(facade, nullptr);

  facade->SetPosition(7, 9);
  facade->SetSize(40, 30);
  EXPECT_EQ(std::vector<int32_t>({facade->GetX(), facade->GetY(), facade->GetWidth(), facade->GetHeight()}),
            std::vector<int32_t>({7, 9, 40, 30}));
  facade->SetBorderWord(5, 3, 99);
  facade->SetBorderWord(1, 2, 99);
  EXPECT_EQ(image->GetBorders().nTop, 3);
  EXPECT_EQ(image->GetBorders().nLeft, 2);
  EXPECT_EQ(facade->GetInnerWidth(), image->GetInnerWidth());
  facade->SetStyleWord(12);
  EXPECT_EQ(facade->GetStyleWord(), 12);
  facade->SetNumberListText(u"3,5");
  EXPECT_EQ(std::u16string(facade->GetNumberListText()), u"3,5");
  facade->SetSecondNumberList(u"4,6");
  EXPECT_EQ(std::u16string(facade->GetSecondNumberList()), u",4,6");
  EXPECT_EQ(facade->GetConstant32() * 100 + facade->GetConstant44(), 3244);
  EXPECT_EQ(std::u16string(facade->GetBindingName()), u"");
  facade->SetBindingName(u"FICHIER.RUBRIQUE");
  EXPECT_EQ(std::u16string(facade->GetBindingName()), u"FICHIER.RUBRIQUE");
  facade->SetBindingFlag(6, 1);
  EXPECT_EQ(facade->TestBindingFlag(6), 1);
  EXPECT_EQ(facade->TestBindingFlag(40), 0);  // outside the word
  CIfacePtr<CElementFacade> self(facade->GetControlFacade());
  EXPECT_EQ(&self->GetElement(), image);
  // The image operations still answer after the further ones.
  facade->SetImageKind(kImageKindDrawnToo);
  EXPECT_EQ(image->GetImageKind(), kImageKindDrawnToo);

  // A saved control loads back into another through the buffer operations.
  CByteBuffer saved;
  facade->SaveToBuffer(&saved);
  auto* copy = AddKind<CImageKind>(&page, kTypeImage, "IMG_G");
  CIfacePtr<CElementFacade> copyHolder(copy->GetFacade());
  CXError error;
  dynamic_cast<CImageFacade*>(copyHolder.Get())->LoadFromBuffer(&saved, &error);
  EXPECT_TRUE(error.IsCleared());
  EXPECT_EQ(copy->GetImageKind(), kImageKindDrawnToo);
  EXPECT_EQ(copy->GetWidth(), 40);

  CActionPartAccess& action = facade->GetActionAccess();
  EXPECT_EQ(&action.GetElement(), image);
  action.SetActionKind(2);
  action.SetActionFirstWord(17);
  action.SetActionSecondText(u"cible");
  int32_t flag = -1;
  int32_t word = -1;
  EXPECT_EQ(std::u16string(action.QueryActionText(&flag, &word)), u"cible");
  EXPECT_EQ(flag * 100 + word, 117);
  EXPECT_EQ(image->Action().m_nKind, 2);
}

// The manager renders an image control's picture: drawn through the painter at the
// control's size and encoded as a PNG; with the reuse flag, the image's own bytes.
TEST_F(ImageKindTest, TheManagerRendersTheControlsPicture) {
  CEnginePage page(u"PAGE_Rendu");
  auto* image = AddKind<CImageKind>(&page, kTypeImage, "IMG_Rendu");
  image->SetImageKind(kImageKindDrawn);
  image->SetSize(20, 10);
  image->SetBackColour(0x00FF00);
  const std::vector<uint8_t> png = TwoColourPng(8, 4);
  image->SetPropertyByNumber(1, BinaryOf(png), 0);
  CIfacePtr<CElementFacade> facade(image->GetFacade());
  IPageEngineMain* main = Manager().GetMainInterface();

  auto bytesOf = [](const CValue& value) {
    CRefBuffer buffer;
    EXPECT_EQ(CValue(value).GetBinary(buffer), kValueDone);
    return std::vector<uint8_t>(buffer.GetBytes(), buffer.GetBytes() + buffer.GetLength());
  };
  int source = 0;
  CValue out;
  int32_t kind = -1;
  CXError error;
  ASSERT_EQ(main->RenderControlImage(facade.Get(), &source, 0, out, kind, &error), 1);
  EXPECT_EQ(kind, 1);
  const std::vector<uint8_t> drawn = bytesOf(out);
  struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t at;
  } reader{&drawn, 0};
  cairo_surface_t* picture = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->bytes->data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(picture), 20);
  EXPECT_EQ(cairo_image_surface_get_height(picture), 10);
  EXPECT_EQ(PixelOf(picture, 1, 1), 0xFF0000u);
  EXPECT_EQ(PixelOf(picture, 6, 2), 0x0000FFu);
  EXPECT_EQ(PixelOf(picture, 15, 8), 0x00FF00u);
  cairo_surface_destroy(picture);

  CValue reused;
  ASSERT_EQ(main->RenderControlImage(facade.Get(), &source, 1, reused, kind, &error), 1);
  EXPECT_EQ(bytesOf(reused), png);
  EXPECT_TRUE(error.IsCleared());
}

// The manager's element image, asked through the control proxy the module exports: the
// picture of an image family control made anew at its size, with the element's facade
// and the facade of the control that drew it (a table column's cell control), one
// reference each. The flag says a thumbnail's original was asked for; a (the drawing
// request's flags) or c (the surface kind 32) ask for a transparent picture; an element
// with no image family control behind it has no image.
TEST_F(ImageKindTest, TheManagerPreparesTheImageOfAnImageFamilyControl) {
  CEnginePage page(u"PAGE_Image");
  auto* image = AddKind<CImageKind>(&page, kTypeImage, "IMG_Image");
  image->SetImageKind(kImageKindDrawn);
  image->SetSize(20, 10);
  auto* thumbnail = AddKind<CControl>(&page, kTypeThumbnail, "THUMB_Image");
  thumbnail->AsImage()->SetImageKind(kImageKindDrawn);
  thumbnail->SetSize(12, 8);
  thumbnail->SetPropertyByNumber(1, BinaryOf(TwoColourPng(8, 4)), 0);
  auto* edit = AddKind<CControl>(&page, kTypeEdit, "SAI_Image");
  auto* table = AddKind<CTableControl>(&page, kTypeTable, "TABLE_Images");
  ASSERT_GE(table->AddColumn(u"COL_Photo", kTypeImage, -1, false), 0);
  ASSERT_GE(table->AddColumn(u"COL_Nom", kTypeEdit, -1, false), 0);
  CTableColumn* photos = table->GetTableColumn(0);
  CTableColumn* names = table->GetTableColumn(1);
  CElement* cell = photos->GetCellControl();
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->AsImage(), nullptr);
  cell->AsImage()->SetImageKind(kImageKindDrawn);
  cell->AsVisual()->SetSize(16, 6);

  const std::unique_ptr<CPageEngineProxy, void (*)(CPageEngineProxy*)> proxy(
      static_cast<CPageEngineProxy*>(pQueryProxy(19)), [](CPageEngineProxy* made) { made->DestroyProxy(); });
  ASSERT_NE(proxy, nullptr);
  IPageEngineMain* main = proxy->GetManager();
  ASSERT_NE(main, nullptr);
  CTempDirectory directory;
  const struct {
    CElement* element;
    intptr_t a, b;
    int32_t flag;
    intptr_t c;
    int32_t answer, outFlag;
    CElement* drawer;  // the control whose facade comes second
    int32_t width, height;
    bool transparent;  // the picture's corner shows through
  } cases[] = {
      {image, 0, 0, 0, 0, 1, 0, image, 20, 10, false},
      {image, kDrawingAlwaysTransparent, 0, 0, 0, 1, 0, image, 20, 10, true},
      {image, 0, 0, 0, kDrawingTransparentKind, 1, 0, image, 20, 10, true},
      {image, 0, 1, 0, 0, 1, 0, image, 20, 10, false},
      {thumbnail, 0, 1, 0, 0, 1, 1, thumbnail, 8, 4, false},  // the original's size
      {thumbnail, 0, 0, 0, 0, 1, 0, thumbnail, 12, 8, false},
      {photos, 0, 0, 0, 0, 1, 0, cell, 16, 6, false},
      {photos, 0, 0, 1, 0, 1, 0, cell, 16, 6, false},  // asked as a tree-view table's column
      {photos, kDrawingAlwaysTransparent, 0, 1, 0, 1, 0, cell, 16, 6, true},
      {names, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, false},
      {edit, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.element->GetAlias() ? c.element->GetAlias() : "?") + " a=" + std::to_string(c.a) +
                 " b=" + std::to_string(c.b) + " flag=" + std::to_string(c.flag) + " c=" + std::to_string(c.c));
    CIfacePtr<CElementFacade> facade(c.element->GetFacade());
    int32_t flag = -1;
    CElementFacade* out = nullptr;
    CElementFacade* second = nullptr;
    EXPECT_EQ(main->GetElementImage(facade.Get(), c.a, c.b, c.flag, c.c, flag, out, second), c.answer);
    EXPECT_EQ(flag, c.outFlag);
    if (!c.answer) {
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(second, nullptr);
      continue;
    }
    ASSERT_EQ(out, facade.Get());
    out->Release();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(&second->GetElement(), c.drawer);
    second->Release();
    IPaintSurface* picture = c.drawer->AsImage()->GetCachedDrawing(0);
    ASSERT_NE(picture, nullptr);
    int32_t width = 0, height = 0;
    picture->GetSurfaceSize(&width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    const std::string path = directory.NativePath("element.png");
    ASSERT_TRUE(StandInPainter().WritePng(picture, path));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    uint32_t corner = 0;
    std::memcpy(
        &corner,
        cairo_image_surface_get_data(png) + (height - 1) * cairo_image_surface_get_stride(png) + (width - 1) * 4, 4);
    EXPECT_EQ(corner >> 24 == 0, c.transparent) << std::hex << corner;
    cairo_surface_destroy(png);
  }
  int32_t flag = -1;
  CIfacePtr<CElementFacade> held(image->GetFacade());
  CElementFacade* out = held.Get();
  CElementFacade* second = held.Get();
  EXPECT_EQ(main->GetElementImage(nullptr, 0, 0, 0, 0, flag, out, second), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(second, nullptr);
  proxy->ReleaseManager();
}

}  // namespace image_kind
}  // namespace qz::test
