// The image control's rules: the display kind and style mode properties with their
// refusals, the displayed part clamped to the image, kinds 0 to 5 through their value
// paths, the saved block at versions 5 and 6 with its refusals, and the posted
// slideshow state of the image family's event helper.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/basic/image/ImageControl.h"
#include "controls/basic/image/ImageEventHelper.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/AllocationSweep.h"
#include "platform/TextCodec.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace image_control {

CValue Text(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}
CValue Int(int32_t n) {
  CValue value;
  (void)value.SetInt(n);
  return value;
}
// The length comes from strlen, so the bytes end before the terminator: Binary("PNG") holds three
// bytes. A zero byte inside the literal would cut the value short.
CValue Binary(const char* bytes) {
  CRefBuffer buffer;
  EXPECT_EQ(buffer.AssignBinary(bytes, static_cast<int32_t>(std::strlen(bytes))), 0);
  CValue value;
  RequireRefOk(value.SetBinary(buffer));
  return value;
}
std::string TextOf(const CValue& value) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || !text.GetText()) return "<none>";
  return platform::Utf16ToUtf8(text.GetText());
}
// Reads through the numbered property, so the result is what a caller sees and not the stored
// form. A value that is not an integer records a failure and returns 0.
int32_t IntOf(CImageControl& image, int32_t property) {
  CValue value;
  image.GetPropertyByNumber(property, value);
  int32_t n = 0;
  EXPECT_EQ(value.GetInt(n), kValueDone);
  return n;
}

// An image object of a fixed size that counts its references.
class SizedImage final : public IPaintImage {
 public:
  // The size is the only real answer this object gives; rendering, encoding and loading all report
  // failure.
  SizedImage(int32_t width, int32_t height) : m_width(width), m_height(height) {}
  void AddRef() override { ++count; }
  // Only counts and never deletes, because the tests keep these objects on the stack. The object
  // must therefore be declared before the controls and values that may still release it.
  void Release() override { --count; }
  IPaintImage* RenderImage(int32_t, int32_t, int32_t) override { return nullptr; }
  int32_t GetFormat(int32_t, int32_t) override { return 0; }
  bool Encode(CRefBuffer&, int32_t, int32_t) override { return false; }
  bool LoadFromFileReference(int32_t, CCountedHostObject*, int32_t) override { return false; }
  // Writes through both pointers without a check, so a caller has to pass two valid addresses.
  void GetSize(int32_t* width, int32_t* height) override {
    *width = m_width;
    *height = m_height;
  }
  bool ReadFromMemory(const uint8_t*, uint32_t) override { return false; }
  // Starts at 1 for the test's own reference. A test that ends with the count back at 1 has shown
  // that every reference taken on the way was given back.
  int32_t count = 1;

 private:
  int32_t m_width;
  int32_t m_height;
};

using ImagePtr = std::unique_ptr<CImageControl, void (*)(CImageControl*)>;

class ImageControlTest : public ElementFixture {
 protected:
  void TearDown() override {
    // The flag lives in the shared control services and not in the fixture. A failed ASSERT
    // between setting and clearing it leaves the test early, and without this line the flag would
    // stay on for the next test.
    ControlServices().framework.hostFlag4.store(false);
    ElementFixture::TearDown();
  }
  static ImagePtr Image(int32_t kind = kImageKindAuto) {
    // The pointer owns the control's first reference, so its deleter calls Release instead of
    // delete.
    ImagePtr image(new CImageControl(nullptr), [](CImageControl* i) { i->Release(); });
    image->SetName(u"IMG_Photo");
    image->SetImageKind(kind);
    return image;
  }
  // The error a property setter throws, 0 when none.
  static int32_t SetError(CImageControl& image, int32_t property, const CValue& value) {
    // Only CXError is turned into a number; another exception type passes through and fails the
    // test by itself.
    try {
      image.SetPropertyByNumber(property, value, 0);
    } catch (const CXError& error) {
      return error.GetId();
    }
    return 0;
  }
  static std::vector<uint8_t> Saved(CImageControl& image) {
    CSerialStream stream;
    image.SaveState(stream, {});
    // The bytes are copied out before the local stream is destroyed. Two pointers in the braces
    // select the vector's range constructor, not a list of two elements.
    return {stream.GetData(), stream.GetData() + stream.GetLength()};
  }
  // Loads bytes as the child list does (the type code first); the error raised, 0 when none.
  static int32_t Load(CImageControl& image, const std::vector<uint8_t>& bytes) {
    CSerialStream stream;
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Writing leaves the position at the end, so the stream is rewound before the type code is
    // read. That read stands inside the try block too, so a stream too short for it is also
    // reported as an error number.
    stream.Seek(0, kSeekFromStart);
    try {
      (void)stream.ReadDwordValue();
      image.LoadState(stream, {});
    } catch (const CXError& error) {
      return error.GetId();
    }
    return 0;
  }
};

