#pragma once
// The currency link of an edit control: amounts are typed and shown in the input
// currency, held (property 1) in the value currency, a text "= <amount> <name>" can
// give their value in a third currency, and the edit control the link names receives
// the converted amount. The rates come from the object-services module's table
// (ExchangeRateTable.h), borrowed, read at every conversion; without a table every
// rate is missing and every conversion gives the invalid amount.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "controls/basic/edit/ExchangeRateTable.h"
#include "foundation/errors/EntryGuard.h"

namespace qz {

class CEditControl;
class CEditCurrencyFacade;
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

// Reference counted (1 at creation, the edit control's): the host's references, taken
// through the facade, keep the link alive after its control dropped it. Objects made
// with new are given back with Release, never deleted.
class CEditCurrency {
 public:
  explicit CEditCurrency(const CExchangeRateTable* table) : m_pTable(table) {}
  CEditCurrency(const CEditCurrency&) = delete;
  CEditCurrency& operator=(const CEditCurrency&) = delete;
  ~CEditCurrency();

  void AddRef() { ++m_nRefs; }
  // Answers the count left; the link is destroyed at 0.
  int32_t Release();
  // The property facade (made on first use, destroyed with the link) with one
  // reference for the caller, given back through the facade's Release.
  CEditCurrencyFacade* GetFacade();

  // The control whose mask shows the input currency's name: it refreshes the symbol
  // and its display whenever the link changes through the facade (null: none).
  void SetOwner(CEditControl* owner) { m_pOwner = owner; }
  CEditControl* GetOwner() const { return m_pOwner; }
  // Tells the owner that the link changed.
  void NotifyOwner();

  const CExchangeRateTable* GetTable() const { return m_pTable; }
  void SetTable(const CExchangeRateTable* table) { m_pTable = table; }

  int32_t GetInputIndex() const { return m_nInputIndex; }
  void SetInputIndex(int32_t index) { m_nInputIndex = static_cast<int16_t>(index); }
  int32_t GetValueIndex() const { return m_nValueIndex; }
  void SetValueIndex(int32_t index) { m_nValueIndex = static_cast<int16_t>(index); }
  int32_t GetThirdIndex() const { return m_nThirdIndex; }
  // -1 (none) to 20; another index is none.
  void SetThirdIndex(int32_t index) {
    m_nThirdIndex = index >= 0 && index <= kMaxThirdCurrency ? static_cast<int16_t>(index) : int16_t{-1};
  }
  int32_t GetOption(int32_t i) const { return m_anOptions[i]; }
  void SetOption(int32_t i, int32_t value) { m_anOptions[i] = value; }
  const std::u16string& GetLinkedName() const { return m_sLinkedName; }
  void SetLinkedName(std::u16string_view name) { m_sLinkedName.assign(name); }
  int32_t GetExtraWord() const { return m_nExtraWord; }
  void SetExtraWord(int32_t word) { m_nExtraWord = word; }
  int32_t GetDecimalStyle() const { return m_nDecimalStyle; }
  // 0 to 6; another style is 6 (no rounding).
  void SetDecimalStyle(int32_t style) {
    m_nDecimalStyle = style >= 0 && style <= kNoDecimalStyle ? style : kNoDecimalStyle;
  }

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
  int32_t m_nRefs = 1;
  CEditCurrencyFacade* m_pFacade = nullptr;
  CEditControl* m_pOwner = nullptr;
  int16_t m_nInputIndex = 0;
  int16_t m_nValueIndex = 0;
  int16_t m_nThirdIndex = -1;
  int32_t m_anOptions[3] = {1, 1, 1};
  std::u16string m_sLinkedName;
  int32_t m_nExtraWord = 0;
  int32_t m_nDecimalStyle = kNoDecimalStyle;
  const CExchangeRateTable* m_pTable;
};

// A reference on a link held by its control: given back, the link forgets its owner
// (a host that still holds the facade keeps a link without a control).
struct CEditCurrencyRelease {
  void operator()(CEditCurrency* link) const {
    link->SetOwner(nullptr);
    (void)link->Release();
  }
};
using CEditCurrencyRef = std::unique_ptr<CEditCurrency, CEditCurrencyRelease>;

// The host's view of a currency link (operations in the host's order, positions in
// comments). Owned by its link; AddRef and Release count references on the link. Every
// operation is a host-callable entry: nothing thrown inside crosses it. Setters that
// change what the control shows (indexes, link name) refresh its currency symbol.
class QZ_HOST_CALLED CEditCurrencyFacade {
 public:
  explicit CEditCurrencyFacade(CEditCurrency& link) : m_link(link) {}
  CEditCurrencyFacade(const CEditCurrencyFacade&) = delete;
  CEditCurrencyFacade& operator=(const CEditCurrencyFacade&) = delete;

  virtual void Delete() noexcept { delete this; }  // 0 (the link's destructor only)
  virtual void AddRef() noexcept {
    GuardedEntry([&] { m_link.AddRef(); });
  }  // 1
  virtual int32_t Release() noexcept {
    return GuardedEntry([&] { return m_link.Release(); });
  }                                                                      // 2
  virtual CEditCurrency& GetElement() const noexcept { return m_link; }  // 3
  virtual int32_t GetInputIndex() noexcept;                              // 4
  virtual void SetInputIndex(int32_t index) noexcept;                    // 5
  virtual int32_t GetValueIndex() noexcept;                              // 6
  virtual void SetValueIndex(int32_t index) noexcept;                    // 7
  virtual int32_t GetOption1() noexcept;                                 // 8
  virtual void SetOption1(int32_t word) noexcept;                        // 9
  virtual int32_t GetOption2() noexcept;                                 // 10 (the converted-amount text)
  virtual void SetOption2(int32_t word) noexcept;                        // 11
  virtual int32_t GetOption3() noexcept;                                 // 12
  virtual void SetOption3(int32_t word) noexcept;                        // 13
  // The link's own text (empty: no link), valid until the name changes.
  virtual const char16_t* GetLinkedName() noexcept;           // 14
  virtual void SetLinkedName(const char16_t* name) noexcept;  // 15 (null: no link)
  virtual int32_t GetExtraWord() noexcept;                    // 16
  virtual void SetExtraWord(int32_t word) noexcept;           // 17
  virtual int32_t GetDecimalStyle() noexcept;                 // 18
  virtual void SetDecimalStyle(int32_t style) noexcept;       // 19
  virtual int32_t GetThirdIndex() noexcept;                   // 20
  virtual void SetThirdIndex(int32_t index) noexcept;         // 21
  // The name of a currency of the table (input side; -1 its default): null without a
  // table, an empty text for an index outside it. Valid while the table is.
  virtual const char16_t* GetCurrencyName(int32_t index) noexcept;  // 22
  // The rate of a currency (input side), or -2 when there is none (kNoRate).
  virtual int32_t GetCurrencyRate(int32_t index) noexcept;  // 23
  virtual ~CEditCurrencyFacade() = default;        // 24 (deleting destructor)

 private:
  CEditCurrency& m_link;
  std::u16string m_sNameAnswer;  // the answer of GetCurrencyName, null-terminated
};

}  // namespace qz
