// Copying text accessors, value tests and text-kind helpers, through the stand-in
// runtime's conversion and operator hooks; and the option-flag text comparer.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "standins/host/StandInHost.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/TextComparer.h"
#include "foundation/values/Value.h"
#include "foundation/time/DateTime.h"
#include "foundation/values/ValueOperators.h"

namespace qz {
namespace value_accessors_test {

using testing::StandInHost;

class ValueAccessorsTest : public ::testing::Test {
 protected:
  // The order matters. The runtime must be loaded before any other call on it, Reset and the
  // allocator swap come before the block count, and the hooks are bound last. The baseline
  // therefore belongs to the allocator that the test will use.
  void SetUp() override {
    ASSERT_TRUE(StandInHost().IsLoaded());
    StandInHost().Reset();
    m_allocatorScope.emplace(ModuleServices().foundation.hostAllocator, testing::StandInHostAllocator());
    m_liveBlocks = StandInHost().GetLiveBlocks();
    ASSERT_EQ(bInitVKConvFromVM(StandInHost().Handle(), 2, 1), 1);
    ASSERT_EQ(bInitVKCalcFromVM(StandInHost().Handle(), 2, 2), 1);
  }
  void TearDown() override {
    UnbindOperatorHooks();
    EXPECT_EQ(StandInHost().GetLiveBlocks(), m_liveBlocks) << "host blocks left behind";
    m_allocatorScope.reset();
  }
  // Held in an optional so that the replacement starts inside SetUp and ends inside TearDown, not
  // with the life of the fixture object. If SetUp stops early, the reset of an empty optional does
  // nothing.
  std::optional<CScopedService<IHostAllocator*>> m_allocatorScope;
  size_t m_liveBlocks = 0;
};

// Builds wide text first and then converts it in place to the asked kind, so a narrow kind can be
// had from the same literal. Any kind but kTypeWideText needs the conversion hooks bound.
CValue Wide(const char16_t* text, uint8_t kind = kTypeWideText) {
  CValue value;
  RequireRefOk(value.SetText(text));
  if (kind != kTypeWideText) {
    EXPECT_LT(value.ConvertTo(kind, nullptr, 0), kValueFirstError);
  }
  return value;
}

// Sets narrow text directly, without a call to ConvertTo in this helper.
CValue Narrow(const char* text) {
  CValue value;
  RequireRefOk(value.SetBufferFromText(text));
  return value;
}

// Takes the value by copy, so the caller's value keeps its bits. Just the NULL bit is added: the
// type code and the payload stay, and NullOf(Wide(u"x")) is still a wide text with "x" behind the
// bit.
CValue NullOf(CValue value) {
  value.Data().m_wType |= kValueNullBit;
  return value;
}

// Answers below kValueFirstError count as success, not just zero. The value is const, so a number
// can be read as text here and still be checked for its type afterwards.
std::u16string TextOf(const CValue& value) {
  CRefString text;
  EXPECT_LT(value.GetAsString(text, nullptr), kValueFirstError);
  return text.GetText();
}

// The cases separate an empty value, which overwrites out with an empty text, from a NULL text,
// which answers 0 as well but leaves out holding "old". The answer alone does not tell the two
// apart.
TEST_F(ValueAccessorsTest, CopyAsStringLeavesTheValueAndFollowsItsKind) {
  const struct {
    CValue value;
    int32_t answer;
    std::u16string text;  // out starts as "old"
  } cases[] = {
      {Wide(u"ab"), 0, u"ab"},
      {CValue(), 0, u""},
      {CValue::CValueFromInt(42), 0, u"42"},
      {NullOf(Wide(u"x")), 0, u"old"},  // a NULL string leaves out as it was
      {Narrow("cd"), 0, u"cd"},
  };
  for (const auto& c : cases) {
    // The whole type word is kept, flag bits included, so the check after the call also notices a
    // lost NULL bit, not just a changed kind.
    const uint16_t type = c.value.GetTypeWord();
    // A fresh out for each case, so that "old" can be seen again in the NULL case.
    CRefString out(u"old");
    EXPECT_EQ(CValue::CopyAsString(c.value, 0, nullptr, out), c.answer) << type;
    EXPECT_EQ(std::u16string(out.GetText()), c.text) << type;
    EXPECT_EQ(c.value.GetTypeWord(), type);
  }
  // A string with the marker bit is still read.
  CValue marked = Wide(u"m");
  marked.SetFlag400(1);
  CRefString out;
  EXPECT_EQ(CValue::CopyAsStringOpt(marked, 0, 0, out), 0);
  EXPECT_EQ(std::u16string(out.GetText()), u"m");
}

// Contrasts the copying accessors, after which number is still an integer, with the converting
// ones, which turn it into wide text. The steps share their output variables, so each expectation
// depends on what the step before it left there.
TEST_F(ValueAccessorsTest, CopyAsBufferAndConvertToString) {
  CRefBuffer bytes("old");
  CValue number = CValue::CValueFromInt(7);
  EXPECT_LT(CValue::CopyAsBuffer(number, 0, 1252, bytes), kValueFirstError);
  EXPECT_STREQ(bytes.GetText(), "7");
  EXPECT_EQ(number.GetTypeCode(), kTypeInt32);
  // An empty value gives an empty buffer: the "7" of the previous call must be gone.
  EXPECT_EQ(CValue::CopyAsBufferWithOptions(CValue(), 0, nullptr, bytes), 0);
  EXPECT_EQ(bytes.GetLength(), 0);

  // ConvertToString changes the value itself.
  CRefString text;
  EXPECT_LT(CValue::ConvertToString(number, text), kValueFirstError);
  EXPECT_EQ(std::u16string(text.GetText()), u"7");
  EXPECT_EQ(number.GetTypeCode(), kTypeWideText);
  CValue other = CValue::CValueFromInt(-3);
  EXPECT_LT(CValue::ConvertToStringFlags(other, 0, 0, text), kValueFirstError);
  EXPECT_EQ(std::u16string(text.GetText()), u"-3");
  // A failing conversion answers the hook's error and leaves out alone.
  UnbindConversionHooks();
  // The integer is made after the hooks are gone, and text still holds "-3" from the call before.
  // Both the converting and the copying accessor must answer kValueUnsupported without touching
  // it.
  CValue third = CValue::CValueFromInt(9);
  EXPECT_EQ(CValue::ConvertToString(third, text), kValueUnsupported);
  EXPECT_EQ(std::u16string(text.GetText()), u"-3");
  EXPECT_EQ(CValue::CopyAsString(third, 0, nullptr, text), kValueUnsupported);
  EXPECT_EQ(std::u16string(text.GetText()), u"-3");
}

// Emptiness is a property of text kinds here. An empty value and the integer 0 both answer false,
// so a caller can't use this test to find missing values.
TEST_F(ValueAccessorsTest, IsEmptyTextByKind) {
  const struct {
    CValue value;
    bool empty;
  } cases[] = {
      {Wide(u""), true},
      {Wide(u"a"), false},
      {Wide(u"", kTypeWideOwned), true},
      {Wide(u"b", kTypeWideOwned), false},
      {Narrow(""), true},
      {Narrow("x"), false},
      {CValue(), false},
      {CValue::CValueFromInt(0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(CValue::IsEmptyText(c.value), c.empty) << c.value.GetTypeWord();
}

// Covers two tests on values that must cope with flag bits: whether a text reads as a number, and
// an equality in which NULL equals NULL.
TEST_F(ValueAccessorsTest, IsNumberAndNullSafeEquality) {
  const struct {
    const char16_t* text;
    int32_t number;
  } numbers[] = {{u"12", 1}, {u"1.5", 1}, {u"-7", 1}, {u"abc", 0}, {u"", 0}, {u"1x", 0}};
  for (const auto& c : numbers) {
    CValue value = Wide(c.text);
    EXPECT_EQ(CValue::IsNumber(value, nullptr), c.number) << std::string(c.text, c.text + 3);
    // Reading the text again shows that IsNumber left the value as it was, also for texts that are
    // numbers.
    EXPECT_EQ(TextOf(value), c.text);
  }
  // The text "1" would be a number, but the NULL bit decides first and gives 0.
  EXPECT_EQ(CValue::IsNumber(NullOf(Wide(u"1")), nullptr), 0);

  // The two texts differ on purpose. With the marker bit on both sides the pair still compares
  // equal, so the bit outweighs the text.
  CValue markedA = Wide(u"a");
  CValue markedB = Wide(u"b");
  markedA.SetFlag400(1);
  markedB.SetFlag400(1);
  // Two NULL values are equal even when their kinds differ, here a text and an integer. A NULL
  // against a plain value is unequal even with the same text "a" behind it.
  const struct {
    CValue a;
    CValue b;
    int32_t equal;
  } pairs[] = {
      {NullOf(Wide(u"a")), NullOf(CValue::CValueFromInt(1)), 1},
      {markedA, markedB, 1},
      {Wide(u"a"), Wide(u"a"), 1},
      {Wide(u"a"), Wide(u"b"), 0},
      {NullOf(Wide(u"a")), Wide(u"a"), 0},
  };
  for (const auto& c : pairs) EXPECT_EQ(CValue::IsEqualNullSafe(c.a, c.b, nullptr), c.equal);
}

TEST_F(ValueAccessorsTest, TrimTextKeepsTheKind) {
  // With spacesOnly set, a tab stops the trimming: "\ta " loses its last space and keeps the tab.
  // With it clear, tabs and line feeds go too. The start and end switches work separately, and
  // blanks inside the text stay, as in "a b".
  const struct {
    int32_t spacesOnly, start, end;
    const char16_t* text;
    const char16_t* trimmed;
  } cases[] = {
      {1, 1, 1, u"  a b  ", u"a b"},
      {0, 1, 1, u"\t a \n", u"a"},
      {1, 1, 1, u"\ta ", u"\ta"},
      {0, 1, 0, u" a ", u"a "},
      {0, 0, 1, u" a ", u" a"},
      {0, 1, 1, u"   ", u""},
      {0, 0, 0, u" a ", u" a "},
  };
  for (uint8_t kind : {kTypeWideText, kTypeWideOwned, kTypeNarrowText}) {
    for (const auto& c : cases) {
      CValue value = Wide(c.text, kind);
      // The marker bit is set before trimming so that the type word below can prove that it
      // survives along with the kind.
      value.SetFlag400(1);
      EXPECT_LT(CValue::TrimText(c.spacesOnly, c.start, c.end, value), kValueFirstError);
      EXPECT_EQ(value.GetTypeWord(), kind | kValueMarkerBit);
      EXPECT_EQ(TextOf(value), c.trimmed) << int(kind) << " " << std::string(c.text, c.text + 3);
    }
  }
  // A number is trimmed as text and converted back.
  CValue number = CValue::CValueFromInt(5);
  EXPECT_LT(CValue::TrimText(0, 1, 1, number), kValueFirstError);
  EXPECT_EQ(number.GetTypeCode(), kTypeInt32);
  EXPECT_EQ(TextOf(number), u"5");
  // NULL and empty values stay.
  CValue null = NullOf(Wide(u" a "));
  // The answer is 0, not an error, so trimming a NULL is a successful step that does nothing.
  EXPECT_EQ(CValue::TrimText(0, 1, 1, null), 0);
  EXPECT_TRUE(null.IsNull());
  CValue empty;
  EXPECT_EQ(CValue::TrimText(0, 1, 1, empty), 0);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(ValueAccessorsTest, TextKindHelpers) {
  // Widening keeps the plain or owned form: plain narrow becomes plain wide, and narrow owned
  // becomes wide owned. Text that is wide already stays as it is.
  const struct {
    CValue value;
    uint8_t widened;
  } widen[] = {
      {Narrow("abc"), kTypeWideText},
      {Wide(u"abc", kTypeNarrowOwned), kTypeWideOwned},
      {Wide(u"abc"), kTypeWideText},
  };
  for (const auto& c : widen) {
    // WidenTextKind works in place and the table is const, so each case is run on a copy.
    CValue value = c.value;
    EXPECT_LT(CValue::WidenTextKind(value), kValueFirstError);
    EXPECT_EQ(value.GetTypeCode(), c.widened);
    EXPECT_EQ(TextOf(value), u"abc");
  }
  CValue number = CValue::CValueFromInt(4);
  // A value that is not text is accepted and left alone; it is not turned into text.
  EXPECT_EQ(CValue::WidenTextKind(number), 0);
  EXPECT_EQ(number.GetTypeCode(), kTypeInt32);

  // The wide switch picks the width of the result. Empty values become empty text and integers
  // become digits. An owned text that already has the asked width keeps its owned kind, while the
  // plain narrow "y" asked for as wide becomes plain wide.
  const struct {
    CValue value;
    int32_t wide;
    uint8_t kind;
    std::u16string text;
  } kinds[] = {
      {CValue(), 1, kTypeWideText, u""},
      {CValue(), 0, kTypeNarrowText, u""},
      {CValue::CValueFromInt(3), 1, kTypeWideText, u"3"},
      {CValue::CValueFromInt(3), 0, kTypeNarrowText, u"3"},
      {Wide(u"x", kTypeWideOwned), 1, kTypeWideOwned, u"x"},
      {Wide(u"x", kTypeNarrowOwned), 0, kTypeNarrowOwned, u"x"},
      {Narrow("y"), 1, kTypeWideText, u"y"},
  };
  for (const auto& c : kinds) {
    CValue value = c.value;
    EXPECT_LT(CValue::ConvertToTextKind(c.wide, 0, value), kValueFirstError);
    EXPECT_EQ(value.GetTypeCode(), c.kind);
    EXPECT_EQ(TextOf(value), c.text);
  }

  // The text of the value itself, or of a copy in the scratch value.
  CValue scratch;
  CValue text = Wide(u"t");
  EXPECT_EQ(std::u16string(CValue::GetTextViaCopy(text, scratch)), u"t");
  // For a value that is wide text already, the pointer comes from the value itself, and an
  // untouched scratch shows that no copy was made.
  EXPECT_TRUE(scratch.IsEmpty());
  CValue seven = CValue::CValueFromInt(7);
  // The integer is converted in scratch, not in place. The text returned belongs to that copy, so
  // scratch has to live as long as the pointer is used.
  EXPECT_EQ(std::u16string(CValue::GetTextViaCopy(seven, scratch)), u"7");
  EXPECT_EQ(seven.GetTypeCode(), kTypeInt32);

  // Starts with a known address so that the last check can show that neither failing call wrote to
  // it.
  void* object = &scratch;
  EXPECT_EQ(CValue::GetObjectRef108(seven, object), kValueUnsupported);
  // The NULL bit gives an answer of its own, kValueIsNull, where the plain integer above gives
  // kValueUnsupported.
  EXPECT_EQ(CValue::GetObjectRef108(NullOf(Wide(u"")), object), kValueIsNull);
  EXPECT_EQ(object, &scratch);
}

TEST(TextComparerTest, OptionWordMapping) {
  // The option bits are not in the order of the word's bits: bits 1 and 2 change places, bit 29
  // moves to 3, bit 0 moves to 4 and bit 31 stays. The last case sets all 32 bits and gets just
  // these five back, so the other bits of the word are dropped.
  const struct {
    int32_t word;
    uint32_t options;
  } cases[] = {
      {0, 0},
      {1 << 1, 1u << 2},
      {1 << 2, 1u << 1},
      {1 << 29, 1u << 3},
      {1 << 0, 1u << 4},
      {INT32_MIN, 1u << 31},
      {-1, (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 31)},
  };
  for (const auto& c : cases) EXPECT_EQ(CTextComparer::OptionsOfWord(c.word), c.options) << c.word;
}

TEST(TextComparerTest, CountsAndEscFormatting) {
  const std::u16string esc(1, u'\x1b');
  // Without the run from ESC to the closing bracket this reads "abcd", which is what the cases
  // below compare it with.
  const std::u16string formatted = u"ab" + esc + u"R(255,0,0)cd";
  // A count of -1 compares the whole texts. A count of 2 stops "abc" and "abd" before their
  // difference, and 10 ends at the end of the texts. For "ab" and "abc" a count of 2 gives 0 and 3
  // gives -1, because the shorter text sorts first. Without the ESC option, formatted is less than
  // "abcd" because ESC is below 'c'.
  const struct {
    int32_t options;
    std::u16string a;
    std::u16string b;
    int32_t count;
    int32_t answer;
  } cases[] = {
      {0, u"abc", u"abd", -1, -1},
      {0, u"abd", u"abc", -1, 1},
      {0, u"abc", u"abd", 2, 0},
      {0, u"abc", u"abc", 10, 0},
      {0, u"ab", u"abc", 2, 0},
      {0, u"ab", u"abc", 3, -1},
      {0, u"", u"", 0, 0},
      // With the ESC option the formatting is ignored; without it, it counts.
      {CTextComparer::kIgnoreEscFormatting, formatted, u"abcd", -1, 0},
      {CTextComparer::kIgnoreEscFormatting, formatted, u"abce", -1, -1},
      {0, formatted, u"abcd", -1, -1},
      {CTextComparer::kOptionsPerCall, formatted, u"abcd", -1, -1},
  };
  for (const auto& c : cases) {
    const CTextComparer comparer(c.options);
    EXPECT_EQ(comparer.Compare(c.a.c_str(), c.b.c_str(), c.count, 1, 0), c.answer)
        << c.options << " " << std::string(c.a.begin(), c.a.begin() + std::min<size_t>(c.a.size(), 3)) << " "
        << c.count;
  }
  // A null pointer is compared like an empty text: equal to "" and less than "a".
  EXPECT_EQ(CTextComparer(0).Compare(nullptr, u"", -1, 1, 0), 0);
  EXPECT_EQ(CTextComparer(0).Compare(nullptr, u"a", -1, 1, 0), -1);
}

TEST_F(ValueAccessorsTest, SetDateTimeFromADateTime) {
  CValue value;
  // The value holds an integer first, so SetDateTime has to replace the kind as well as the
  // payload.
  value.SetInt(1);
  // The time is passed as milliseconds of the day: 46800000 + 300000 + 7000 + 89 = 47107089, which
  // is 13:05:07.089. The last argument is the part below a millisecond.
  CDateTime dateTime(2024, 2, 29, 13 * 3600000u + 5 * 60000u + 7 * 1000u + 89u, 999999u);
  value.SetDateTime(dateTime);
  EXPECT_EQ(value.GetTypeCode(), kTypeDateTime);
  EXPECT_EQ(TextOf(value), u"20240229130507089");  // the sub-millisecond part is not kept
  CValue words;
  // The overload that takes the date word and the milliseconds must give the same value as the one
  // that takes a whole CDateTime.
  words.SetDateTime(dateTime.m_date.Word(), dateTime.m_nMilliseconds);
  EXPECT_EQ(TextOf(words), TextOf(value));
}

}  // namespace value_accessors_test
}  // namespace qz