TEST_F(ImageControlTest, DisplayKindTakesNumbersAndLettersAndRefusesTheRest) {
  // Letter codes are translated when stored and translated back when read: 72 is stored as 6 and
  // read as 72, and a plain 1 reads back as 78. Bits above the low part are carried along: 0x20048
  // is 0x20000 plus 72, stored as 0x20006. They do not rescue a bad low part: 0x10018 is 0x10000
  // plus 24 and is refused as 24 is.
  const struct {
    int32_t given;
    int32_t stored;  // the style's display kind; -1: refused
    int32_t readBack;
  } cases[] = {
      {72, 6, 72},
      {78, 1, 78},
      {67, 2, 67},
      {69, 3, 69},
      {77, 4, 77},
      {7, 7, 7},
      {23, 23, 23},
      {1, 1, 78},
      {24, -1, 0},
      {0, -1, 0},
      {0x20048, 0x20006, 0x20048},
      {65, -1, 0},
      {0x10018, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    ImagePtr image = Image();
    // Taken before the setter runs, so that a refused value can be shown to leave the style
    // untouched and not merely to raise the error.
    const uint32_t before = image->ImageStyle().GetDisplayKind();
    const int32_t error = SetError(*image, 73, Int(c.given));
    if (c.stored < 0) {
      EXPECT_EQ(error, errors::kErrBadPropertyValue);
      EXPECT_EQ(image->ImageStyle().GetDisplayKind(), before);
      continue;
    }
    EXPECT_EQ(error, 0);
    EXPECT_EQ(image->ImageStyle().GetDisplayKind(), uint32_t(c.stored));
    EXPECT_EQ(IntOf(*image, 73), c.readBack);
  }
}

TEST_F(ImageControlTest, StyleModeIsOneToThree) {
  const struct {
    int32_t given;
    int32_t error;
  } cases[] = {{1, 0},
               {2, 0},
               {3, 0},
               {0, errors::kErrBadPropertyValue},
               {4, errors::kErrBadPropertyValue},
               {-1, errors::kErrBadPropertyValue}};
  // Both ends of the range are tried with the nearest value outside it, 0 and 4. The read-back is
  // made only for accepted values.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    ImagePtr image = Image();
    EXPECT_EQ(SetError(*image, 114, Int(c.given)), c.error);
    if (c.error == 0) {
      EXPECT_EQ(IntOf(*image, 114), c.given);
    }
  }
}

TEST_F(ImageControlTest, DisplayPropertiesNeedADrawnKindUnlessTheHostEvaluates) {
  for (int32_t kind = 0; kind <= 5; ++kind) {
    SCOPED_TRACE(kind);
    // Spelled out here instead of asked from the control, so the test does not depend on the code
    // it checks.
    const bool drawn = kind == 2 || kind == 3 || kind == 5;
    ImagePtr image = Image(kind);
    EXPECT_EQ(SetError(*image, 73, Int(72)), drawn ? 0 : errors::kErrPropertyImageKindRefused);
    EXPECT_EQ(SetError(*image, 114, Int(2)), drawn ? 0 : errors::kErrPropertyImageKindRefused);
    // The same control that may have refused a moment ago must now accept, so the flag has to be
    // consulted at each call and not remembered from construction.
    ControlServices().framework.hostFlag4.store(true);
    EXPECT_EQ(SetError(*image, 73, Int(72)), 0);
    ControlServices().framework.hostFlag4.store(false);
  }
}

