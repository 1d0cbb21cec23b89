// Currency conversion: the rate table's reads, the conversion, the guard list of a
// propagation and the link's saved block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/basic/edit/EditCurrency.h"
#include "controls/basic/masks/InputMask.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace {

// Indexes 2 and 3 are valid but hold a zero and a negative rate, which the rate lookup has to
// refuse.
const int32_t kRates[] = {1000000, 6559570, 0, -3000000};
const char16_t kNames[][kCurrencyNameChars] = {u"EUR", u"FRF", u"ZERO", u"NEG"};
// Four currencies, with FRF (1) as the input default and EUR (0) as the value default, so that
// mixing up the two sides shows.
const CExchangeRateTable kTable{kRates, kNames, 4, 1, 0};
// The arrays are filled, so only the count of 0 can make the lookups refuse this table.
const CExchangeRateTable kEmpty{kRates, kNames, 0, 0, 0};

CDecimal Amount(const char* text) {
  CDecimal amount;
  EXPECT_NE(amount.Parse(std::string_view(text)), nullptr) << text;
  return amount;
}
// The invalid amount is told apart before formatting, so that a row can simply expect the word.
std::string TextOf(const CDecimal& amount) {
  if (IsInvalidCurrencyAmount(amount)) return "invalid";
  COwnedString text;
  amount.ToText(text);
  return platform::Utf16ToUtf8(text.GetText() ? text.GetText() : u"");
}

TEST(CurrencyTableTest, RatesAreReadOnlyForValidIndexesAndPositiveRates) {
  const struct {
    const char* what;
    const CExchangeRateTable* table;
    int32_t index;
    bool inputSide;
    int32_t rate;
    const char* name;
  } cases[] = {
      {"first", &kTable, 0, true, 1000000, "EUR"},
      {"second", &kTable, 1, false, 6559570, "FRF"},
      {"input default", &kTable, -1, true, 6559570, "FRF"},
      {"value default", &kTable, -1, false, 1000000, "EUR"},
      {"a zero rate", &kTable, 2, true, kNoRate, "ZERO"},
      {"a negative rate", &kTable, 3, true, kNoRate, "NEG"},
      {"the count", &kTable, 4, true, kNoRate, ""},
      {"a saved -5", &kTable, -5, true, kNoRate, ""},
      {"-2", &kTable, -2, true, kNoRate, ""},
      {"a large index", &kTable, 40000, true, kNoRate, ""},
      {"an empty table", &kEmpty, 0, true, kNoRate, ""},
      {"no table", nullptr, 0, true, kNoRate, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GetExchangeRate(c.table, c.index, c.inputSide), c.rate);
    // A refused rate does not empty the name (ZERO and NEG are still answered); a refused index
    // does.
    EXPECT_EQ(platform::Utf16ToUtf8(GetCurrencyName(c.table, c.index, c.inputSide)), c.name);
  }
}

// Rates count millionths, so 10 from 2000000 to 3000000 is 10 / 2 × 3 = 15. In the overflow row a
// source rate of 1 means 0.000001: the division would have to give 6 × 10^23, which does not fit a
// 10-byte amount.
TEST(CurrencyTableTest, ConversionDividesBySourceAndMultipliesByTarget) {
  const struct {
    const char* amount;
    int32_t source;
    int32_t target;
    bool ok;
    const char* result;
  } cases[] = {
      {"100", 1000000, 6559570, true, "655.957"},
      {"655.957", 6559570, 1000000, true, "100"},
      {"12.5", 6559570, 6559570, true, "12.5"},              // equal rates copy
      {"10", 2000000, 3000000, true, "15"},                  // both steps
      {"10", 0, 1000000, false, "invalid"},                  // a zero rate
      {"10", 1000000, -1000000, false, "invalid"},           // a negative rate never divides
      {"10", kNoRate, 1000000, false, "invalid"},            // no rate
      {"600000000000000000", 1, 1000000, false, "invalid"},  // overflow
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    CDecimal out;
    EXPECT_EQ(ConvertCurrency(Amount(c.amount), out, c.source, c.target), c.ok);
    EXPECT_EQ(TextOf(out), c.result);
  }
}

class EditCurrencyTest : public ElementFixture {};

// Typing converts from the input currency to the value currency and display converts back: 100 EUR
// × 6.55957 = 655.957 FRF. One link serves the steps in turn, so each starts from the settings the
// step before it left.
TEST_F(EditCurrencyTest, ValuesConvertBetweenTheSides) {
  CEditCurrency link(&kTable);
  link.SetInputIndex(0);
  link.SetValueIndex(1);
  CValue typed;
  SetCurrencyAmount(typed, Amount("100"));
  CValue held;
  link.ConvertTyped(typed, held);
  CDecimal amount;
  ASSERT_TRUE(GetCurrencyAmount(held, amount));
  EXPECT_EQ(TextOf(amount), "655.957");
  // Shown back in the input currency.
  CValue shown;
  link.ConvertForDisplay(held, shown);
  ASSERT_TRUE(GetCurrencyAmount(shown, amount));
  EXPECT_EQ(TextOf(amount), "100");
  // A decimal style rounds the typed amount.
  link.SetDecimalStyle(2);
  link.ConvertTyped(typed, held);
  ASSERT_TRUE(GetCurrencyAmount(held, amount));
  EXPECT_EQ(TextOf(amount), "655.96");
  // Not an amount: 0; an index without a usable rate: the invalid amount.
  CValue text;
  RequireRefOk(text.SetText(u"x"));
  link.ConvertTyped(text, held);
  ASSERT_TRUE(GetCurrencyAmount(held, amount));
  EXPECT_EQ(TextOf(amount), "0");
  // -5 designates no currency, so there is no rate to convert with. The decimal style of 2 is
  // still set here and must not turn the invalid amount into an ordinary one.
  link.SetValueIndex(-5);
  link.ConvertTyped(typed, held);
  ASSERT_TRUE(GetCurrencyAmount(held, amount));
  EXPECT_EQ(TextOf(amount), "invalid");
  // Without a table no index resolves; the caller still receives an amount, the invalid one.
  CEditCurrency unbound(nullptr);
  unbound.ConvertTyped(typed, held);
  ASSERT_TRUE(GetCurrencyAmount(held, amount));
  EXPECT_EQ(TextOf(amount), "invalid");
}

