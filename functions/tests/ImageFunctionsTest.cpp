// Functions 60 and 64 as a host meets them: the module attached with the stand-in
// host, the functions called through their entry stubs the way the virtual machine
// calls them, with the module's own page component; image controls made through the
// registry, their pictures drawn by the stand-in painter (cairo) and read back as
// pixels, and files written by the stand-in image service.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/basic/image/ImageControl.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/painters/tests/PainterTestSupport.h"
#include "engine/host/PageComponent.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/testing/TempDirectory.h"
#include "foundation/values/Value.h"
#include "functions/FunctionTable.h"
#include "functions/ImageFunctions.h"
#include "functions/tests/FunctionCallSupport.h"
#include "standins/host/HostVmCallStub.h"

namespace qz::test {
namespace image_functions {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// Cairo may hand over the PNG in several pieces, so each call appends to the vector behind the
// closure and never replaces what is there. Any status other than success would make cairo stop
// writing.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A PNG of 8 × 4 pixels: left half `left`, right half `right` (0xRRGGBB).
CValue Png(uint32_t left, uint32_t right) {
  // A new ARGB32 surface starts fully transparent. The two 4 × 4 rectangles below cover columns 0
  // to 3 and 4 to 7, so no transparent pixel is left to blend with a background.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 4);
  cairo_t* cr = cairo_create(surface);
  for (const auto& [x, colour] : {std::pair{0, left}, {4, right}}) {
    cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0);
    cairo_rectangle(cr, x, 0, 4, 4);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  std::vector<uint8_t> bytes;
  cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes);
  cairo_surface_destroy(surface);
  CRefBuffer buffer;
  EXPECT_EQ(buffer.AssignBinary(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
  CValue value;
  RequireRefOk(value.SetBinary(buffer));
  return value;
}

// The pixels of a surface as 0xRRGGBB, row by row.
std::vector<uint32_t> Pixels(IPaintSurface* surface, int32_t& width) {
  // The surface is read by a detour: the painter writes it as a PNG into a temporary directory,
  // and cairo loads that file again. The directory has to live until the load is done.
  CTempDirectory directory;
  const std::string path = directory.NativePath("surface.png");
  EXPECT_TRUE(StandInPainter().WritePng(surface, path));
  // A failed load gives an error surface of width and height 0, not null. The result is then an
  // empty vector, and the at() in PixelAt throws.
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  width = cairo_image_surface_get_width(png);
  const int32_t height = cairo_image_surface_get_height(png);
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < height; ++y) {
    // The stride counts bytes and may exceed 4 × width, so the row offset is added to the byte
    // pointer before the cast to 32-bit pixels.
    const auto* row =
        reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png));
    // Each pixel is one native 32-bit word with the top byte outside the colour. The mask drops
    // that byte, so the rest compares directly with 0xRRGGBB constants.
    for (int32_t x = 0; x < width; ++x) pixels.push_back(row[x] & 0xFFFFFF);
  }
  cairo_surface_destroy(png);
  return pixels;
}

uint32_t PixelAt(IPaintSurface* surface, int32_t x, int32_t y) {
  int32_t width = 0;
  const std::vector<uint32_t> pixels = Pixels(surface, width);
  // Row-major index: in a picture 8 wide, (6, 1) is element 1 × 8 + 6 = 14. Only an index past the
  // last pixel throws, so x must stay below the width or a pixel of a later row is read.
  return pixels.at(size_t(y) * size_t(width) + size_t(x));
}

