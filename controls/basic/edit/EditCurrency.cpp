/*
 * Converts amounts between the currencies of an edit control's link, builds the "= amount name"
 * text, saves and loads the link, and gives the host a facade on it. Convert is the common path:
 * it copies the decimal out of a value, takes both rates from the borrowed table and stores the
 * result; ConvertTyped and ConvertReceived then round to the link's decimal style,
 * ConvertForDisplay does not. The link and its facade share one reference count, and the facade
 * dies with the link. Facade setters for the indexes and the linked name also tell the owner
 * control.
 */
#include "controls/basic/edit/EditCurrency.h"

#include <cstring>

#include "controls/basic/edit/EditControl.h"
#include "controls/basic/masks/NumericMask.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/values/Value.h"

namespace qz {

bool GetCurrencyAmount(const CValue& value, CDecimal& out) {
  // The type check must come before the copy: the payload is taken as raw CDecimal bytes, which
  // holds for a currency value alone. On false, out is untouched.
  if (value.IsNull() || value.GetTypeWord() != kTypeCurrency) return false;
  std::memcpy(out.Words(), value.GetPayload(), sizeof(CDecimal));
  return true;
}

void SetCurrencyAmount(CValue& value, const CDecimal& amount) {
  // The first four 16-bit words are packed in pairs, low half first: w[0] = 0x5678 and w[1] =
  // 0x1234 give 0x12345678. The fifth word is passed by itself.
  const uint16_t* w = amount.Words();
  (void)value.SetCurrency(uint32_t{w[0]} | uint32_t{w[1]} << 16, uint32_t{w[2]} | uint32_t{w[3]} << 16, w[4]);
}

bool ApplyDecimalStyle(CDecimal& amount, int32_t style) {
  // A style outside 0..5 counts as success with the amount unchanged, so false can only mean that
  // Round failed.
  if (style < 0 || style >= kNoDecimalStyle) return true;
  return amount.Round(style) != nullptr;
}

CEditCurrency::~CEditCurrency() {
  // The facade refers back to this link, so it must not outlive it.
  if (m_pFacade) m_pFacade->Delete();
}

int32_t CEditCurrency::Release() {
  const int32_t left = --m_nRefs;
  // The count sits in a local because no member may be read once the link is destroyed.
  if (left == 0) delete this;
  return left;
}

CEditCurrencyFacade* CEditCurrency::GetFacade() {
  if (!m_pFacade) m_pFacade = new CEditCurrencyFacade(*this);
  // Each call adds a reference, also when the facade already exists, so every facade handed out
  // needs its own Release.
  AddRef();
  return m_pFacade;
}

void CEditCurrency::NotifyOwner() {
  if (m_pOwner) m_pOwner->RefreshCurrencySymbol();
}

void CEditCurrency::Convert(const CValue& value, int32_t source, CValue& out, int32_t target, bool inputSide) const {
  CDecimal amount;
  // The amount is copied out before out is written, so value and out may be the same object.
  if (!GetCurrencyAmount(value, amount)) {
    SetCurrencyAmount(out, CDecimal{});
    return;
  }
  CDecimal converted;
  // ConvertCurrency refuses a missing (kNoRate) or non-positive rate.
  (void)ConvertCurrency(amount, converted, GetRate(source, inputSide), GetRate(target, !inputSide));
  // The answer of ConvertCurrency is dropped, so out takes whatever converted holds after the
  // call, also when the conversion was refused.
  SetCurrencyAmount(out, converted);
}

namespace {

void StyleAmount(CValue& value, int32_t style) {
  CDecimal amount;
  // An invalid amount is passed over so that rounding cannot turn its marker into an ordinary
  // number. A rounding that fails replaces the value with that marker instead of keeping the
  // unrounded amount.
  if (style == kNoDecimalStyle || !GetCurrencyAmount(value, amount) || IsInvalidCurrencyAmount(amount)) return;
  SetCurrencyAmount(value, ApplyDecimalStyle(amount, style) ? amount : InvalidCurrencyAmount());
}

}  // namespace

void CEditCurrency::ConvertTyped(const CValue& typed, CValue& out) const {
  Convert(typed, m_nInputIndex, out, m_nValueIndex, true);
  StyleAmount(out, m_nDecimalStyle);
}

void CEditCurrency::ConvertForDisplay(const CValue& value, CValue& out) const {
  Convert(value, m_nValueIndex, out, m_nInputIndex, false);
}

void CEditCurrency::ConvertReceived(int32_t source, const CValue& value, CValue& out) const {
  Convert(value, source, out, m_nValueIndex, false);
  StyleAmount(out, m_nDecimalStyle);
}

void CEditCurrency::GetConvertedText(const CValue& value, std::u16string& out) const {
  // Cleared first, so each early return below leaves an empty text.
  out.clear();
  CDecimal amount;
  if (m_anOptions[kConvertedTextOption] == 0 || !GetCurrencyAmount(value, amount)) return;
  const int32_t source = ResolveCurrencyIndex(m_pTable, m_nInputIndex, true);
  // A third currency, when set, wins over the value currency as the one to show.
  int32_t target = m_nThirdIndex != -1 ? ResolveCurrencyIndex(m_pTable, m_nThirdIndex, false)
                                       : ResolveCurrencyIndex(m_pTable, m_nValueIndex, false);
  if (source < 0 || target < 0) return;
  // The text would only repeat the currency already typed, so another one is looked for: first the
  // table's default, then index 1 if the input is 0, or else index 0. With input and default both
  // 0, the target becomes 1.
  if (target == source) {
    target = ResolveCurrencyIndex(m_pTable, kDefaultCurrencyIndex, true);
    if (target == source) target = source == 0 ? 1 : 0;
    // Index 1 or 0 was picked without looking at the table, so it has to resolve before it is
    // used.
    if (ResolveCurrencyIndex(m_pTable, target, false) < 0) return;
  }
  const int32_t held = ResolveCurrencyIndex(m_pTable, m_nValueIndex, false);
  CDecimal converted = amount;
  // The amount is held in the value currency, so it is converted from there and not from the input
  // currency. When the target is that same currency the amount is used as it is and no rate is
  // needed.
  if (held != target && !ConvertCurrency(amount, converted, GetRate(held, false), GetRate(target, false))) return;
  // The text has its own fixed style; the link's decimal style plays no part here.
  if (!ApplyDecimalStyle(converted, kConvertedTextStyle)) return;
  COwnedString stored;
  converted.ToText(stored);
  const std::u16string_view name = GetName(target, false);
  CNumericMask mask(u"MoneySystemMask");
  mask.SetCurrencySymbol(name);
  std::u16string shown;
  mask.FormatValue(stored.GetText() ? stored.GetText() : u"", shown, nullptr);
  out.append(u"= ").append(shown).append(u" ").append(name);
}

// Compares whole entries between commas. For "BA,A," and "A", the first entry is "BA", then start
// moves to 3 and "A" matches. An empty list holds nothing, and a trailing comma does not count as
// one more empty entry.
bool CEditCurrency::GuardListHolds(std::u16string_view list, std::u16string_view name) {
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(u',', start);
    if (end == std::u16string_view::npos) end = list.size();
    if (list.substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}

// The field order and widths must match Load exactly. The indexes go out as 16-bit words, so -1 is
// stored as 0xFFFF.
void CEditCurrency::Save(CSerialStream& stream) const {
  stream.WriteDword(kCurrencyVersion);
  stream.WriteWord(static_cast<uint16_t>(m_nInputIndex));
  stream.WriteWord(static_cast<uint16_t>(m_nValueIndex));
  for (int32_t option : m_anOptions) stream.WriteDword(option);
  stream.WriteTextInMode(m_sLinkedName.c_str(), kTextModeCodePage, 1252);
  stream.WriteDword(m_nExtraWord);
  stream.WriteDword(m_nDecimalStyle);
  stream.WriteWord(static_cast<uint16_t>(m_nThirdIndex));
}

void CEditCurrency::Load(CSerialStream& stream) {
  // Block 700 has no version word: its first field is the input index, read again
  // from the same four bytes.
  const uint32_t start = stream.GetPosition();
  const bool current = stream.ReadDwordValue() == kCurrencyVersion;
  if (!current) stream.Seek(start, kSeekFromStart);
  // The cast to int16_t brings the sign back: 0xFFFF reads as -1, not 65535.
  m_nInputIndex = static_cast<int16_t>(stream.ReadWordValue());
  m_nValueIndex = static_cast<int16_t>(stream.ReadWordValue());
  for (int32_t& option : m_anOptions) option = stream.ReadDwordValue();
  std::u16string name;
  if (!stream.ReadText(name, kTextModeCodePage, 1252)) ThrowModuleError(errors::kErrStreamOverrun);
  m_sLinkedName = std::move(name);
  m_nExtraWord = stream.ReadDwordValue();
  const int32_t style = stream.ReadDwordValue();
  m_nDecimalStyle = style >= 0 && style <= kNoDecimalStyle ? style : kNoDecimalStyle;
  // Set before the version test because an older block ends with the decimal style and so leaves
  // no third currency.
  m_nThirdIndex = -1;
  if (current) {
    const auto third = static_cast<int16_t>(stream.ReadWordValue());
    m_nThirdIndex = third >= 0 && third <= kMaxThirdCurrency ? third : int16_t{-1};
  }
}

// --- the facade ---

namespace {

// A setter of the link, then the owner told; nothing thrown crosses to the host.
template <typename Body>
void ChangeLink(CEditCurrency& link, Body&& body) {
  GuardedEntry([&] {
    // The change comes first so that the owner reads the new state; if it throws, the owner is not
    // told.
    body();
    link.NotifyOwner();
  });
}

}  // namespace

int32_t CEditCurrencyFacade::GetInputIndex() noexcept {
  return GuardedEntry([&] { return m_link.GetInputIndex(); });
}
void CEditCurrencyFacade::SetInputIndex(int32_t index) noexcept {
  GuardedEntry([&] { ChangeLink(m_link, [&] { m_link.SetInputIndex(index); }); });
}
int32_t CEditCurrencyFacade::GetValueIndex() noexcept {
  return GuardedEntry([&] { return m_link.GetValueIndex(); });
}
void CEditCurrencyFacade::SetValueIndex(int32_t index) noexcept {
  GuardedEntry([&] { ChangeLink(m_link, [&] { m_link.SetValueIndex(index); }); });
}
int32_t CEditCurrencyFacade::GetOption1() noexcept {
  return GuardedEntry([&] { return m_link.GetOption(0); });
}
void CEditCurrencyFacade::SetOption1(int32_t word) noexcept {
  // Option setters store the word without telling the owner. The host counts options from 1, the
  // link's array from 0.
  GuardedEntry([&] { m_link.SetOption(0, word); });
}
int32_t CEditCurrencyFacade::GetOption2() noexcept {
  return GuardedEntry([&] { return m_link.GetOption(1); });
}
void CEditCurrencyFacade::SetOption2(int32_t word) noexcept {
  GuardedEntry([&] { m_link.SetOption(1, word); });
}
int32_t CEditCurrencyFacade::GetOption3() noexcept {
  return GuardedEntry([&] { return m_link.GetOption(2); });
}
void CEditCurrencyFacade::SetOption3(int32_t word) noexcept {
  GuardedEntry([&] { m_link.SetOption(2, word); });
}
const char16_t* CEditCurrencyFacade::GetLinkedName() noexcept {
  return GuardedEntry([&] { return m_link.GetLinkedName().c_str(); });
}
void CEditCurrencyFacade::SetLinkedName(const char16_t* name) noexcept {
  GuardedEntry([&] {
    // A null pointer is turned into an empty view because building a string_view from null is
    // undefined.
    ChangeLink(m_link, [&] { m_link.SetLinkedName(name ? std::u16string_view(name) : std::u16string_view()); });
  });
}
int32_t CEditCurrencyFacade::GetExtraWord() noexcept {
  return GuardedEntry([&] { return m_link.GetExtraWord(); });
}
void CEditCurrencyFacade::SetExtraWord(int32_t word) noexcept {
  GuardedEntry([&] { m_link.SetExtraWord(word); });
}
int32_t CEditCurrencyFacade::GetDecimalStyle() noexcept {
  return GuardedEntry([&] { return m_link.GetDecimalStyle(); });
}
void CEditCurrencyFacade::SetDecimalStyle(int32_t style) noexcept {
  // The link turns a style outside 0..6 into 6. The new style counts from the next conversion on;
  // amounts already converted are not rounded again.
  GuardedEntry([&] { m_link.SetDecimalStyle(style); });
}
int32_t CEditCurrencyFacade::GetThirdIndex() noexcept {
  return GuardedEntry([&] { return m_link.GetThirdIndex(); });
}
void CEditCurrencyFacade::SetThirdIndex(int32_t index) noexcept {
  GuardedEntry([&] { m_link.SetThirdIndex(index); });
}

const char16_t* CEditCurrencyFacade::GetCurrencyName(int32_t index) noexcept {
  return GuardedEntry<const char16_t*>(nullptr, [&]() -> const char16_t* {
    const CExchangeRateTable* table = m_link.GetTable();
    if (!table || table->nCount == 0) return nullptr;
    // The view need not end in a null, so the name is copied into the facade's own string. The
    // next call overwrites that string, so a host that needs two names must copy the first.
    m_sNameAnswer.assign(m_link.GetName(index, true));
    return m_sNameAnswer.c_str();
  });
}

int32_t CEditCurrencyFacade::GetCurrencyRate(int32_t index) noexcept {
  return GuardedEntry([&] { return m_link.GetRate(index, true); });
}

}  // namespace qz