TEST_F(ImageControlTest, TheDisplayedPartIsClampedToTheImage) {
  // A part is x, y, width and height, while the shown rectangle is left, top, right and bottom. A
  // size of -1 reaches to the image's edge. The far edge is computed before clamping: x -5 with
  // width 20 ends at 15, and only then does the left edge move to 0. A part wholly outside
  // collapses on the border: x 200 with width 50 gives 200 to 250, both clamped to 100.
  const struct {
    CImagePart part;
    CImageRect shown;
  } cases[] = {
      {{0, 0, -1, -1}, {0, 0, 100, 50}},  {{10, 10, -1, -1}, {10, 10, 100, 50}}, {{200, 0, 50, 50}, {100, 0, 100, 50}},
      {{-5, -5, 20, 20}, {0, 0, 15, 15}}, {{90, 40, 30, 30}, {90, 40, 100, 50}}, {{0, 60, -1, -1}, {0, 50, 100, 50}},
  };
  SizedImage object(100, 50);
  for (const auto& c : cases) {
    ImagePtr image = Image();
    // The image object has to be set before the rectangle is computed and clamped, since its 100
    // by 50 size supplies the limits.
    image->SetImageObject(&object);
    image->SetImagePart(c.part);
    image->ComputeDisplayRect();
    image->ClampDisplayRect();
    const CImageRect& shown = image->GetDisplayRect();
    EXPECT_EQ(shown, c.shown) << c.part.x << "," << c.part.y << " -> " << shown.left << "," << shown.top << ","
                              << shown.right << "," << shown.bottom;
  }
  // Each control was released at the end of its round, so only the test's own reference may
  // remain.
  EXPECT_EQ(object.count, 1);
}

