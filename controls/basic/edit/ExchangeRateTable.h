#pragma once
// The exchange-rate table of the object-services module (qz240obj), read through its
// export OBJ_pclGetTauxDeChange. The table belongs to that module: this side reads it
// at every conversion and never frees it. Its layout is shared in memory with the
// module (the offsets below are those of the 32-bit build; pointers widen on 64-bit).
//
// Amounts are currency values (the 10-byte CDecimal form of a language value); an
// amount whose top word is 0x8000 and whose other words are 0 is the invalid amount
// a failed conversion writes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/values/Decimal.h"

namespace qz {

// Characters of one currency name (not necessarily terminated).
inline constexpr size_t kCurrencyNameChars = 8;
// The rate of the reference currency (rates count millionths).
inline constexpr int32_t kReferenceRate = 1000000;
// GetExchangeRate's answer for no usable rate.
inline constexpr int32_t kNoRate = -2;
// Index -1 of a side: the table's default for that side.
inline constexpr int32_t kDefaultCurrencyIndex = -1;
// The export that answers the table (no arguments).
inline constexpr char kExchangeRateExport[] = "OBJ_pclGetTauxDeChange";

extern "C" {
struct CExchangeRateTable {
  const int32_t* pRates;                         // units per reference unit, × 1,000,000
  const char16_t (*pNames)[kCurrencyNameChars];  // one name per currency
  uint16_t nCount;
  int16_t nInputDefault;
  int16_t nValueDefault;
};
using GetExchangeRateTableFn = const CExchangeRateTable* (*)();
}

#if UINTPTR_MAX == 0xFFFFFFFF
static_assert(offsetof(CExchangeRateTable, pNames) == 4);
static_assert(offsetof(CExchangeRateTable, nCount) == 8);
static_assert(offsetof(CExchangeRateTable, nInputDefault) == 10);
static_assert(offsetof(CExchangeRateTable, nValueDefault) == 12);
static_assert(sizeof(CExchangeRateTable) == 16);
#endif

// The index a side's index designates: -1 takes the side's default. Answers -1 when
// there is no table, the table is empty or the index (after the default) is not
// 0 <= i < count: a saved 16-bit index such as -5 designates nothing.
int32_t ResolveCurrencyIndex(const CExchangeRateTable* table, int32_t index, bool inputSide);

// The rate of an index: kNoRate without a table, for an index that designates
// nothing, and for a stored rate <= 0 (a rate is a divisor: it must be positive).
int32_t GetExchangeRate(const CExchangeRateTable* table, int32_t index, bool inputSide);

// The name of an index (its trailing zeros cut): empty without a table or for an
// index that designates nothing.
std::u16string_view GetCurrencyName(const CExchangeRateTable* table, int32_t index, bool inputSide);

// The invalid amount (top word 0x8000, the rest 0).
CDecimal InvalidCurrencyAmount();
bool IsInvalidCurrencyAmount(const CDecimal& amount);

// out = amount / (source / 1,000,000) × (target / 1,000,000). Equal rates copy the
// amount; a rate of exactly 1,000,000 skips its step. False (out is the invalid
// amount) when a rate is not positive or a step overflows.
bool ConvertCurrency(const CDecimal& amount, CDecimal& out, int32_t sourceRate, int32_t targetRate);

}  // namespace qz
