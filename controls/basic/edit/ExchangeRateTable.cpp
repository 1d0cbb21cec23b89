/*
 * Looks up rates and names in a currency table and converts amounts between two rates. Both
 * lookups pass their index through ResolveCurrencyIndex first, so defaults and bad indexes are
 * treated alike. A failed rate lookup can go straight into the conversion: its negative answer is
 * refused there and comes out as the invalid amount.
 */
#include "controls/basic/edit/ExchangeRateTable.h"

namespace qz {

int32_t ResolveCurrencyIndex(const CExchangeRateTable* table, int32_t index, bool inputSide) {
  if (!table || table->nCount == 0 || !table->pRates) return -1;
  if (index == kDefaultCurrencyIndex) index = inputSide ? table->nInputDefault : table->nValueDefault;
  return index >= 0 && index < int32_t{table->nCount} ? index : -1;
}

int32_t GetExchangeRate(const CExchangeRateTable* table, int32_t index, bool inputSide) {
  const int32_t at = ResolveCurrencyIndex(table, index, inputSide);
  if (at < 0) return kNoRate;
  const int32_t rate = table->pRates[at];
  return rate > 0 ? rate : kNoRate;
}

std::u16string_view GetCurrencyName(const CExchangeRateTable* table, int32_t index, bool inputSide) {
  const int32_t at = ResolveCurrencyIndex(table, index, inputSide);
  if (at < 0 || !table->pNames) return {};
  const char16_t* name = table->pNames[at];
  size_t length = 0;
  while (length < kCurrencyNameChars && name[length] != 0) ++length;
  // The view points into the table's own memory, so it must not outlive the table. Eight
  // characters without a zero give a name of full length.
  return {name, length};
}

CDecimal InvalidCurrencyAmount() {
  CDecimal amount;
  amount.Words()[CDecimal::kWordCount - 1] = 0x8000;
  return amount;
}

bool IsInvalidCurrencyAmount(const CDecimal& amount) { return amount == InvalidCurrencyAmount(); }

namespace {

// The rate as a decimal number of units (rate / 1,000,000).
CDecimal RateAsDecimal(int32_t rate) {
  CDecimal factor;
  // The raw integer counts millionths: the rate itself.
  const uint32_t raw = static_cast<uint32_t>(rate);
  // A rate of 6559570 splits into the low word 5970 and the next word 100.
  factor.Words()[0] = static_cast<uint16_t>(raw & 0xFFFF);
  factor.Words()[1] = static_cast<uint16_t>(raw >> 16);
  return factor;
}

}  // namespace

bool ConvertCurrency(const CDecimal& amount, CDecimal& out, int32_t sourceRate, int32_t targetRate) {
  // Written before amount is read, so out must be a different object. Each early return below then
  // leaves the invalid amount.
  out = InvalidCurrencyAmount();
  if (sourceRate <= 0 || targetRate <= 0) return false;
  CDecimal result = amount;
  if (sourceRate != targetRate) {
    if (sourceRate != kReferenceRate && !result.Divide(RateAsDecimal(sourceRate))) return false;
    if (targetRate != kReferenceRate && !result.Multiply(RateAsDecimal(targetRate))) return false;
  }
  out = result;
  return true;
}

}  // namespace qz