TEST_F(EditCurrencyTest, TheConvertedTextNamesTheOtherCurrency) {
  // The money mask takes its decimals from the computer's settings (French: two).
  struct Restore {
    // Declared before `system` and so destroyed after it: the scope that uses the locale has ended
    // by the time the locale is released here.
    IHostLocale* locale;
    ~Restore() {
      ResetRegionalSettingsForTesting();
      locale->Release();
    }
  } restore{static_cast<IHostLocale*>(testing::StandInHost().NewLocale(1))};
  const CScopedService<IHostLocale*> system(ModuleServices().masks.systemLocale, restore.locale);
  // Settings read earlier in the process must not decide the decimals of this test.
  ResetRegionalSettingsForTesting();
  CEditCurrency link(&kTable);
  link.SetInputIndex(0);
  link.SetValueIndex(0);
  CValue value;
  SetCurrencyAmount(value, Amount("100"));
  std::u16string text;
  link.GetConvertedText(value, text);
  // Input and value are both EUR: the target is the input default (FRF).
  EXPECT_EQ(platform::Utf16ToUtf8(text).substr(0, 2), "= ");
  // 100 × 6.55957 = 655.957, which two decimals round to 655,96.
  EXPECT_EQ(platform::Utf16ToUtf8(text), "= 655,96 FRF");
  // text.size() counts UTF-16 units but is applied to the UTF-8 form; the two lengths agree
  // because this text is all ASCII.
  EXPECT_EQ(platform::Utf16ToUtf8(text).substr(text.size() - 4), " FRF");
  link.SetOption(kConvertedTextOption, 0);
  // `text` still holds the previous result, so this also checks that the call empties it when the
  // option is off.
  link.GetConvertedText(value, text);
  EXPECT_TRUE(text.empty());
}

// An entry must match from its start up to its comma. A plain search for "A," would also accept
// "BA," and "X,AA,", and a comparison of the beginning alone would accept "AB,".
TEST(CurrencyGuardTest, EntriesAreComparedWhole) {
  const struct {
    const char16_t* list;
    const char16_t* name;
    bool holds;
  } cases[] = {
      {u"A,", u"A", true},   {u"BA,", u"A", false}, {u"X,A,", u"A", true},
      {u"AB,", u"A", false}, {u"", u"A", false},    {u"X,AA,", u"A", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CEditCurrency::GuardListHolds(c.list, c.name), c.holds) << platform::Utf16ToUtf8(c.list);
  }
}

std::vector<uint8_t> SavedLink(const CEditCurrency& link) {
  CSerialStream stream;
  link.Save(stream);
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}
CEditCurrencyRef LoadedLink(const std::vector<uint8_t>& bytes) {
  CSerialStream stream;
  stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Writing leaves the position at the end, and the load has to begin at the first byte.
  stream.Seek(0, kSeekFromStart);
  CEditCurrencyRef link(new CEditCurrency(nullptr));
  link->Load(stream);
  // The load must consume the block exactly, in either version, or whatever follows it in a longer
  // stream would be misread.
  EXPECT_EQ(stream.GetPosition(), bytes.size());
  return link;
}

TEST_F(EditCurrencyTest, TheSavedBlockReadsBothVersions) {
  CEditCurrency link(&kTable);
  link.SetInputIndex(1);
  link.SetValueIndex(-1);
  link.SetThirdIndex(2);
  link.SetLinkedName(u"SAI_Francs");
  link.SetDecimalStyle(2);
  link.SetExtraWord(77);
  const std::vector<uint8_t> bytes = SavedLink(link);
  // Saving the loaded link again compares the whole block at once, including the extra word, which
  // has no check of its own here.
  EXPECT_EQ(SavedLink(*LoadedLink(bytes)), bytes);

  // Version 700: no version word and no third currency.
  std::vector<uint8_t> older(bytes.begin() + 4, bytes.end() - 2);
  const CEditCurrencyRef old = LoadedLink(older);
  // Index and name would come out shifted if the load did not notice that the version word is
  // absent.
  EXPECT_EQ(old->GetInputIndex(), 1);
  EXPECT_EQ(old->GetThirdIndex(), -1);
  EXPECT_EQ(platform::Utf16ToUtf8(old->GetLinkedName()), "SAI_Francs");

  // Out-of-range saved values are brought back.
  std::vector<uint8_t> wild = bytes;
  // Only one byte of each value is replaced: 21 and 9 take the place of a saved 2 and 2.
  wild[wild.size() - 2] = 21;  // the third index
  wild[wild.size() - 6] = 9;   // the decimal style
  const CEditCurrencyRef brought = LoadedLink(wild);
  EXPECT_EQ(brought->GetThirdIndex(), -1);
  EXPECT_EQ(brought->GetDecimalStyle(), kNoDecimalStyle);
}

}  // namespace
}  // namespace qz::test
