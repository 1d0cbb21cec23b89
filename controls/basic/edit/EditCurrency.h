#pragma once
// The currency link of an edit control: amounts are typed and shown in the input
// currency, held (property 1) in the value currency, a text "= <amount> <name>" can
// give their value in a third currency, and the edit control the link names receives
// the converted amount. The rates come from the object-services module's table
// (ExchangeRateTable.h), borrowed, read at every conversion; without a table every
// rate is missing and every conversion gives the invalid amount.
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/basic/edit/ExchangeRateTable.h"

namespace qz {

class CEditControl;
class CSerialStream;
class CValue;

// The block of the link inside the edit control's saved state.
inline constexpr int32_t kCurrencyVersion = 701;
inline constexpr int32_t kCurrencyOlderVersion = 700;
// The largest third-currency index a saved state may hold (a larger one is none).
inline constexpr int32_t kMaxThirdCurrency = 20;
// Decimal styles: 0 to 5 round to that many decimals, 6 leaves the amount as it is.
inline constexpr int32_t kNoDecimalStyle = 6;
// The decimal style of the converted-amount text.
inline constexpr int32_t kConvertedTextStyle = 2;
// The option word (the second) that switches the converted-amount text on.
inline constexpr int32_t kConvertedTextOption = 1;

// An amount of a language value: its CDecimal when the value is a currency amount.
bool GetCurrencyAmount(const CValue& value, CDecimal& out);
void SetCurrencyAmount(CValue& value, const CDecimal& amount);
// Rounds to the decimal style (0..5); other styles leave it. False on overflow.
bool ApplyDecimalStyle(CDecimal& amount, int32_t style);

class CEditCurrency {
 public:
  explicit CEditCurrency(const CExchangeRateTable* table) : m_pTable(table) {}

  const CExchangeRateTable* GetTable() const { return m_pTable; }
  void SetTable(const CExchangeRateTable* table) { m_pTable = table; }

  int32_t GetInputIndex() const { return m_nInputIndex; }
  void SetInputIndex(int32_t index) { m_nInputIndex = static_cast<int16_t>(index); }
  int32_t GetValueIndex() const { return m_nValueIndex; }
  void SetValueIndex(int32_t index) { m_nValueIndex = static_cast<int16_t>(index); }
  int32_t GetThirdIndex() const { return m_nThirdIndex; }
  void SetThirdIndex(int32_t index) { m_nThirdIndex = static_cast<int16_t>(index); }
  int32_t GetOption(int32_t i) const { return m_anOptions[i]; }
  void SetOption(int32_t i, int32_t value) { m_anOptions[i] = value; }
  const std::u16string& GetLinkedName() const { return m_sLinkedName; }
  void SetLinkedName(std::u16string_view name) { m_sLinkedName.assign(name); }
  int32_t GetExtraWord() const { return m_nExtraWord; }
  void SetExtraWord(int32_t word) { m_nExtraWord = word; }
  int32_t GetDecimalStyle() const { return m_nDecimalStyle; }
  void SetDecimalStyle(int32_t style) { m_nDecimalStyle = style; }

  // The rate and the name of an index of a side (ExchangeRateTable.h).
  int32_t GetRate(int32_t index, bool inputSide) const { return GetExchangeRate(m_pTable, index, inputSide); }
  std::u16string_view GetName(int32_t index, bool inputSide) const {
    return GetCurrencyName(m_pTable, index, inputSide);
  }

  // The value converted from the source index (rate of the given side) to the target
  // index (rate of the other side). A value that is not a currency amount gives the
  // amount 0; a missing rate or a failed conversion the invalid amount.
  void Convert(const CValue& value, int32_t source, CValue& out, int32_t target, bool inputSide) const;
  // An amount typed in the input currency as the value currency's amount, with the
  // decimal style.
  void ConvertTyped(const CValue& typed, CValue& out) const;
  // A value held in the value currency as the input currency's amount (for display).
  void ConvertForDisplay(const CValue& value, CValue& out) const;
  // An amount received from a linked control (in its value currency, `source`) as
  // this link's value currency, with the decimal style.
  void ConvertReceived(int32_t source, const CValue& value, CValue& out) const;
  // "= <amount> <name>" in the third (or another) currency; empty unless the
  // converted-amount option is on and the value is a currency amount.
  void GetConvertedText(const CValue& value, std::u16string& out) const;

  // The guard list of a propagation holds one entry per control reached: its name
  // followed by ','. True when `name`'s entry is one of the list's entries (a whole
  // entry: "A," is not in "BA,").
  static bool GuardListHolds(std::u16string_view list, std::u16string_view name);

  // Block 701 (or the older 700 without a third currency), in the stream's narrow text
  // mode for the linked name. Out-of-range saved values are brought back: a third
  // index above 20 (or below -1) is none, a decimal style outside 0..6 is 6.
  void Save(CSerialStream& stream) const;
  void Load(CSerialStream& stream);

 private:
  int16_t m_nInputIndex = 0;
  int16_t m_nValueIndex = 0;
  int16_t m_nThirdIndex = -1;
  int32_t m_anOptions[3] = {1, 1, 1};
  std::u16string m_sLinkedName;
  int32_t m_nExtraWord = 0;
  int32_t m_nDecimalStyle = kNoDecimalStyle;
  const CExchangeRateTable* m_pTable;
};

}  // namespace qz
