#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/core/ModuleServices.h"
#include "foundation/values/Colour.h"
#include "standins/host/StandInHost.h"
#include "foundation/core/HostAllocator.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "standins/host/HostConversionStub.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

TEST(ColourCodes, SpecialColourToRgbAndResolve) {
  struct Case {
    uint32_t colour, rgb;
  } cases[] = {
      {0xF1000000u, 0x00FFFFFFu}, {0xF7900002u, 0x00FFFFFFu}, {0xF7000001u, 0x00FFFFFFu},
      {0xF2800000u, 0xF2800000u}, {0xF7900000u, 0xF7900000u},  // not reserved codes
      {0xFBADC0DEu, 0xFFFFFFFFu}, {0xFF000000u, 0xFFFFFFFFu}, {0xFF000001u, 0xFFFFFFFFu},
      {0xFFFFFFFFu, 0xFFFFFFFFu}, {0x00123456u, 0x00123456u},
  };
  // Three outcomes are covered: codes that become white, codes that become all ones, and numbers
  // that come back unchanged because they are plain colours or not reserved.
  for (const Case& c : cases) EXPECT_EQ(SpecialColourToRgb(c.colour), c.rgb) << std::hex << c.colour;
  for (uint32_t code : kSystemColours) EXPECT_EQ(SpecialColourToRgb(code), kColourWhite) << std::hex << code;

  struct Resolver final : IColourResolver {
    // Stays 0 until the resolver is called, which lets the test prove that a plain colour such as
    // 0x00ABCDEF is returned without asking it.
    uint32_t asked = 0;
    uint32_t ResolveColour(uint32_t colour) override {
      asked = colour;
      return 0x00010203u;
    }
  } resolver;
  EXPECT_EQ(ResolveColour(0x00ABCDEFu, &resolver), 0x00ABCDEFu);
  EXPECT_EQ(resolver.asked, 0u);
  EXPECT_EQ(ResolveColour(0xF3000000u, &resolver), 0x00010203u);
  EXPECT_EQ(resolver.asked, 0xF3000000u);
  // With no resolver to ask, a system colour falls back to white.
  EXPECT_EQ(ResolveColour(0xF3000000u, nullptr), kColourWhite);
  EXPECT_TRUE(IsColourNone(0xFF000000u));
  EXPECT_TRUE(IsColourNone(0xFFFFFFFFu));
  // 0xFF000001 is not the "none" colour, although SpecialColourToRgb answers all ones for it as it
  // does for 0xFF000000.
  EXPECT_FALSE(IsColourNone(0xFF000001u));
}

// Five system colours form a ladder from 0xF1800000 through 0xF1000000, 0xF2000000 and 0xF3000000
// to 0xF3800000, with white beyond the light end and black beyond the dark end. Plain colours move
// each channel by 0x40 and clamp it: 0x00FF8041 darkens to BF, 40, 01 and lightens to FF, C0, 81.
// The transparent colour 0xFF000000 stays as it is in both directions.
TEST(ColourCodes, DarkerAndLighter) {
  struct Case {
    uint32_t colour, darker, lighter;
  } cases[] = {
      {0xF1000000u, 0xF2000000u, 0xF1800000u},
      {0xF1800000u, 0xF1000000u, 0x00FFFFFFu},
      {0xF2000000u, 0xF3000000u, 0xF1000000u},
      {0xF3000000u, 0xF3800000u, 0xF2000000u},
      {0xF3800000u, 0x00000000u, 0xF3000000u},
      {0xFF000000u, 0xFF000000u, 0xFF000000u},
      {0x00404040u, 0x00000000u, 0x00808080u},
      {0x00C0C0C0u, 0x00808080u, 0x00FFFFFFu},
      {0x00FF8041u, 0x00BF4001u, 0x00FFC081u},
      {0xFF000001u, 0x00BFBFBFu, 0x00FFFFFFu},  // no colour: the top byte is dropped
      {0xF5000000u, 0x00BFBFBFu, 0x00FFFFFFu},  // other system colours via white
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DarkerColour(c.colour), c.darker) << std::hex << c.colour;
    EXPECT_EQ(LighterColour(c.colour), c.lighter) << std::hex << c.colour;
  }
}

