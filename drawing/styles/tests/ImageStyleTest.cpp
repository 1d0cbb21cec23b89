/*
 * Checks an image style through its saved form and its setters. Byte strings are built by hand
 * from words and doubles, put in a stream, loaded into a fresh style and read back through the
 * getters; the saving tests go the other way and compare the stream's bytes. Further tests pin the
 * limits the setters keep, the frame counter and the share a style holds in its image object. The
 * field order in the byte strings is the saved layout itself, so a changed order in the style
 * breaks documents already saved.
 */
#include "drawing/styles/ImageStyle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "drawing/painters/PaintService.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/SavedBytes.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

using test::Bytes;
using test::Data;
using test::ErrorOf;
using test::Le32;
using test::Load;
using test::operator<<;
// Negative values have to be cast to unsigned by the caller: -3 goes in as 0xFFFFFFFD.
Bytes Words(std::initializer_list<uint32_t> words) {
  Bytes bytes;
  for (uint32_t w : words) bytes = bytes << Le32(w);
  return bytes;
}
// The bit pattern is copied with memcpy, because reading a double through an integer pointer is
// undefined, and goes out low half first: 1.5 is 0x3FF8000000000000 and gives the words 0 and
// 0x3FF80000.
Bytes Real(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return Bytes() << Le32(uint32_t(bits)) << Le32(uint32_t(bits >> 32));
}


// The ten words every version has: kind 3, mode 4, 30 × 20, words 5 and 6, point
// (7, 8), word 9, an object reference.
const Bytes kTenWords = Words({3, 4, 30, 20, 5, 6, 7, 8, 9, 0xDEADBEEF});

// An image object counting its references.
class CountedImage final : public IPaintImage {
 public:
  void AddRef() override { ++count; }
  // Counts down without deleting, so the object can live on the stack and be read after the styles
  // are gone.
  void Release() override { --count; }
  IPaintImage* RenderImage(int32_t, int32_t, int32_t) override { return nullptr; }
  int32_t GetFormat(int32_t, int32_t) override { return 0; }
  bool Encode(CRefBuffer&, int32_t, int32_t) override { return false; }
  bool LoadFromFileReference(int32_t, CCountedHostObject*, int32_t) override { return false; }
  void GetSize(int32_t* width, int32_t* height) override { *width = *height = 0; }
  bool ReadFromMemory(const uint8_t*, uint32_t) override { return false; }
  // The 1 stands for the test's own reference; a 2 means that one style holds the image as well.
  int32_t count = 1;
};

class ImageStyleTest : public test::ProcessStateFixture {};

TEST_F(ImageStyleTest, NewStyleHoldsTheDefaults) {
  CImageStyle style;
  EXPECT_EQ(style.GetDisplayKind(), 1u);
  EXPECT_EQ(style.GetMode(), 2);
  EXPECT_EQ(style.GetWidth(), 1);
  EXPECT_EQ(style.GetHeight(), 1);
  EXPECT_EQ(style.GetTransparentColour(), 0xFF00FFu);
  double x = 0, y = 0;
  style.GetScales(&x, &y);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 1.0);
  EXPECT_EQ(style.GetWord10(), 10);
  EXPECT_EQ(style.GetWord1(), 1);
  // In this starting state SetImageObject takes an image; after a reference of 0 it does not, as
  // OwnedImageObjectIsShared shows.
  EXPECT_EQ(style.GetImageReference(), -2);
  EXPECT_EQ(style.GetFinalWord(), 255);
  EXPECT_EQ(style.GetStyle(), &style);
  EXPECT_EQ(style.Forwarded(), 0);
}

// The plain fields get different values, so two fields written in the wrong order show up as a
// difference.
TEST_F(ImageStyleTest, SaveWritesTheExactBytes) {
  CImageStyle style;
  style.SetDisplayKind(0x00020007);
  style.SetMode(5);
  style.SetSize(640, 480);
  style.SetFirstWord(11);
  style.SetSecondWord(12);
  style.SetPoint(-3, 4);
  style.SetSingleWord(13);
  int object = 0;
  // A real address is needed: with null pointers the zeros in the expected bytes would prove
  // nothing.
  style.SetObject(&object);
  style.SetTransparentColour(0x00ABCDEF);
  style.SetScale(0.5, 2.0);
  style.SetPair(14, 15);
  style.SetWord10(16);
  style.SetWord1(17);
  style.SetLastWord(18);
  style.SetLastObject(&object);
  CSerialStream s;
  style.Save(s);
  // The leading 12 is the version. Twelve words, two doubles and six words make 48 + 16 + 24 = 88
  // bytes.
  Bytes expected = Words({12, 0x00020007, 5, 640, 480, 11, 12, uint32_t(-3), 4, 13, 0, 0x00ABCDEF});
  expected = expected << Real(0.5) << Real(2.0) << Words({14, 15, 16, 17, 18, 0});
  EXPECT_EQ(Data(s), expected);  // object references are saved as 0
}

