/*
 * Checks the readers of posted text: numbers, dates, indexes, separated fields, boolean members,
 * request parameters and JSON values. The number tests are tables of a text, whether it is
 * accepted and the value expected. Before each call the output gets a marker value, so a row also
 * shows what a refused text does to it. Small fakes stand in for the host: a structure answering
 * member texts, a helper recording the pair it is given, and a JSON value counting how often it is
 * handed over and released.
 */
#include "engine/browser/PostedValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/framework/browser/EventHelper.h"
#include "engine/browser/tests/BrowserTestSupport.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/time/DateTime.h"

namespace qz::test {
namespace {

struct IntegerCase {
  const char* pszText;
  bool bAllowMinus;
  bool bOk;
  // Compared only when bOk is true; in refused rows the 0 is just a filler.
  int32_t nValue;
};

TEST(PostedValuesTest, ParsePostedIntegerRefusesWhatDoesNotFit) {
  // The limits are tested on both sides: 2147483647 is read and 2147483648 refused, -2147483648 is
  // read and -2147483649 refused. Leading zeros do not count towards overflow, so the long row
  // ending in 42 must still give 42; a reader that judged by the number of digits would fail it. A
  // lone '-' is refused because at least one digit must follow.
  const IntegerCase cases[] = {
      {nullptr, true, false, 0},
      {"", true, false, 0},
      {"x1", true, false, 0},
      {"12abc", false, false, 0},
      {"1.9", false, false, 0},
      {"1e308", false, false, 0},
      {"1 ", false, false, 0},
      {"+1", true, false, 0},
      {"007", false, true, 7},
      {"-5", false, false, 0},
      {"-5", true, true, -5},
      {"-", true, false, 0},
      {"-x", true, false, 0},
      {"--1", true, false, 0},
      {" 1", true, false, 0},
      {"2147483647", false, true, 2147483647},
      {"2147483648", false, false, 0},
      {"-2147483648", true, true, INT32_MIN},
      {"-2147483649", true, false, 0},
      {"99999999999999999999999", true, false, 0},
      {"000000000000000000000042", false, true, 42},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(c.pszText ? c.pszText : "(null)");
    // No accepted row yields 777, so finding it afterwards proves that a refused text left the
    // output untouched.
    int32_t out = 777;
    EXPECT_EQ(ParsePostedInteger(c.pszText, c.bAllowMinus, out), c.bOk);
    EXPECT_EQ(out, c.bOk ? c.nValue : 777);
  }
}

struct UInt64Case {
  const char* pszText;
  bool bOk;
  // Compared in refused rows too, unlike the value in IntegerCase.
  uint64_t nValue;
};

TEST(PostedValuesTest, ParsePostedUInt64RefusesWhatDoesNotFit) {
  // Two rows overflow in different ways: 18446744073709551616 is the maximum plus 1 and goes over
  // on its last digit, while 184467440737095516150 is the maximum times ten and has one digit too
  // many. Text after the digits, such as ",rest" or ".5", refuses the whole value instead of
  // ending it.
  const UInt64Case cases[] = {
      {nullptr, false, 0},
      {"", false, 0},
      {"-1", false, 0},
      {"18446744073709551615", true, UINT64_MAX},
      {"18446744073709551616", false, 0},
      {"184467440737095516150", false, 0},
      {"1700000000000", true, 1700000000000ull},
      {"1700000000000,rest", false, 0},
      {"1700000000000.5", false, 0},
  };
  for (const UInt64Case& c : cases) {
    SCOPED_TRACE(c.pszText ? c.pszText : "(null)");
    uint64_t out = 777;
    EXPECT_EQ(ParsePostedUInt64(c.pszText, out), c.bOk);
    // A refused text must set the output to 0, replacing the 777; the 32-bit reader keeps the old
    // value instead. Callers of the two readers can't rely on the same behaviour after a failure.
    EXPECT_EQ(out, c.nValue);
  }
}

// A whole text of digits, a '-' first only where the range goes below 0, within the
// range at both ends (64-bit ends included).
TEST(PostedValuesTest, IntegersInARangeAreReadExactly) {
  // The same "-1" is refused for 1..3 and read for -1..3, and "-0" is read as 0 once the range
  // admits a minus. The last row has its least value above its most, 3..1, a range that holds
  // nothing, so even a well-formed "5" is refused.
  const struct {
    const char* pszText;
    int64_t nLeast;
    int64_t nMost;
    bool bOk;
    int64_t nValue;
  } cases[] = {
      {"1", 1, 3, true, 1},
      {"3", 1, 3, true, 3},
      {"0", 1, 3, false, 0},
      {"4", 1, 3, false, 0},
      {"-1", 1, 3, false, 0},
      {"-1", -1, 3, true, -1},
      {"-2", -1, 3, false, 0},
      {"-0", -1, 3, true, 0},
      {"-", -1, 3, false, 0},
      {"", 0, 3, false, 0},
      {"2.0", 0, 3, false, 0},
      {"2e0", 0, 3, false, 0},
      {"9223372036854775807", 0, INT64_MAX, true, INT64_MAX},
      {"9223372036854775808", 0, INT64_MAX, false, 0},
      {"-9223372036854775808", INT64_MIN, 0, true, INT64_MIN},
      {"-9223372036854775809", INT64_MIN, 0, false, 0},
      {"5", 3, 1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pszText << " in " << c.nLeast << ".." << c.nMost);
    int64_t out = 777;
    EXPECT_EQ(ParsePostedIntegerInRange(c.pszText, c.nLeast, c.nMost, out), c.bOk);
    EXPECT_EQ(out, c.bOk ? c.nValue : 777);
  }
}

// A real as a browser's script writes it, within the range; no blank, '+', hexadecimal
// form, bare point or word.
TEST(PostedValuesTest, RealsInARangeAreReadInTheScriptsForm) {
  // The loop uses the range -100 to 100 for all rows. "1e2" is exactly 100 and shows that the
  // upper end is included. "1e308" is a finite double refused by the range alone, while "1e400" is
  // beyond what a double can hold.
  const struct {
    const char* pszText;
    bool bOk;
    double dValue;
  } cases[] = {
      {"1", true, 1},         {"-2.5", true, -2.5}, {"1.9", true, 1.9}, {"1e2", true, 100}, {"1.5E-1", true, 0.15},
      {"2e+0", true, 2},      {"1e308", false, 0},  {"-101", false, 0}, {"101", false, 0},  {" 1", false, 0},
      {"1 ", false, 0},       {"+1", false, 0},     {".5", false, 0},   {"5.", false, 0},   {"0x10", false, 0},
      {"Infinity", false, 0}, {"NaN", false, 0},    {"1e", false, 0},   {"", false, 0},     {"-", false, 0},
      {"1e400", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszText);
    double out = 777;
    EXPECT_EQ(ParsePostedRealInRange(c.pszText, -100, 100, out), c.bOk);
    // The comparison is exact, without a tolerance, so "1.5E-1" has to give the same double as the
    // literal 0.15.
    EXPECT_EQ(out, c.bOk ? c.dValue : 777);
  }
}

TEST(PostedValuesTest, ParsePostedDateRefusesDatesOutOfRange) {
  CDateTime date;
  // The text counts milliseconds from the start of 1970: 86400001 is one day of 86400000 plus 1,
  // hence 2 January with a final argument of 1.
  ASSERT_TRUE(ParsePostedDate("86400001", date));
  EXPECT_EQ(date, CDateTime(1970, 1, 2, 1));
  ASSERT_TRUE(ParsePostedDate("1700000000000", date));
  EXPECT_EQ(date.ToUnixMilliseconds(), 1700000000000);

  const CDateTime kept(2001, 2, 3);
  // 9223372036854775807 still fits a signed 64-bit integer but is refused, so the range of dates
  // is narrower than that of the number itself.
  const char* refused[] = {
      "",      "x",  "-1", "9223372036854775808", "18446744073709551615", "9223372036854775807", "99999999999999999999",
      "1e308", "1.9"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    // Set again before each text, so that a date changed by one row cannot affect the check of the
    // next.
    date = kept;
    EXPECT_FALSE(ParsePostedDate(text, date));
    EXPECT_EQ(date, kept);
  }
}

TEST(PostedValuesTest, PostedIndexesAreRangeChecked) {
  struct Case {
    const char* pszText;
    int32_t nCount;
    // An index is good from 0 to nCount - 1: with a count of 5, "4" is read, and with a count of 0
    // no index is.
    bool bOk;
  } cases[] = {{"0", 1, true}, {"1", 1, false}, {"-1", 5, false}, {"4", 5, true},
               {"2147483647", 5, false}, {"3", 0, false}, {"9999999999", 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszText);
    // -9 can't be a valid index, so it shows that a refusal leaves the output alone.
    int32_t out = -9;
    EXPECT_EQ(ParsePostedIndex(c.pszText, c.nCount, out), c.bOk);
    if (!c.bOk) {
      EXPECT_EQ(out, -9);
    }
  }
  EXPECT_TRUE(IsPostedIndexInRange(0, 1));
  EXPECT_FALSE(IsPostedIndexInRange(-1, 1));
  // The index equals the count and is refused even at the largest 64-bit value, where adding 1 to
  // the index to compare would overflow.
  EXPECT_FALSE(IsPostedIndexInRange(INT64_MAX, INT64_MAX));
}

TEST(PostedValuesTest, PipeFieldsStopAtTheLength) {
  struct Case {
    int32_t n;
    const char* pszText;
    int32_t nLength;
    bool bOk;
    const char* pszField;
  } cases[] = {
      {0, "name|value", 10, true, "name"}, {1, "name|value", 10, true, "value"}, {2, "name|value", 10, false, ""},
      {1, "name|value", 7, true, "va"},    {1, "name|value", 5, false, ""},     {0, "|value", 6, false, ""},
      {1, "a||b", 4, false, ""},           {2, "a||b", 4, true, "b"},           {0, "", 0, false, ""},
      {-1, "a|b", 3, false, ""},           {1, "a|b", 99, true, "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pszText << " field " << c.n << " length " << c.nLength);
    const char* field = nullptr;
    int32_t length = -1;
    EXPECT_EQ(GetPipeField(c.n, c.pszText, c.nLength, field, length), c.bOk);
    if (c.bOk) {
      // The field is a pointer and a length into the text; what follows it may be '|' or more
      // characters, so it must not be read as a terminated string.
      EXPECT_EQ(std::string(field, static_cast<size_t>(length)), c.pszField);
    }
  }
}

TEST(PostedValuesTest, CommaFields) {
  const char* cursor = "12,,abc";
  CRefBuffer field;
  // The answer tells whether a comma was found, not whether a field was read. The last field
  // therefore comes with false and a null cursor, and a loop that stops on false before using the
  // field would lose "abc". One more call on the null cursor answers false and empties the field.
  EXPECT_TRUE(TakeUpToComma(cursor, field));
  EXPECT_STREQ(field.GetText(), "12");
  EXPECT_TRUE(TakeUpToComma(cursor, field));
  EXPECT_TRUE(field.IsEmpty());
  EXPECT_FALSE(TakeUpToComma(cursor, field));
  EXPECT_STREQ(field.GetText(), "abc");
  EXPECT_EQ(cursor, nullptr);
  EXPECT_FALSE(TakeUpToComma(cursor, field));
  EXPECT_TRUE(field.IsEmpty());

  cursor = "a,b";
  // Moves the cursor just past the comma without copying the text; when no comma is left the
  // cursor becomes null, and a further call accepts that null.
  EXPECT_TRUE(SkipToComma(cursor));
  EXPECT_STREQ(cursor, "b");
  EXPECT_FALSE(SkipToComma(cursor));
  EXPECT_EQ(cursor, nullptr);
  EXPECT_FALSE(SkipToComma(cursor));
}

class PostedStructure final : public IPostedStructure {
 public:
  const char* GetMemberText(const char* name) override {
    if (std::strcmp(name, "on") == 0) return "1";
    if (std::strcmp(name, "off") == 0) return "0";
    if (std::strcmp(name, "huge") == 0) return "99999999999";
    if (std::strcmp(name, "minus") == 0) return "-1";
    // Null stands for a member that is absent, the case of the name "none" below.
    return nullptr;
  }
};

TEST(PostedValuesTest, BooleanMembers) {
  PostedStructure structure;
  const std::pair<const char*, uint8_t> cases[] = {{"on", 1}, {"off", 0}, {"huge", 0}, {"minus", 0}, {"none", 0}};
  for (const auto& [name, expected] : cases) {
    // 9 is neither 0 nor 1, so each row also proves that the output is written, even for an absent
    // member or for "huge", whose number exceeds 32 bits.
    uint8_t out = 9;
    ReadBooleanMember(structure, name, out);
    EXPECT_EQ(out, expected) << name;
  }
}

class RecordingHelper final : public CControlEventHelper {
 public:
  RecordingHelper() : CControlEventHelper(nullptr) {}
  bool VisitMember(const char* name, int32_t nameLength, const char* value, int32_t valueLength, void*,
                   CXError*) override {
    // Name and value arrive with their lengths and are copied by them, since the name is followed
    // by '|' in the pair.
    seen = std::string(name, static_cast<size_t>(nameLength)) + "=" + std::string(value, static_cast<size_t>(valueLength));
    return true;
  }
  std::string seen;
};

TEST(PostedValuesTest, PipePairsGoToTheHelper) {
  RecordingHelper helper;
  EXPECT_TRUE(VisitPipePair(helper, "MARQUEUR|{\"a\":1}", nullptr, nullptr));
  EXPECT_EQ(helper.seen, "MARQUEUR={\"a\":1}");
  // A pair needs a separator and a name before it; a text without '|', one starting with '|' and a
  // null text all answer false.
  EXPECT_FALSE(VisitPipePair(helper, "MARQUEUR", nullptr, nullptr));
  EXPECT_FALSE(VisitPipePair(helper, "|x", nullptr, nullptr));
  EXPECT_FALSE(VisitPipePair(helper, nullptr, nullptr, nullptr));
  // The base helper handles no member.
  CControlEventHelperBase base(nullptr);
  // Well formed, yet false: the answer depends on the helper as well as on the text.
  EXPECT_FALSE(VisitPipePair(base, "a|b", nullptr, nullptr));
}

class PostedParameterTest : public BrowserServicesFixture {};
INSTANTIATE_TEST_SUITE_P(BothServices, PostedParameterTest, kBothServices, ServicesName);

TEST_P(PostedParameterTest, ParametersComeFromTheRequest) {
  GivenRequestParameter("QZ_PARAM_", "3");
  CRefBuffer out;
  EXPECT_TRUE(GetPostedParameter(Services(), "QZ_PARAM_", nullptr, out));
  EXPECT_STREQ(out.GetText(), "3");
  // The buffer still holds "3" from the call before, so this shows that a missing parameter clears
  // it.
  EXPECT_FALSE(GetPostedParameter(Services(), "OTHER", nullptr, out));
  EXPECT_TRUE(out.IsEmpty());
}

// A JSON value of the host's service, counting its releases.
class FakeJsonValue final : public IPostedJsonValue {
 public:
  FakeJsonValue(int32_t kind, int32_t answer, int* releases) : m_kind(kind), m_answer(answer), m_releases(releases) {}
  int32_t GetKind() override { return m_kind; }
  int32_t HandContent(IPostedJsonTarget&, CXError*) override {
    ++handed;
    return m_answer;
  }
  // Only counts, through a pointer to the test's own variable; the object lives on the test's
  // stack and must not delete itself.
  void Release() override { ++*m_releases; }
  int handed = 0;

 private:
  int32_t m_kind;
  int32_t m_answer;
  int* m_releases;
};

class JsonServices final : public CFakeBrowserServices {
 public:
  IPostedJsonValue* ParsePostedJson(const char* text, CXError*) override {
    // Any text but "{}" gives null, which plays the part of a parse failure.
    return std::strcmp(text, "{}") == 0 ? value : nullptr;
  }
  IPostedJsonValue* value = nullptr;
};

TEST(PostedJsonTest, TheValueIsReleasedInEveryCase) {
  JsonServices services;
  IPostedJsonTarget target;
  int releases = 0;
  FakeJsonValue object(1, 1, &releases);
  services.value = &object;
  EXPECT_TRUE(ReadPostedJson(services, "{}", 1, target, nullptr));
  EXPECT_FALSE(ReadPostedJson(services, "{}", 2, target, nullptr));  // another kind: not handed over
  EXPECT_FALSE(ReadPostedJson(services, "not json", 1, target, nullptr));
  EXPECT_EQ(object.handed, 1);
  // The first two calls each got a value and released it, though only the first handed it over;
  // the third got no value, so there was nothing to release.
  EXPECT_EQ(releases, 2);
  // Answers 0 when handed over: the read must then fail but still release the value, bringing the
  // shared count from 2 to 3.
  FakeJsonValue refusing(1, 0, &releases);
  services.value = &refusing;
  EXPECT_FALSE(ReadPostedJson(services, "{}", 1, target, nullptr));
  EXPECT_EQ(releases, 3);
}

}  // namespace
}  // namespace qz::test