TEST(ColourCodes, ContrastingTextColour) {
  EXPECT_EQ(ContrastingTextColour(0x00000000u), kColourWhite);
  EXPECT_EQ(ContrastingTextColour(0x00FFFFFFu), kColourBlack);
  // luma of grey 191 is 191: 255 - 191 = 64 is not above 65; grey 190 computes
  // as 189.99999999999997 in double precision, truncated to 189.
  EXPECT_EQ(ContrastingTextColour(0x00BFBFBFu), kColourBlack);
  // 255 - 189 = 66 is above 65, so this grey is the first on the dark side to get white text.
  EXPECT_EQ(ContrastingTextColour(0x00BEBEBEu), kColourWhite);
  EXPECT_EQ(ContrastingTextColour(0x000000FFu), kColourWhite);  // pure red: luma 76
}

TEST(Hsl, KnownValuesAndRoundTrip) {
  CHslColour hsl;
  RgbToHsl(0x000000FFu, hsl);  // pure red
  // Pure red reports its hue as 360, not 0; a hue of 0 goes with greys, which have no saturation
  // either.
  EXPECT_DOUBLE_EQ(hsl.hue, 360.0);
  EXPECT_DOUBLE_EQ(hsl.lightness, 50.0);
  EXPECT_DOUBLE_EQ(hsl.saturation, 100.0);
  RgbToHsl(0x00808080u, hsl);
  EXPECT_EQ(hsl.hue, 0.0);
  EXPECT_EQ(hsl.saturation, 0.0);
  RgbToHsl(0x0000FF00u, hsl);  // green
  EXPECT_DOUBLE_EQ(hsl.hue, 120.0);
  RgbToHsl(0x00FF0000u, hsl);  // blue
  EXPECT_DOUBLE_EQ(hsl.hue, 240.0);

  // The top byte starts as AA so that the next check also proves HslToRgb clears it. Its arguments
  // run hue, lightness, saturation.
  uint32_t out = 0xAA000000u;
  HslToRgb(out, 0, 50, 0);
  EXPECT_EQ(out, 0x007F7F7Fu);  // 127.5 truncated
  HslToRgb(out, 360, 50, 100);
  EXPECT_EQ(out, 0x000000FFu);
  HslToRgb(out, 120, 50, 100);
  EXPECT_EQ(out, 0x0000FF00u);
  HslToRgb(out, 200, 150, 300);  // out-of-range inputs never reach the top byte
  EXPECT_EQ(out >> 24, 0u);

  // Channels are whole numbers and HslToRgb truncates, so a round trip may lose one step per
  // channel; the loop accepts a difference of 1 and no more.
  for (uint32_t colour : {0x00112233u, 0x0069BFFFu, 0x00F0298Du, 0x00FEFEFEu, 0x00010000u}) {
    RgbToHsl(colour, hsl);
    HslToRgb(out, hsl.hue, hsl.lightness, hsl.saturation);
    for (int shift : {0, 8, 16}) {
      const int a = (colour >> shift) & 0xFF;
      const int b = (out >> shift) & 0xFF;
      EXPECT_LE(std::abs(a - b), 1) << std::hex << colour << " " << out;
    }
  }
}