TEST_F(ImageControlTest, KindsThatOnlyStoreKeepTheValueAndLoadNothing) {
  const struct {
    int32_t kind;
    CValue value;
  } cases[] = {
      {0, Text(u"photo.png")}, {1, Text(u"photo.png")},         {4, Text(u"photo.png")},
      {4, Binary("PNG")},      {5, Text(u"data:image/png;AA")}, {5, Text(u"url(a.png)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ImagePtr image = Image(c.kind);
    // Kind 5 depends on the text: a plain "a.png" counts as generated under display kind 1 in the
    // next table, whereas the "data:" and "url(" forms used here do not.
    EXPECT_FALSE(image->IsGeneratedImage(c.value, 34, 0));
    image->SetPropertyByNumber(1, c.value, 0);
    EXPECT_EQ(image->GetImageValue().GetTypeCode(), c.value.GetTypeCode());
    EXPECT_EQ(TextOf(image->GetImageValue()), TextOf(c.value));
    EXPECT_EQ(image->GetImageObject(), nullptr);
    EXPECT_TRUE(image->GetImagePath().empty());
    CValue back;
    image->GetPropertyByNumber(1, back);
    // These kinds hand back the stored value itself. A drawn kind answers the same property with a
    // descriptor, which is read through GetFileRef in a later test.
    EXPECT_NE(back.GetTypeCode(), kTypeFileRef);
  }
}

TEST_F(ImageControlTest, GeneratedImagesByKind) {
  // Kinds 2 and 3 count as generated in their rows, and kinds -1, 0, 1, 4 and 6 do not. Kind 5
  // looks at both the value and the display kind: binary is generated under display kind 1, but
  // the text "none" under display kind 12 is not.
  const struct {
    int32_t kind;
    uint32_t display;
    CValue value;
    bool generated;
  } cases[] = {
      {-1, 1, Text(u"a.png"), false}, {0, 1, Binary("x"), false}, {1, 1, Binary("x"), false},
      {2, 1, Text(u""), true},        {3, 1, Text(u""), true},    {4, 1, Binary("x"), false},
      {6, 1, Binary("x"), false},     {5, 1, Text(u""), false},   {5, 1, Binary("x"), true},
      {5, 1, Text(u"a.png"), true},   {5, 2, Text(u""), true},    {5, 12, Text(u"none"), false},
      {5, 3, CValue(), false},
  };
  for (const auto& c : cases) {
    ImagePtr image = Image(c.kind);
    // Written straight into the style, because property 73 would refuse it for some of these kinds
    // and would translate letter codes.
    image->ImageStyle().SetDisplayKind(c.display);
    EXPECT_EQ(image->IsGeneratedImage(c.value, 34, 0), c.generated) << c.kind << " " << c.display;
  }
}

TEST_F(ImageControlTest, ADescriptorWithAnImageObjectIsRefusedByAStoringKind) {
  SizedImage object(4, 4);
  auto* descriptor = new CImageDescriptor();
  descriptor->AttachImage(&object);
  CValue value;
  RequireRefOk(value.SetObject(descriptor));
  // The value keeps the descriptor alive from here on, so the reference from new is given up and
  // clearing the value later is enough to destroy it.
  descriptor->Release();
  ImagePtr image = Image(kImageKindCheckedOnly);
  EXPECT_EQ(SetError(*image, 1, value), errors::kErrImageKindRefused);
  EXPECT_TRUE(image->GetImageValue().IsEmpty());
  // The descriptor holds the image object until the value lets go of it, so the count can only be
  // checked after this. A control that had kept the refused value would leave the count above 1.
  value.Clear();
  EXPECT_EQ(object.count, 1);
}

// A checked value is stored whatever the checks say; each check warns on its own.
TEST_F(ImageControlTest, CheckedValuesWarnByEachRuleAndAreKept) {
  CTestPage page(u"PAGE");  // described before the relative-path rule
  page.m_holder.Attach(Host(), nullptr);
  DefaultHostObjectHolder().Attach(Host(), nullptr);
  // The rules add up independently: binary in the stored-only kind reports both 310713 and 310717,
  // while in the checked kind it reports 310717 alone. The path rule needs the older page as well
  // as the leading slash, so the same path without a page reports nothing.
  const struct {
    const char* name;
    int32_t kind;
    bool onPage;
    CValue value;
    std::vector<int32_t> reports;
  } cases[] = {
      {"stored-only text", kImageKindStoredChecked, false, Text(u"a.png"), {310713}},
      {"stored-only binary", kImageKindStoredChecked, false, Binary("GIF89a"), {310713, 310717}},
      {"checked binary", kImageKindCheckedOnly, false, Binary("GIF89a"), {310717}},
      {"stored binary", kImageKindStored, false, Binary("GIF89a"), {}},
      {"absolute path on an older page", kImageKindCheckedOnly, true, Text(u"/img/a.png"), {310714}},
      {"relative path on an older page", kImageKindCheckedOnly, true, Text(u"img/a.png"), {}},
      {"absolute path off any page", kImageKindCheckedOnly, false, Text(u"/img/a.png"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the recorded host calls, so each case sees only its own reports.
    testing::StandInHost().Reset();
    ImagePtr image(new CImageControl(c.onPage ? &page : nullptr), [](CImageControl* i) { i->Release(); });
    image->SetName(u"IMG_Photo");
    image->SetImageKind(c.kind);
    EXPECT_EQ(SetError(*image, 1, c.value), 0);
    std::vector<int32_t> reports;
    // Warnings are collected first and errors after them, so the expected order holds within one
    // sink but says nothing about the order between the two.
    for (const char* sink : {"Exec.ReportWarning", "Exec.ReportError"}) {
      for (const auto& call : Calls(sink)) reports.push_back(static_cast<int32_t>(call.anArgs[0]));
    }
    EXPECT_EQ(reports, c.reports);
    EXPECT_FALSE(image->GetImageValue().IsEmpty());
  }
  // Undoes the Attach made by hand above, once the controls created in the loop are gone.
  page.m_holder.Detach(false, false);
}

TEST_F(ImageControlTest, ADrawnImagesValueCarriesNoImageObjectAndCopiesIntoAStoringKind) {
  SizedImage object(4, 4);
  ImagePtr drawn = Image(kImageKindDrawn);
  drawn->SetImageObject(&object);
  CValue value;
  drawn->GetPropertyByNumber(1, value);
  CCountedHostObject* held = nullptr;
  // The pointer is used until the value is cleared near the end of the test, so the value must
  // stay filled for as long as the descriptor is examined.
  ASSERT_EQ(CValue(value).GetFileRef(held), kValueDone);
  auto* descriptor = dynamic_cast<CImageDescriptor*>(held);
  ASSERT_NE(descriptor, nullptr);
  // The absence of an attached picture is what lets a storing kind accept this value; a descriptor
  // that carries one is refused with kErrImageKindRefused in the test above.
  EXPECT_EQ(descriptor->GetFlags() & CImageDescriptor::kHasImageObject, 0u);
  EXPECT_EQ(descriptor->GetAttachedImage(), nullptr);
  EXPECT_EQ(descriptor->GetOwner(), drawn.get());
  // Without an exchange object, the loader hands the picture over when asked.
  descriptor->RunLoadHook();
  EXPECT_EQ(descriptor->GetPaintImage(), &object);
  for (const int32_t kind : {kImageKindCheckedOnly, 4}) {
    CValue copy;
    drawn->GetPropertyByNumber(1, copy);
    ImagePtr target = Image(kind);
    EXPECT_EQ(SetError(*target, 1, copy), 0) << kind;
  }
  // The value and the control can each hold the picture, so both have to let go before the count
  // is compared.
  value.Clear();
  drawn->SetImageObject(nullptr);
  EXPECT_EQ(object.count, 1);
}

// The value of a drawn image is a descriptor made for it (its path, its loader): an
// allocation failing while it is filled lets it go with everything it took.
TEST_F(ImageControlTest, ADrawnImagesValueLeavesNothingWhenAnAllocationFails) {
  // The path is set while the kind only stores it, so nothing is loaded. Switching to the drawn
  // kind afterwards makes the property build a descriptor from that path.
  ImagePtr image = Image(kImageKindStored);
  image->SetImagePath(u"images/photo.png");
  image->SetImageKind(kImageKindDrawnToo);
  const int64_t points = RunAllocationSweep([&](int64_t) {
    CValue value;
    // An error is an accepted outcome of a failed allocation. What matters is that nothing remains
    // once the value goes out of scope at the end of the lambda.
    try {
      image->GetPropertyByNumber(1, value);
    } catch (const CXError&) {
    }
  });
  // Guards against an empty success: a read that never allocated would give the sweep nothing to
  // fail.
  EXPECT_GT(points, 2);
}

TEST_F(ImageControlTest, AMultilingualPathIsNeverKept) {
  ImagePtr image = Image(kImageKindDrawn);
  // The literal is split after each \x1b on purpose. The letters f and e are hexadecimal digits,
  // so joined to "fr" or "en" they would be read as part of the escape and change the character.
  image->SetImagePath(
      u"\x1b"
      u"fr=photo.png\x1b"
      u"en=photo.png");
  EXPECT_TRUE(image->GetImagePath().empty());
  EXPECT_EQ(image->GetImageObject(), nullptr);
}

TEST_F(ImageControlTest, TheBlockRoundTripsAndAVersion5BlockKeepsTheDefaults) {
  // Stored, not loaded: the controls' tests run without a painter service.
  ImagePtr image = Image(kImageKindStored);
  image->SetImagePart({1, 2, 30, 40});
  // With the host flag on, the display kind is accepted whatever the image kind is, so it can be
  // set before the control becomes a drawn one.
  ControlServices().framework.hostFlag4.store(true);
  ASSERT_EQ(SetError(*image, 73, Int(72)), 0);
  ControlServices().framework.hostFlag4.store(false);
  image->SetImageOption(kImageOptionList, true);
  image->SetTemporisation(2500);
  image->SetPropertyByNumber(31, Int(1), 0);
  image->SetPropertyByNumber(56, Int(7), 0);
  image->SetImagePath(u"images/photo.png");
  // Changed last, so that the path above was only stored and no picture had to be loaded.
  image->SetImageKind(kImageKindDrawnToo);
  const std::vector<uint8_t> saved = Saved(*image);

  ImagePtr loaded = Image(0);
  ASSERT_EQ(Load(*loaded, saved), 0);
  // Comparing the whole blocks also covers fields that have no check of their own below.
  EXPECT_EQ(Saved(*loaded), saved);
  EXPECT_EQ(loaded->GetImageKind(), kImageKindDrawnToo);
  EXPECT_EQ(loaded->GetImagePart(), (CImagePart{1, 2, 30, 40}));
  EXPECT_EQ(loaded->GetImagePath(), u"images/photo.png");
  EXPECT_EQ(loaded->GetImageOptions(), kImageDefaultOptions | kImageOptionList);
  EXPECT_EQ(loaded->GetTemporisation(), 2500);
  EXPECT_EQ(loaded->GetSortFlags(), 7);
  EXPECT_TRUE(loaded->IsSorted());

  // Version 5: no length, and nothing after the style.
  const std::vector<uint8_t> older = Saved(*image);
  // Rebuild the image level at version 5 from the saved one.
  size_t at = 0;
  // Finds where the image level starts, searching from the end. The version word alone could occur
  // by chance, so the next word must also be the level's length, which counts itself and runs to
  // the end: size - i - 4. Starting at size - 8 keeps both four-byte reads inside the buffer, and
  // 0 is left to mean not found.
  for (size_t i = older.size() - 8; i > 0; --i) {
    int32_t word = 0;
    std::memcpy(&word, older.data() + i, 4);
    int32_t next = 0;
    std::memcpy(&next, older.data() + i + 4, 4);
    if (word == kImageVersion && next == int32_t(older.size() - i - 4)) {
      at = i;
      break;
    }
  }
  ASSERT_GT(at, 0u);
  std::vector<uint8_t> v5(older.begin(), older.begin() + at);
  const int32_t five = 5;
  v5.insert(v5.end(), reinterpret_cast<const uint8_t*>(&five), reinterpret_cast<const uint8_t*>(&five) + 4);
  // Skips the version and length words (8 bytes) and drops the last 32 bytes, which version 5 does
  // not have: options 4, period 4, and two comparer blocks of 12 each.
  v5.insert(v5.end(), older.begin() + at + 8, older.end() - 32);
  ImagePtr fromV5 = Image(0);
  ASSERT_EQ(Load(*fromV5, v5), 0);
  EXPECT_EQ(fromV5->GetImageKind(), kImageKindDrawnToo);
  EXPECT_EQ(fromV5->GetImagePath(), u"images/photo.png");
  EXPECT_EQ(fromV5->GetImageOptions(), 6);
  EXPECT_EQ(fromV5->GetTemporisation(), 1000);
  EXPECT_FALSE(fromV5->IsSorted());
  EXPECT_EQ(fromV5->GetSortFlags(), -1);

  // Refusals leave the control as it was.
  const struct {
    int32_t version;
    // Bytes removed from the end while the stored length stays as it was. Cutting 6 takes the last
    // block's number and half of its length; cutting 20 takes that whole block and leaves only the
    // version word of the one before it.
    size_t cut;
    int32_t error;
  } refusals[] = {
      {4, 0, errors::kErrVersionTooOld},
      {100, 0, errors::kErrVersionTooNew},
      {kImageVersion, 6, errors::kErrStreamOverrun},
      {kImageVersion, 20, errors::kErrStreamOverrun},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.version);
    std::vector<uint8_t> bytes = older;
    std::memcpy(bytes.data() + at, &r.version, 4);
    bytes.resize(bytes.size() - r.cut);
    ImagePtr target = Image(1);
    // Differs from the saved 2500. The kind, path and period lie before the cut bytes and can
    // still be read, so a load that applied fields as it went would show up in the checks below.
    target->SetTemporisation(42);
    EXPECT_EQ(Load(*target, bytes), r.error);
    EXPECT_EQ(target->GetImageKind(), 1);
    EXPECT_EQ(target->GetTemporisation(), 42);
    EXPECT_TRUE(target->GetImagePath().empty());
  }
}

TEST_F(ImageControlTest, TheSortOptionsAreSavedInTheComparersFormAndTheBareFormStillLoads) {
  ImagePtr image = Image(kImageKindStored);
  image->SetTemporisation(2500);
  // The number has bits in both its lowest and highest byte, so the tail comparison also fixes the
  // byte order.
  image->SetPropertyByNumber(56, Int(0x1000003), 0);
  image->SetPropertyByNumber(31, Int(1), 0);
  const std::vector<uint8_t> saved = Saved(*image);
  // The block ends with the options, the period and the comparer's two blocks: each
  // its version 16200, its length 8 and its number.
  const std::vector<uint8_t> tail = {
      0x06, 0x00, 0x00, 0x00, 0xC4, 0x09, 0x00, 0x00,                          // options 6, period 2500
      0x48, 0x3F, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x01,  // comparison flags
      0x48, 0x3F, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // sort flag
  };
  // Must stop the test when it fails, because the iterator arithmetic below would otherwise start
  // before the beginning of the buffer.
  ASSERT_GT(saved.size(), tail.size());
  EXPECT_EQ(std::vector<uint8_t>(saved.end() - static_cast<std::ptrdiff_t>(tail.size()), saved.end()), tail);

  ImagePtr loaded = Image(0);
  ASSERT_EQ(Load(*loaded, saved), 0);
  EXPECT_EQ(loaded->GetSortFlags(), 0x1000003);
  EXPECT_TRUE(loaded->IsSorted());

  // A state written with the two numbers bare (the block 16 bytes shorter) loads too.
  std::vector<uint8_t> bare(saved.begin(), saved.end() - 24);
  // The two 12-byte blocks have been cut off, and 8 bytes replace those 24: the comparison flags
  // first, then the sort flag.
  for (const uint8_t byte : {0x03, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00}) bare.push_back(byte);
  size_t at = 0;
  for (size_t i = bare.size() - 8; i > 0 && at == 0; --i) {
    int32_t word = 0;
    int32_t next = 0;
    std::memcpy(&word, bare.data() + i, 4);
    std::memcpy(&next, bare.data() + i + 4, 4);
    // The shortened copy still carries the old length, so the match is made against the size of
    // the full block, not of this one.
    if (word == kImageVersion && next == int32_t(saved.size() - i - 4)) at = i;
  }
  ASSERT_GT(at, 0u);
  // The length has to follow the shorter content. It counts from its own position to the end,
  // hence the 4 taken off for the version word alone, and comes out 16 below the saved one.
  const int32_t length = static_cast<int32_t>(bare.size() - at - 4);
  std::memcpy(bare.data() + at + 4, &length, 4);
  ImagePtr fromBare = Image(0);
  ASSERT_EQ(Load(*fromBare, bare), 0);
  EXPECT_EQ(fromBare->GetSortFlags(), 0x1000003);
  EXPECT_TRUE(fromBare->IsSorted());
  EXPECT_EQ(fromBare->GetTemporisation(), 2500);
  // The bare form is only read: saving again writes the comparer's form, byte for byte the same as
  // the original.
  EXPECT_EQ(Saved(*fromBare), saved);

  // A comparer block of an unknown version is refused.
  std::vector<uint8_t> newer = saved;
  const int32_t version = 16300;
  // 24 bytes from the end is the first of the two 12-byte blocks, and its version is its first
  // word.
  std::memcpy(newer.data() + newer.size() - 24, &version, 4);
  EXPECT_EQ(Load(*Image(0), newer), errors::kErrVersionTooNew);
}

TEST_F(ImageControlTest, PostedSlideshowStateMovesTheShownImage) {
  const struct {
    const char* posted;
    bool active;
    int32_t image;
    const char* answer;  // null: none
  } cases[] = {
      {"false,3", false, 3, "3"},
      {"true,1,rest", true, 1, "1,rest"},
      {"true,0", true, 0, "0"},
      {"true", true, 2, nullptr},  // no index: the image stays
      // An index that is not an image of the list refuses the whole text.
      {"true,4", false, 2, nullptr},  // past the list
      {"true,-0", false, 2, nullptr},
      {"true,99999999999", false, 2, nullptr},
      {"true,2x", false, 2, nullptr},
      {"maybe,1", false, 1, "1"},  // the running flag is kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.posted);
    ImagePtr image = Image();
    // Both options are set before the list is loaded, because they decide whether the text is
    // taken as lines or as a directory name.
    image->SetImageOption(kImageOptionList, true);
    image->SetImageOption(kImageOptionDirectory, false);  // one image per line
    ASSERT_TRUE(image->LoadImageList(Text(u"a.png\r\nb.png\r\nc.png\r\nd.png"), false, false, nullptr));
    // Starts on the third of four images with the slideshow stopped, so a refused text is
    // recognised by the index still being 2 and the flag still false, even though the text began
    // with "true". Posted indexes are not wrapped: 4 is refused here instead of becoming 0.
    image->SetCurrentImageIndex(2);
    CImageFamilyEventHelper helper(image.get(), *image);
    const char* answer = helper.ParsePostedValue(c.posted, nullptr);
    EXPECT_EQ(image->IsActive(), c.active);
    EXPECT_EQ(image->GetCurrentImage(), c.image);
    if (c.answer) {
      ASSERT_NE(answer, nullptr);
      EXPECT_STREQ(answer, c.answer);
    } else {
      EXPECT_EQ(answer, nullptr);
    }
  }
  // Without a list the text is the value.
  ImagePtr plain = Image();
  CImageFamilyEventHelper helper(plain.get(), *plain);
  // The text comes back whole, with "true," still in front, because the state prefix is only split
  // off when there is a list.
  EXPECT_STREQ(helper.ParsePostedValue("true,3", nullptr), "true,3");
}

TEST_F(ImageControlTest, CurrentImageIndexWrapsAroundTheList) {
  ImagePtr image = Image();
  image->SetImageOption(kImageOptionList, true);
  image->SetImageOption(kImageOptionDirectory, false);  // one image per line
  ASSERT_TRUE(image->LoadImageList(Text(u"a\r\nb\r\nc"), false, false, nullptr));
  // With three entries, -1 is the last and -4 goes round once more to the same one. INT32_MIN is
  // -2147483648; 2147483648 leaves 2 when divided by 3, so it counts two back from the end and
  // lands on 1. Its negation does not fit in 32 bits, which is why the wrap has to work in a wider
  // type.
  const struct {
    int32_t given;
    int32_t shown;
  } cases[] = {{0, 0}, {2, 2}, {3, 0}, {-1, 2}, {-4, 2}, {-3, 0}, {INT32_MIN, 1}};
  for (const auto& c : cases) {
    // One control serves all the cases, since each index is absolute and does not depend on the
    // one shown before.
    image->SetCurrentImageIndex(c.given);
    EXPECT_EQ(image->GetCurrentImage(), c.shown) << c.given;
  }
}

}  // namespace image_control
}  // namespace qz::test
