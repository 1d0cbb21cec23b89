/*
 * Checks how message templates expand: numbered inserts, printf parts between exclamation marks
 * and percent escapes go in, UTF-16 text comes out. A table of cases covers typed formatting, and
 * further tests cover inserts that are named but not passed and the width of pointers. The last
 * test formats into module strings and feeds those back as inserts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/errors/MessageTemplate.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefString.h"
#include "foundation/testing/TestAllocator.h"

namespace qz {
namespace {

// The inserts are handed over as a pointer and a count. The array behind the list lives until the
// caller's full expression ends, which is long enough for the expansion.
std::u16string Expand(const char16_t* tmpl, std::initializer_list<CMessageInsert> inserts) {
  std::u16string out;
  AppendFromTemplate(out, tmpl, MessageInserts(inserts.begin(), inserts.size()));
  return out;
}

TEST(MessageTemplate, InsertsAreTypedAndFormatted) {
  struct Case {
    const char16_t* tmpl;
    std::vector<CMessageInsert> inserts;
    const char16_t* expected;
  };
  // The type of the insert sets the width, not the directive: -1 under x gives 8 digits as a
  // 32-bit value and 16 as int64_t. An integer given to an f directive is converted, so 7 prints
  // as 7.000.
  const std::vector<Case> cases = {
      {u"<%1> et %2", {u"a", 5}, u"<a> et 5"},
      {u"%2%1", {u"x", u"y"}, u"yx"},
      {u"%1!d!", {-5}, u"-5"},
      {u"%1!u!", {4000000000u}, u"4000000000"},
      {u"%1!I64d!", {std::numeric_limits<int64_t>::min()}, u"-9223372036854775808"},
      {u"%1!08X!", {255}, u"000000FF"},
      {u"%1!x!", {-1}, u"ffffffff"},
      {u"%1!x!", {int64_t{-1}}, u"ffffffffffffffff"},
      {u"%1!.2f!", {3.14159}, u"3.14"},
      {u"%1", {2.5}, u"2.5"},
      {u"%1!1.3f! s", {7}, u"7.000 s"},
      {u"[%1!5s!]", {u"ab"}, u"[   ab]"},
      {u"[%1!-5s!]", {u"ab"}, u"[ab   ]"},
      {u"[%1!.2s!]", {u"abcdef"}, u"[ab]"},
      {u"%1!d!", {u"texte"}, u"texte"},  // a text given to a number directive prints as the text
      {u"%1!c!", {65}, u"A"},
      {u"%1", {"\xC3\xA9t\xC3\xA9"}, u"été"},  // narrow inserts are UTF-8
      {u"%1", {static_cast<const char16_t*>(nullptr)}, u""},
      {u"100%% %n%tfin", {}, u"100% \r\n\tfin"},
      {u"coupé%0 ici", {}, u"coupé"},
      {u"%. %! %z", {}, u". ! z"},
      {u"%1!zz", {u"a"}, u"a!zz"},  // a malformed printf part stays as text
      {u"fin %", {}, u"fin %"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    std::u16string out;
    AppendFromTemplate(out, cases[i].tmpl, cases[i].inserts);
    EXPECT_EQ(out, cases[i].expected) << "case " << i;
  }
}

TEST(MessageTemplate, MissingInsertsRenderEmpty) {
  // More inserts named than passed: the missing ones are empty; nothing is read past
  // the list (run under the address sanitizer).
  EXPECT_EQ(Expand(u"<%1><%2><%3!d!><%99>", {u"a"}), u"<a><><><>");
  EXPECT_EQ(Expand(u"%1 %2", {}), u" ");
  EXPECT_EQ(Expand(u"[%2!5s!]", {1}), u"[]");  // not even padded
  std::vector<CMessageInsert> twelve;
  // Insert n holds the value n, so the expected text repeats the numbers named in the template.
  for (int i = 1; i <= 12; ++i) twelve.emplace_back(i);
  std::u16string out;
  AppendFromTemplate(out, u"%12-%1-%10", twelve);
  EXPECT_EQ(out, u"12-1-10");
}

TEST(MessageTemplate, PointerPrintsAllItsHexDigits) {
  const std::u16string text = Expand(u"%1", {reinterpret_cast<const void*>(uintptr_t{0xAB})});
  // Two digits per byte with leading zeros kept: 16 characters for 8-byte pointers.
  EXPECT_EQ(text.size(), 2 * sizeof(void*));
  EXPECT_EQ(text.substr(text.size() - 2), u"AB");
}

class MessageTemplateStrings : public test::ProcessStateFixture {};

TEST_F(MessageTemplateStrings, IntoModuleStrings) {
  const CMessageInsert inserts[] = {u"QZPage", 3};
  CRefString ref;
  EXPECT_TRUE(FormatFromTemplate(u"%1 v%2", ref, inserts));
  EXPECT_EQ(std::u16string(ref.GetText()), u"QZPage v3");
  COwnedString owned;
  EXPECT_TRUE(FormatFromTemplateOwned(u"<%1>", owned, inserts));
  EXPECT_EQ(std::u16string(owned.GetText()), u"<QZPage>");
  // With two inserts passed, %3 expands to nothing: the answer is false and the earlier "<QZPage>"
  // is emptied, not kept. That is why the last line below ends right after the slash.
  EXPECT_FALSE(FormatFromTemplateOwned(u"%3", owned, inserts));
  EXPECT_TRUE(owned.IsEmpty());
  // Module strings are inserts too.
  EXPECT_EQ(Expand(u"%1/%2", {ref, owned}), u"QZPage v3/");
}

}  // namespace
}  // namespace qz