TEST(CssColours, Forms) {
  struct Case {
    const char16_t* text;
    bool ok;
    uint32_t colour;
    // An alpha of -1.0 means that the text gave none, and an explicit -1 is accepted with the same
    // result, while -0.5 and 1.5 are refused. A fourth short digit is doubled like the others: f
    // becomes FF, hence 1.0. In #12345 the fields are 12, 34 and 5, so blue is 05.
    double alpha;
  } cases[] = {
      {u"# 1 2 3", true, 0x00332211u, -1.0},
      {u"#123f", true, 0x00332211u, 1.0},
      {u"#1230", true, 0x00332211u, 0.0},
      {u"#112233", true, 0x00332211u, -1.0},
      {u"#11223380", true, 0x00332211u, 128.0 / 255.0},
      {u"#AbCdEf", true, 0x00EFCDABu, -1.0},
      {u"#12345", true, 0x00053412u, -1.0},  // scanf-like: a short last field counts
      {u"rgb(1, 2, 3)", true, 0x00030201u, -1.0},
      {u"rgb(1,2,3,0.5)", true, 0x00030201u, 0.5},
      {u"rgba(10,20,30,0.25)", true, 0x001E140Au, 0.25},
      {u"rgba(10,20,30,1)", true, 0x001E140Au, 1.0},
      {u"rgba(10,20,30,-1)", true, 0x001E140Au, -1.0},
      {u"rgba(10,20,30,1.5)", false, 0, 0},
      {u"rgba(10,20,30,-0.5)", false, 0, 0},
      {u"rgb(256,0,0)", false, 0, 0},
      {u"rgb(-1,0,0)", false, 0, 0},
      {u"rgb(99999999999999999999,0,0)", false, 0, 0},
      {u"rgba(1,2,3)", false, 0, 0},
      {u"rgba(1,2,3,1e999)", false, 0, 0},
      {u"#12", false, 0, 0},
      {u"#xyz", false, 0, 0},
      {u"red", false, 0, 0},
      {u"  \t ", false, 0, 0},
      {u"", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::u16string_view text(c.text);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    // Odd starting values show that a refused text leaves both outputs untouched.
    uint32_t colour = 0xDEADu;
    double alpha = 42;
    // A wrong verdict ends the test here, since the outputs could not be judged against the right
    // expectation.
    ASSERT_EQ(ParseCssColour(text, colour, alpha), c.ok);
    if (c.ok) {
      EXPECT_EQ(colour, c.colour);
      EXPECT_DOUBLE_EQ(alpha, c.alpha);
    } else {
      EXPECT_EQ(colour, 0xDEADu);
      EXPECT_EQ(alpha, 42);
    }
  }
}

TEST(AutoColours, TableColoursAndTextIndex) {
  // In modes 0 and 1 the first 11 numbers give the table entries unchanged.
  for (int n = 0; n < 11; ++n) {
    EXPECT_EQ(GetTableColour(n, 0, kAutoColoursA), kAutoColoursA[n]);
    EXPECT_EQ(GetTableColour(n, 1, kAutoColoursB), kAutoColoursB[n]);
  }
  // A negative number has no entry and answers 0. 121 is 11 times 11, so it comes back to entry 0,
  // again unmodified.
  EXPECT_EQ(GetTableColour(-1, 0, kAutoColoursA), 0u);
  EXPECT_EQ(GetTableColour(121, 0, kAutoColoursA), kAutoColoursA[0]);  // cycle k = 0 keeps the entry

  auto lightness = [](uint32_t colour) {
    CHslColour hsl;
    RgbToHsl(colour, hsl);
    return hsl.lightness;
  };
  auto hue = [](uint32_t colour) {
    CHslColour hsl;
    RgbToHsl(colour, hsl);
    return hsl.hue;
  };
  // The later rounds through the table keep an entry's hue and shift its lightness: 11 adds 4.5,
  // 22 adds 9 up to a ceiling of 92, and 33 subtracts 4.5. The tolerances absorb the rounding to
  // whole channels.
  const double l0 = lightness(kAutoColoursA[0]);
  EXPECT_NEAR(lightness(GetTableColour(11, 0, kAutoColoursA)), l0 + 4.5, 0.5);
  EXPECT_NEAR(lightness(GetTableColour(22, 0, kAutoColoursA)), std::min(l0 + 9.0, 92.0), 0.5);
  EXPECT_NEAR(lightness(GetTableColour(33, 0, kAutoColoursA)), l0 - 4.5, 0.5);
  EXPECT_NEAR(hue(GetTableColour(33, 0, kAutoColoursA)), hue(kAutoColoursA[0]), 1.0);
  // Mode 2 lifts every entry, the first ones included, to a lightness of 80..99.
  for (int n : {0, 5, 11, 40}) {
    const double l = lightness(GetTableColour(n, 2, kAutoColoursB));
    EXPECT_GE(l, 79.0) << n;
    EXPECT_LE(l, 99.5) << n;
  }

  // A positive leading number gives that number less one, so "12abc" gives 11. Other texts add up
  // their upper-case character codes: "abc" and "ABC" both make 65 + 66 + 67 = 198. Mode 3 takes
  // the sum modulo 11, here 0; mode 0 scrambles it first, (743 * 198 + 89) % 33 = 23. Accented
  // letters are raised too, so é counts as 0xC9.
  struct Case {
    const char16_t* text;
    int mode;
    int index;
  } cases[] = {
      {u"", 0, 0},
      {u"1", 0, 0},
      {u"12abc", 3, 11},
      {u"0abc", 0, (743 * 246 + 89) % 33},  // "0" is not a positive number: hashed
      {u"abc", 3, 198 % 11},
      {u"abc", 0, (743 * 198 + 89) % 33},
      {u"ABC", 0, (743 * 198 + 89) % 33},
      {u"\u00e9t\u00e9", 3, (0xC9 + 'T' + 0xC9) % 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourIndexOfText(c.text, c.mode), c.index) << c.mode;
  }
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

class ColourTexts : public test::ProcessStateFixture {};

TEST_F(ColourTexts, ColourToValueText) {
  // The old content makes it visible that a refused colour empties the text instead of leaving it
  // alone.
  CRefString text(u"old");
  EXPECT_TRUE(ColourToValueText(0x00332211u, text));
  EXPECT_EQ(std::u16string(text.GetText()), u"#112233");
  EXPECT_TRUE(ColourToValueText(0x00FFFFFFu, text));
  EXPECT_EQ(std::u16string(text.GetText()), u"#FFFFFF");
  EXPECT_FALSE(ColourToValueText(0xFF000000u, text));
  EXPECT_TRUE(text.IsEmpty());
  // A non-zero top byte is enough for refusal, even when the code is not the transparent one.
  EXPECT_FALSE(ColourToValueText(0x01000000u, text));
}

TEST_F(ColourTexts, ColourToValueTextMakesAWideTextValue) {
  // Starting from an integer shows that the value changes type, and a refused colour still leaves
  // it as a wide text, only empty.
  CValue value = CValue::CValueFromInt(5);
  EXPECT_TRUE(ColourToValueText(0x00332211u, value));
  EXPECT_EQ(value.GetTypeWord(), kTypeWideText);
  EXPECT_EQ(std::u16string(value.GetTextPtr()), u"#112233");
  EXPECT_FALSE(ColourToValueText(0xFF000000u, value));
  EXPECT_EQ(value.GetTypeWord(), kTypeWideText);
  EXPECT_EQ(std::u16string(value.GetTextPtr()), u"");
}

TEST_F(ColourTexts, ColourValueToTextReadsIntegerValues) {
  struct Case {
    uint8_t type;
    // Wide enough for every case; the type decides how much of it counts. For kTypeUInt8 the
    // single byte 0xFF is the red channel, giving #FF0000, and -1 as an int32 is all ones, which
    // is no colour.
    int64_t number;
    bool ok;
    const char16_t* text;
  } cases[] = {
      {kTypeInt32, 0x00332211, true, u"#112233"},
      {kTypeUInt8, 0xFF, true, u"#FF0000"},
      {kTypeInt64, 0x00FFFFFF, true, u"#FFFFFF"},
      {kTypeUInt32, 0xFF000000, false, u""},  // transparent
      {kTypeInt32, -1, false, u""},
      // Beyond 32 bits: no colour, not the colour of the low bits.
      {kTypeInt64, 0x100332211LL, false, u""},
  };
  for (const Case& c : cases) {
    CValue source;
    source.SetType(c.type);
    static_cast<void>(source.Data().SetPayload(&c.number));  // little-endian: the low bytes first
    // An integer that is no colour must replace this 7 with an empty text.
    CValue value = CValue::CValueFromInt(7);
    EXPECT_EQ(ColourValueToText(source, value), c.ok) << c.number;
    EXPECT_EQ(value.GetTypeWord(), kTypeWideText) << c.number;
    EXPECT_EQ(std::u16string(value.GetTextPtr()), c.text) << c.number;
  }
}

// Sources of other types go through the runtime's conversion hook, bound from the
// stand-in runtime.
class ColourValueConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::StandInHost().IsLoaded());
    ASSERT_TRUE(m_control.IsLoaded());
    testing::StandInHost().Reset();
    m_control.FailConversions(0);
    m_allocatorScope.emplace(ModuleServices().foundation.hostAllocator, testing::StandInHostAllocator());
    ASSERT_EQ(bInitVKConvFromVM(testing::StandInHost().Handle(), 2, 1), 1);
  }
  void TearDown() override {
    m_control.FailConversions(0);
    m_allocatorScope.reset();
  }

  standin::HostConversionClient m_control{testing::StandInHost().Handle()};
  // Optional so that the scope can open in SetUp, after the load checks, and close in TearDown
  // instead of living as long as the fixture object.
  std::optional<CScopedService<IHostAllocator*>> m_allocatorScope;
};

TEST_F(ColourValueConversion, TextSourceIsConvertedOrLeavesTheValue) {
  {
    CValue source = CValue::CValueFromString(CRefString(u"3351057"));  // 0x332211
    CValue value;
    EXPECT_TRUE(ColourValueToText(source, value));
    EXPECT_EQ(std::u16string(value.GetTextPtr()), u"#112233");
    EXPECT_EQ(source.GetTypeWord(), kTypeWideText);  // the source is not converted in place
  }
  {
    CValue source = CValue::CValueFromString(CRefString(u"12"));
    CValue value = CValue::CValueFromInt(9);
    m_control.FailConversions(150);
    EXPECT_FALSE(ColourValueToText(source, value));
    // Starts at 0 so that the 9 can only have come from the value.
    int32_t kept = 0;
    EXPECT_EQ(value.GetInt(kept), kValueDone);
    EXPECT_EQ(kept, 9);
  }
}

}  // namespace
}  // namespace qz