TEST(ImageFunctionRules, RasterModesFileTypesAndExtensions) {
  // The last three rows hold the fallback: a number that is no known mode, negative ones included,
  // gives the plain source copy. A raster operation code passed as the mode is not taken over as
  // such; it is expected to land there too.
  const struct {
    int32_t mode;
    uint32_t operation;
  } modes[] = {{0, 0x42},
               {1, 0x550009},
               {4, 0x330008},
               {9, 0x8800C6},
               {10, kRasterSourceCopy},
               {11, 0x440328},
               {12, 0x660046},
               {13, 0xEE0086},
               {14, 0xFF0062},
               {99, kRasterSourceCopy},
               {-5, kRasterSourceCopy},
               {int32_t(kRasterSourceCopy), kRasterSourceCopy}};
  for (const auto& c : modes) EXPECT_EQ(RasterOperationOfMode(c.mode), c.operation) << c.mode;

  // Letter case does not matter and "JPGX" still counts as type 2, while the shorter "JP" does
  // not. Everything unrecognised, "png" and the empty text included, gives type 1.
  const struct {
    const char16_t* format;
    int32_t type;
  } formats[] = {{u"BMP", 1}, {u"jpg", 2}, {u"JPGX", 2}, {u"Gif", 3}, {u"png", 1}, {u"JP", 1}, {u"", 1}};
  for (const auto& c : formats) EXPECT_EQ(ImageFileTypeOfFormat(c.format), c.type);

  // An extension already in the name wins over the type, as with "shot.png" and type 1. A dot in a
  // directory part is no extension, with either separator, and a type without an extension, such
  // as 7, leaves the name as it is.
  const struct {
    const char16_t* name;
    int32_t type;
    const char16_t* out;
  } names[] = {
      {u"pic", 1, u"pic.bmp"},       {u"pic", 2, u"pic.jpg"},           {u"pic", 101, u"pic.jpg"},
      {u"pic", 3, u"pic.gif"},       {u"pic", 100, u"pic.gif"},         {u"pic", 8, u"pic.png"},
      {u"shot.png", 1, u"shot.png"}, {u"d.x\\pic", 3, u"d.x\\pic.gif"}, {u"d.x/pic", 2, u"d.x/pic.jpg"},
      {u"pic", 7, u"pic"},
  };
  for (const auto& c : names) EXPECT_EQ(FileNameWithExtension(c.name, c.type), c.out);
}

class ImageFunctionsTest : public FunctionCallFixture<EngineFixture> {
 protected:
  void SetUp() override {
    FunctionCallFixture::SetUp();
    ASSERT_TRUE(StandInPainter().IsLoaded());
  }
  // The controls go first, while the host and engine set up by the base fixture still exist; the
  // shared surface follows, and the base fixture is torn down last.
  void TearDown() override {
    for (CElement* element : m_made) element->Release();
    m_made.clear();
    ReleaseSharedSurface();
    FunctionCallFixture::TearDown();
  }
  // A drawn image control of 8 × 4 on a white background showing the picture.
  CImageControl* Image(const CValue& picture) {
    CElement* made = nullptr;
    EXPECT_EQ(CreateControl(kTypeImage, nullptr, false, made), 1);
    // The reference obtained from CreateControl is kept here and given back in TearDown, so tests
    // use the returned pointer without releasing it.
    m_made.push_back(made);
    auto* image = dynamic_cast<CImageControl*>(made);
    image->SetName(u"IMG_Picture");
    image->SetImageKind(kImageKindDrawn);
    image->SetSize(8, 4);
    image->SetBackColour(0xFFFFFF);
    // With an empty value the property is not set, and the control shows only its white
    // background. Tests use that as a blank destination.
    if (!picture.IsEmpty()) image->SetPropertyByNumber(1, picture, 0);
    return image;
  }
  CElement* Button() {
    CElement* made = nullptr;
    EXPECT_EQ(CreateControl(kTypeButton, nullptr, false, made), 1);
    made->SetName(u"BTN_Ok");
    m_made.push_back(made);
    return made;
  }

  std::vector<CElement*> m_made;
};