// Each version appends to the one before: 10 the transparent colour, 11 two scales and a pair, 12
// four more words. Version 9 starts directly with its kind, here 3. Fields that a version lacks
// must come out as the defaults, such as 0xFF00FF for the colour and 10 for word 10.
TEST_F(ImageStyleTest, VersionsNineToTwelveLoad) {
  const struct {
    const char* name;
    Bytes bytes;
    uint32_t colour;
    double scaleX;
    int32_t pairFirst;
    int32_t word10;
    int32_t lastWord;
    // Having scales in the bytes is not enough: version 12 carries both as 1.0 here and stays
    // unscaled.
    bool scaled;
  } cases[] = {
      {"9, no version word", Bytes(kTenWords), 0xFF00FF, 1.0, 0, 10, 0, false},
      {"10", Bytes(Le32(10)) << kTenWords << Le32(0x123456), 0x123456, 1.0, 0, 10, 0, false},
      {"11", Bytes(Le32(11)) << kTenWords << Le32(0x123456) << Real(1.5) << Real(1.0) << Words({21, 22}), 0x123456,
       1.5, 21, 10, 0, true},
      {"12", Bytes(Le32(12)) << kTenWords << Le32(0x123456) << Real(1.0) << Real(1.0) << Words({21, 22, 23, 24, 25, 0xFEED}),
       0x123456, 1.0, 21, 23, 25, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CImageStyle style;
    CSerialStream s;
    Load(s, Bytes(c.bytes) << Le32(0x77));
    style.Load(s);
    EXPECT_EQ(style.GetDisplayKind(), 3u);
    EXPECT_EQ(style.GetMode(), 4);
    EXPECT_EQ(style.GetWidth(), 30);
    EXPECT_EQ(style.GetHeight(), 20);
    EXPECT_EQ(style.GetFirstWord(), 5);
    EXPECT_EQ(style.GetSecondWord(), 6);
    EXPECT_EQ(style.GetPoint().x, 7);
    EXPECT_EQ(style.GetPoint().y, 8);
    EXPECT_EQ(style.GetSingleWord(), 9);
    EXPECT_EQ(style.GetObject(), nullptr);  // never read back from bytes
    EXPECT_EQ(style.GetTransparentColour(), c.colour);
    double x = 0, y = 0;
    style.GetScales(&x, &y);
    EXPECT_EQ(x, c.scaleX);
    EXPECT_EQ(y, 1.0);
    EXPECT_EQ(style.GetPairFirst(), c.pairFirst);
    EXPECT_EQ(style.GetWord10(), c.word10);
    EXPECT_EQ(style.GetLastWord(), c.lastWord);
    EXPECT_EQ(style.GetLastObject(), nullptr);
    EXPECT_EQ(style.IsScaled(), c.scaled);
    EXPECT_EQ(s.ReadDwordValue(), 0x77);  // exactly the version's bytes were read
  }
}

// A lower part of 0 or 255 turns the whole kind into 1: 0x00050000 loses its upper half too, while
// 0x00050002 is kept as it is. A mode of 0 loads as 1, although SetMode accepts 0.
TEST_F(ImageStyleTest, LoadRepairsKindAndMode) {
  const struct {
    uint32_t kind;
    int32_t mode;
    uint32_t loadedKind;
    int32_t loadedMode;
  } cases[] = {{0, 0, 1, 1}, {255, 3, 1, 3}, {0x00050000, 6, 1, 6}, {0x000500FF, 0, 1, 1}, {0x00050002, 2, 0x00050002, 2}};
  for (const auto& c : cases) {
    CImageStyle style;
    CSerialStream s;
    // Version 10 is the shortest form with a version word: the ten common words and the colour.
    Load(s, Bytes(Le32(10)) << Words({c.kind, uint32_t(c.mode), 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    style.Load(s);
    EXPECT_EQ(style.GetDisplayKind(), c.loadedKind) << c.kind;
    EXPECT_EQ(style.GetMode(), c.loadedMode) << c.kind;
  }
}

TEST_F(ImageStyleTest, BadBytesGiveTheirErrorsAndLeaveTheStyle) {
  const struct {
    const char* name;
    // The version 13 case has more words than version 12 needs, so its error can only come from
    // the version. The version 9 case lacks a single byte, which leaves three bytes of its last
    // word.
    Bytes bytes;
    int32_t error;
  } cases[] = {
      {"version 13", Bytes(Le32(13)) << kTenWords << Words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), errors::kErrVersionTooNew},
      {"version 12 cut short", Bytes(Le32(12)) << kTenWords << Le32(0), errors::kErrStreamOverrun},
      {"version 11 cut short", Bytes(Le32(11)) << kTenWords, errors::kErrStreamOverrun},
      {"version 10 cut short", Bytes(Le32(10)) << kTenWords, errors::kErrStreamOverrun},
      {"version 9 cut short", Bytes(kTenWords.begin(), kTenWords.end() - 1), errors::kErrStreamOverrun},
      {"no bytes", Bytes(), errors::kErrStreamOverrun},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CImageStyle style;
    style.SetSize(50, 60);
    CSerialStream s;
    Load(s, c.bytes);
    EXPECT_EQ(ErrorOf([&] { style.Load(s); }), c.error);
    // The cut forms hold 30 and 20 ahead of the cut, so a Load that stored fields while still
    // reading would fail here. Fields may be stored only once the whole form has been read.
    EXPECT_EQ(style.GetWidth(), 50);
    EXPECT_EQ(style.GetHeight(), 60);
    EXPECT_EQ(style.GetDisplayKind(), 1u);
  }
}

TEST_F(ImageStyleTest, SaveLoadsBack) {
  CImageStyle style;
  style.SetDisplayKind(6);
  style.SetSize(12, 34);
  style.SetScale(2.0, 1.0);
  style.SetPair(1, 2);
  style.SetLastWord(7);
  CSerialStream s;
  style.Save(s);
  // Loading has to start at the first byte that Save wrote.
  s.Rewind();
  CImageStyle loaded;
  loaded.Load(s);
  EXPECT_EQ(loaded.GetDisplayKind(), 6u);
  EXPECT_EQ(loaded.GetWidth(), 12);
  EXPECT_EQ(loaded.GetHeight(), 34);
  EXPECT_TRUE(loaded.IsScaled());
  EXPECT_EQ(loaded.GetPairSecond(), 2);
  EXPECT_EQ(loaded.GetLastWord(), 7);
  // Load takes exactly as many bytes as Save wrote, so whatever follows a style in a stream stays
  // in step.
  EXPECT_EQ(s.GetPosition(), s.GetLength());
}

TEST_F(ImageStyleTest, Setters) {
  CImageStyle style;
  // Sizes are limited to 1..65535: 0 is raised to 1 and 70000 lowered to 65535.
  style.SetSize(0, 70000);
  EXPECT_EQ(style.GetWidth(), 1);
  EXPECT_EQ(style.GetHeight(), 65535);
  // This value and 0xFFFFFFFF are refused and leave the old colour; 0xFF000001 is taken, so a top
  // byte of 0xFF alone is no ground for refusal.
  style.SetTransparentColour(0xFF000000);
  style.SetTransparentColour(0xFFFFFFFF);
  EXPECT_EQ(style.GetTransparentColour(), 0xFF00FFu);
  style.SetTransparentColour(0xFF000001);
  EXPECT_EQ(style.GetTransparentColour(), 0xFF000001u);
  // An out-of-range mode is dropped, not clamped: the default 2 stays.
  style.SetMode(7);
  EXPECT_EQ(style.GetMode(), 2);
  style.SetMode(0);
  EXPECT_EQ(style.GetMode(), 0);

  EXPECT_EQ(style.StepFrame(5), 1);  // stores 4, answers the old 0 + 1
  EXPECT_EQ(style.GetFrameCounter(), 4);
  // The answer is the stored 4 plus 1. An argument of 0 stores 0 and not -1.
  EXPECT_EQ(style.StepFrame(0), 5);
  EXPECT_EQ(style.GetFrameCounter(), 0);
  style.StepFrame(3);
  style.SetSize(2, 2);
  EXPECT_EQ(style.GetFrameCounter(), 0);  // a new size restarts the frames

  style.SetScale(1.0, 1.0);
  EXPECT_FALSE(style.IsScaled());
  // One axis other than 1.0 is enough.
  style.SetScale(1.0, 0.5);
  EXPECT_TRUE(style.IsScaled());

  // Kind 1 is compared whole, so 0x00010001 is drawable, whereas 4 is not drawable even with an
  // upper half, as in 0x00010004.
  const struct {
    uint32_t kind;
    bool drawable;
  } kinds[] = {{0, true}, {1, false}, {0x00010001, true}, {2, true}, {3, true}, {4, false}, {0x00010004, false}, {7, true}};
  for (const auto& k : kinds) {
    style.SetDisplayKind(k.kind);
    EXPECT_EQ(style.IsDrawable(), k.drawable) << k.kind;
  }
}

TEST_F(ImageStyleTest, OwnedImageObjectIsShared) {
  CountedImage first, second;
  {
    CImageStyle style;
    style.SetImageObject(&first);
    EXPECT_EQ(first.count, 2);
    EXPECT_EQ(style.GetImageObject(), &first);
    {
      CImageStyle copy;
      // The copy takes a reference of its own, which brings the first image to 3.
      copy.CopyFrom(style);
      EXPECT_EQ(first.count, 3);
      // Replacing an image releases the old one, 3 to 2, and adds a reference to the new one, 1 to
      // 2.
      copy.SetImageObject(&second);
      EXPECT_EQ(first.count, 2);
      EXPECT_EQ(second.count, 2);
    }
    EXPECT_EQ(second.count, 1);
    style.SetImageReference(0);  // not owned: the object stays
    style.SetImageObject(&second);
    EXPECT_EQ(style.GetImageObject(), &first);
  }
  // The style gives its reference back on destruction even though its image reference was changed
  // to 0 meanwhile.
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(second.count, 1);
}

}  // namespace
}  // namespace qz