// The destination is white in every case, so some modes look alike here: 9, 10 and 99 all show the
// source, and 4 and 12 both show its complement (0xFF0000 becomes 0x00FFFF).
// RasterModesFileTypesAndExtensions tells their operations apart.
TEST_F(ImageFunctionsTest, CopyingAControlPictureCombinesItsPixelsByTheRasterMode) {
  const struct {
    int32_t mode;
    uint32_t left;  // the destination's pixel (1, 1) after the copy
    uint32_t right;
  } cases[] = {
      {10, kRed, kBlue},       {99, kRed, kBlue},        {9, kRed, kBlue},  // white AND the source
      {1, 0x000000, 0x000000}, {0, 0x000000, 0x000000},  {14, 0xFFFFFF, 0xFFFFFF},
      {4, 0x00FFFF, 0xFFFF00}, {12, 0x00FFFF, 0xFFFF00}, {13, 0xFFFFFF, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Both controls are made anew for each mode, because a copy changes the destination and the
    // next mode must combine with white again.
    CImageControl* source = Image(Png(kRed, kBlue));
    CImageControl* destination = Image(CValue());  // white
    // The stub receives the address of each argument's storage. The variables are therefore of
    // type CElement*; the address of a CImageControl* would have another type and skip the
    // conversion to the base class.
    CElement* from = source;
    CElement* to = destination;
    int32_t mode = c.mode;
    const HostStubVmAnswer answer = Call(60, 2, {&from, &to, &mode});
    EXPECT_EQ(answer.nInteger, 1);
    IPaintSurface* shown = destination->GetDrawing(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(PixelAt(shown, 1, 1), c.left);
    // Columns 1 and 6 lie well inside the two halves, away from the colour edge between columns 3
    // and 4.
    EXPECT_EQ(PixelAt(shown, 6, 1), c.right);
  }
}

TEST_F(ImageFunctionsTest, DifferentSizesStretchAndOmittedSizesTakeTheWholePicture) {
  CImageControl* source = Image(Png(kRed, kBlue));
  CImageControl* destination = Image(CValue());
  CElement* from = source;
  CElement* to = destination;
  // The source's left half (4 × 4 from 0, 0) stretched over the whole destination.
  int32_t args[] = {10, 0, 0, 4, 4, 0, 0, 4, 8};
  std::vector<void*> arguments{&from, &to};
  // After the mode come x, y, height and width of the source box, then the same for the
  // destination. The closing 4, 8 is thus 4 high and 8 wide, the whole control.
  for (int32_t& a : args) arguments.push_back(&a);
  EXPECT_EQ(Call(60, 19, arguments).nInteger, 1);
  IPaintSurface* shown = destination->GetDrawing(0);
  // Column 7 is blue in the source, so red here shows that the left half was stretched: 4 columns
  // spread over 8, with column 7 taken from source column 3.
  EXPECT_EQ(PixelAt(shown, 7, 3), kRed);
  EXPECT_EQ(PixelAt(shown, 0, 0), kRed);
  // Mode -1 draws the whole source control at the destination box's corner, unstretched.
  CImageControl* drawn = Image(CValue());
  CElement* drawnTo = drawn;
  // The argument list holds addresses, so changing args[0] changes the mode of the next call
  // without rebuilding the list. Only the destination entry has to be pointed at another variable.
  args[0] = -1;
  arguments[1] = &drawnTo;
  EXPECT_EQ(Call(60, 19, arguments).nInteger, 1);
  EXPECT_EQ(PixelAt(drawn->GetDrawing(0), 0, 0), kRed);
  // Blue at the far corner shows that the 4 × 4 source box still in the arguments did not limit
  // what was drawn.
  EXPECT_EQ(PixelAt(drawn->GetDrawing(0), 7, 3), kBlue);
  // Two arguments: the omitted mode copies the whole picture.
  CImageControl* again = Image(CValue());
  CElement* target = again;
  EXPECT_EQ(Call(60, 1, {&from, &target}).nInteger, 1);
  EXPECT_EQ(PixelAt(again->GetDrawing(0), 7, 3), kBlue);
}

TEST_F(ImageFunctionsTest, ACopyFromOrToAControlThatIsNotAnImageIsRefused) {
  CElement* button = Button();
  CElement* image = Image(Png(kRed, kBlue));
  int32_t mode = 10;
  EXPECT_EQ(Call(60, 2, {&button, &image, &mode}).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrNotSupported);
  EXPECT_EQ(Call(60, 2, {&image, &button, &mode}).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrNotSupported);
}

TEST_F(ImageFunctionsTest, ImageValuesCopyIntoTheDestinationImage) {
  CImageControl* source = Image(Png(kRed, kBlue));
  CImageControl* destination = Image(Png(0x00FF00, 0x00FF00));
  CValue from;
  CValue to;
  source->GetPropertyByNumber(1, from);
  destination->GetPropertyByNumber(1, to);
  // The descriptor cast further down relies on this type code, so the test stops here if either
  // value holds something else.
  ASSERT_EQ(from.GetTypeCode(), kTypeFileRef);
  ASSERT_EQ(to.GetTypeCode(), kTypeFileRef);
  // The right half of the source onto the left half of the destination.
  int32_t args[] = {4, 0, 4, 4, 0, 0, 4, 4};
  // This form takes no mode: the eight numbers are the two boxes alone.
  std::vector<void*> arguments{&from, &to};
  for (int32_t& a : args) arguments.push_back(&a);
  EXPECT_EQ(Call(60, 29, arguments).nInteger, 1);
  CCountedHostObject* object = nullptr;
  ASSERT_EQ(to.GetFileRef(object), kValueDone);
  IPaintImage* image = static_cast<CImageDescriptor*>(object)->GetAttachedImage();
  ASSERT_NE(image, nullptr);
  IPaintSurface* surface = CreatePaintSurface(CPaintSize{8, 4}, 0, 0);
  CImageStyle style;
  const RECT box{0, 0, 8, 4};
  // The box has the picture's own 8 × 4 size, so picture pixels and surface pixels match one to
  // one and can be checked by position.
  surface->DrawImage(image, &style, &box, nullptr);
  EXPECT_EQ(PixelAt(surface, 1, 1), kBlue);
  // The right half lies outside the destination box and has to keep its green.
  EXPECT_EQ(PixelAt(surface, 6, 1), 0x00FF00u);
  surface->Release();
  // A value that holds no image: false.
  CValue text;
  RequireRefOk(text.SetText(u"photo.png"));
  EXPECT_EQ(Call(60, 21, {&text, &to}).nInteger, 0);
}

TEST_F(ImageFunctionsTest, SavingWritesTheControlPictureUnderTheExtensionRule) {
  CTempDirectory directory;
  CElement* image = Image(Png(kRed, kBlue));
  const std::u16string gifName = directory.Path("pic");
  // The argument is a pointer to the text, so the string that owns the characters stays in a named
  // variable until the call is over.
  const char16_t* gif = gifName.c_str();
  const char16_t* gifFormat = u"gif";
  int32_t depth = 0;
  EXPECT_EQ(Call(64, 3, {&image, &gif, &depth, &gifFormat}).nInteger, 1);
  EXPECT_TRUE(std::filesystem::exists(directory.NativePath("pic.gif")));

  const std::u16string pngName = directory.Path("shot.png");
  const char16_t* png = pngName.c_str();
  // Without a format the file is written as BMP, yet the name keeps its ".png". The header check
  // below proves that the content does not follow the extension.
  EXPECT_EQ(Call(64, 1, {&image, &png}).nInteger, 1);
  FILE* f = std::fopen(directory.NativePath("shot.png").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Thirty bytes reach just past the bit depth, a two-byte field at offset 28. The fields are
  // little-endian and the expected values are below 256, so checking the low byte of each is
  // enough.
  unsigned char header[30] = {};
  ASSERT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
  std::fclose(f);
  EXPECT_EQ(header[0], 'B');
  EXPECT_EQ(header[1], 'M');
  EXPECT_EQ(header[18], 8);   // width
  EXPECT_EQ(header[22], 4);   // height
  EXPECT_EQ(header[28], 32);  // depth 0: 32 bits

  CElement* button = Button();
  EXPECT_EQ(Call(64, 1, {&button, &png}).nInteger, 0);
  EXPECT_EQ(ErrorId(), errors::kErrNotSupported);
}

}  // namespace image_functions
}  // namespace qz::test
