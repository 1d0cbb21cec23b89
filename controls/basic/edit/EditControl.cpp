/*
 * Runs an edit field that keeps a typed value and its displayed text side by side in m_oHolder and
 * converts between them through the mask of its input kind. A value set by the program passes
 * through StoreValue, which brings it to the value type, and then GetDisplayText, which formats
 * it; text posted by the user goes the other way through ParsePostedText. CreateMask reads the
 * kind, value type, storage format and currency link, so these must be set before it runs. Bits of
 * m_nOptions switch on the currency link, calendar popup, assisted drop-down list and token input.
 */
#include "controls/basic/edit/EditControl.h"

#include <charconv>
#include <iterator>
#include <optional>
#include <cmath>
#include <system_error>
#include <utility>

#include "controls/basic/edit/EditEventHelper.h"
#include "controls/basic/edit/EditFacade.h"
#include "controls/basic/edit/EditTokenCollection.h"
#include "controls/basic/masks/DateTimeMask.h"
#include "controls/basic/masks/DurationMask.h"
#include "controls/basic/masks/NumericMask.h"
#include "controls/basic/masks/PredefinedMask.h"
#include "controls/basic/masks/RelativeDurationMask.h"
#include "controls/framework/control/ElementText.h"
#include "controls/framework/binding/BindingPath.h"
#include "controls/framework/binding/DataBinding.h"
#include "controls/framework/control/PageEngineLink.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/items/ItemVisibility.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/lists/RowSourceHost.h"
#include "controls/lists/list/ListControl.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/OwnedString.h"

namespace qz {

namespace {

// What each input kind starts with (SetInputKind).
struct CKindDefaults {
  int32_t nKind;
  // The kind kept in m_nInputKind. Currency and decimal are kept as the number kind, and
  // GetEffectiveInputKind tells them apart again by the value type.
  int32_t nStoredKind;
  // For the plain number kind this is only a start: CreateMask replaces it with the type the mask
  // asks for.
  uint16_t wValueType;
  const char16_t* pszMask;  // null: no mask text (an empty text value)
  int32_t nTypeNumber;      // property 2
};
constexpr CKindDefaults kKindDefaults[] = {
    {kEditKindText, kEditKindText, kTypeWideText, nullptr, 20001},
    {kEditKindNumber, kEditKindNumber, kTypeInt32, u"9999999999", 20004},
    {kEditKindDate, kEditKindDate, kTypeWideText, u"UseSystemMask", 20002},
    {kEditKindTime, kEditKindTime, kTypeWideText, u"UseSystemMask", 20003},
    {kEditKindCurrency, kEditKindNumber, kTypeCurrency, u"999 999 999 999 999,99", 20005},
    {kEditKindDuration, kEditKindDuration, kTypeWideText, u"+2J j HH h MM m SS s CC", 20006},
    {kEditKindDecimal, kEditKindNumber, kEditTypeDecimal, u"999 999 999 999 999,99", 20004},
};

const CKindDefaults* DefaultsOf(int32_t kind) {
  for (const CKindDefaults& row : kKindDefaults) {
    if (row.nKind == kind) return &row;
  }
  return nullptr;
}

constexpr std::u16string_view kRelativeDurationMaskName = u"UseDateRelativeDurationMask";
constexpr std::u16string_view kDefaultDateStorage = u"AAAAMMJJ";
constexpr int32_t kFirstIdentifierMask = 78;
constexpr int32_t kLastIdentifier32Mask = 80;
constexpr int32_t kIdentifier64Mask = 81;
constexpr size_t kIdentifier32Digits = 32;
constexpr size_t kIdentifier64Digits = 64;

bool IsIntegerType(uint16_t type) { return (type >= kTypeUInt8 && type <= kTypeInt64) || type == kTypeInt32Second; }
bool IsNumberType(uint16_t type) { return type >= kTypeCurrency && type <= kEditTypeDecimal; }

// The type a value of the control's value type is held in by this runtime.
uint16_t HeldType(uint16_t valueType) {
  // A decimal edit still answers kEditTypeDecimal as its value type while its amounts are
  // converted to and kept as currency.
  if (valueType == kEditTypeDecimal) return kTypeCurrency;
  if (valueType == kEditTypeIdentifier32 || valueType == kEditTypeIdentifier64) return kTypeWideText;
  return valueType;
}

std::u16string TextOf(const CValue& value) {
  CRefString text;
  // A value that cannot be turned into text reads as empty, so callers that must tell the two
  // apart look at the value's type as well.
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) return {};
  const char16_t* chars = text.GetText();
  return chars ? std::u16string(chars) : std::u16string();
}

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// A real with `decimals` decimals (clamped to 0..50), into a growing buffer.
std::u16string RealText(double x, int32_t decimals) {
  // The clamp bounds the text: the largest double has 309 digits before the point, so with 50
  // decimals, a point and a sign it needs 361 characters, and doubling from 64 stops at 512.
  const int precision = decimals < 0 ? 0 : (decimals > kEditMaxDecimals ? kEditMaxDecimals : decimals);
  std::string buffer(64, '\0');
  for (;;) {
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed, precision);
    if (error == std::errc()) return Ascii(std::string_view(buffer.data(), static_cast<size_t>(end - buffer.data())));
    buffer.resize(buffer.size() * 2);
  }
}

// Cuts the zeros at the end of a number text with a '.', and the '.' when nothing
// is left after it.
void CutTrailingZeros(std::u16string& text) {
  // Without a '.', the zeros at the end count: "100" must stay "100", while "1.500" becomes "1.5"
  // and "2.000" becomes "2".
  if (text.find(u'.') == std::u16string::npos) return;
  while (!text.empty() && text.back() == u'0') text.pop_back();
  if (!text.empty() && text.back() == u'.') text.pop_back();
}

// A number text rounded to `decimals` decimals (at most 50), halves away from zero,
// on its digits.
std::u16string RoundNumberText(std::u16string text, int32_t decimals) {
  // Works on the characters, so no digit is lost through a binary real. "2.995" with 2 decimals
  // keeps "2.99", sees the cut '5', turns both nines into zeros, steps over the '.' and raises the
  // 2, which gives "3.00".
  const size_t point = text.find(u'.');
  if (point == std::u16string::npos || decimals < 0) return text;
  const size_t keep = point + 1 + static_cast<size_t>(decimals > kEditMaxDecimals ? kEditMaxDecimals : decimals);
  if (text.size() <= keep) return text;
  // The first digit cut decides alone; those after it cannot change a rounding away from zero.
  const bool up = text[keep] >= u'5' && text[keep] <= u'9';
  text.resize(keep);
  // With 0 decimals the kept part still ends in the '.', which must go too: "12.7" becomes "12."
  // then "12" and is raised to "13".
  if (decimals == 0) text.pop_back();
  if (!up) return text;
  size_t i = text.size();
  while (i > 0) {
    --i;
    if (text[i] == u'.') continue;
    // The carry has run into the sign, so the new digit goes behind it: "-9.6" with 0 decimals
    // becomes "-0" and then "-10".
    if (text[i] < u'0' || text[i] > u'9') {
      text.insert(i + 1, 1, u'1');
      return text;
    }
    if (text[i] != u'9') {
      ++text[i];
      return text;
    }
    text[i] = u'0';
  }
  // Every digit was a 9 and is now a 0, so the number grows by one place: "9.96" with 1 decimal
  // becomes "0.0" and then "10.0".
  text.insert(0, 1, u'1');
  return text;
}

bool FitsHostFlag4() { return HasHostFlag4(); }

}  // namespace

// The item state plays no part: the bits are those of the edit as a whole.
void CEditItemVisibility::ComputeBits(const CItemState& /*state*/, uint64_t& bits) { bits = m_edit.GetStateBits(); }

// The mask value starts as an empty text, but no mask is made yet. Methods that can run before
// CreateMask therefore test m_pMask first.
CEditControl::CEditControl(CElement* owner) : CControl(owner, 0) { RequireRefOk(m_oMaskValue.SetText(u"")); }

CEditControl::~CEditControl() {
  ReleasePopup();
  // Detached already when the page removed the field; only the reference goes here.
  if (CListControl* list = std::exchange(m_pDropDown, nullptr)) {
    // The member is already null here, so a call that comes back into this edit finds no list.
    list->OnOwnerDestroyed(this);
    list->Release();
  }
}

// The member is cleared before the popup is told, and the popup is told before the reference goes:
// another holder may keep it alive, and it must not go on using this edit as its owner.
void CEditControl::ReleasePopup() {
  if (!m_pCalendar) return;
  CElement* popup = m_pCalendar;
  m_pCalendar = nullptr;
  popup->OnOwnerDestroyed(this);
  popup->Release();
}

// --- token list ---

std::u16string CEditTokenList::TextOf(const CEditToken& token) { return qz::TextOf(token.oValue); }

// Compares whole texts exactly, so case and spaces count.
bool CEditTokenList::HoldsText(std::u16string_view text) const {
  for (const CEditToken& token : m_tokens) {
    if (TextOf(token) == text) return true;
  }
  return false;
}

bool CEditTokenList::Remove(int32_t index) {
  if (index < 0 || index >= Count()) return false;
  m_tokens.erase(m_tokens.begin() + index);
  return true;
}

std::u16string CEditTokenList::JoinedText() const {
  std::u16string out;
  for (size_t i = 0; i < m_tokens.size(); ++i) {
    // The break goes between tokens only, as SetTokensFromText would read one at the end as a
    // further, empty token.
    if (i) out.append(kEditTokenLineBreak);
    out.append(TextOf(m_tokens[i]));
  }
  return out;
}

CElementFacade* CEditControl::CreateFacade() {
  auto* facade = new CEditFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

void ReportMaskWarning(CElement* owner, int32_t error, std::u16string_view value, std::u16string_view mask,
                       std::u16string_view shown) {
  // The inserts are null-terminated copies: the views need not be.
  const std::u16string valueText(value), maskText(mask), shownText(shown);
  (void)RaiseControlError(owner, true, error, valueText.c_str(), maskText.c_str(), shownText.c_str());
}

uint32_t CEditControl::GetMemoryFootprint(int32_t unused) {
  // Two bytes for each UTF-16 unit of the hint.
  return CControl::GetMemoryFootprint(unused) + m_oHolder.GetFootprint() +
         2 * static_cast<uint32_t>(m_sIndication.size());
}

CControlEventHelperBase* CEditControl::CreateEventHelper(int32_t mode) {
  return mode == kBrowserHelperMode ? new CEditEventHelper(*this) : nullptr;
}

IPostedValueHandler* CEditControl::GetPostedValueHandler() {
  // The helper is made on first need, so the base class is asked with one in place.
  if (!GetEventHelper()) CreatePainterAndHelper(kBrowserHelperMode, kBrowserHelperMode);
  return CControl::GetPostedValueHandler();
}

// --- kind, mask, value type ---

int32_t CEditControl::GetEffectiveInputKind() const {
  // Only the number kind is split by value type: after SetInputKind(kEditKindCurrency),
  // m_nInputKind holds the number kind and the currency value type makes this answer currency.
  if (m_nInputKind != kEditKindNumber) return m_nInputKind;
  if (m_wValueType == kTypeCurrency) return kEditKindCurrency;
  if (m_wValueType == kEditTypeDecimal) return kEditKindDecimal;
  return kEditKindNumber;
}

uint16_t CEditControl::GetIdentifierType() const {
  if (m_nInputKind != kEditKindText || !m_pMask) return 0;
  const int32_t number = m_pMask->GetPredefinedNumber();
  // Only a text field whose mask is one of these predefined numbers holds an identifier: 78 to 80
  // give the 32-digit type, 81 the 64-digit type, and any other number gives 0.
  if (number >= kFirstIdentifierMask && number <= kLastIdentifier32Mask) return kEditTypeIdentifier32;
  return number == kIdentifier64Mask ? kEditTypeIdentifier64 : 0;
}

uint16_t CEditControl::GetValueType() const {
  const uint16_t identifier = GetIdentifierType();
  // The identifier type comes from the mask and wins. m_wValueType is not changed by it, so taking
  // the mask away brings the field's own type back.
  return identifier ? identifier : m_wValueType;
}

int32_t CEditControl::GetValueType(int32_t kind) {
  constexpr int32_t kFieldTypeRequest = 1;
  // Only this request is answered here. A date whose storage format holds date and time is told
  // apart first; a date without a date mask falls through to the base class, like every other
  // kind.
  if (kind == kFieldTypeRequest) {
    if (m_nInputKind == kEditKindTime) return kTypeFixedWide9;
    if (m_nInputKind == kEditKindDate) {
      if (CDateTimeMask::IsDateTimeStorageFormat(m_sStorageFormat)) return kTypeDateTime;
      if (m_pMask && m_pMask->AsDateTimeMask()) return kTypeFixedWide8;
    }
  }
  return CControl::GetValueType(kind);
}

int32_t CEditControl::SetInputKind(int32_t kind) {
  const CKindDefaults* row = DefaultsOf(kind);
  if (!row) return 0;
  // Asking for the present kind is a success that changes nothing: value, mask and storage format
  // stay.
  if (kind == GetEffectiveInputKind()) return 1;
  SetDefaultsOfKind(kind);
  // The link works on currency amounts, so it does not outlive the currency kind.
  if (GetEffectiveInputKind() != kEditKindCurrency) SetCurrencyLink(false);
  CreateMask(m_oMaskValue, false);
  return 1;
}

// The kind must have a row in kKindDefaults, as the lookup is not tested here; SetInputKind
// refuses the others first. The caller has to run CreateMask afterwards, since the old mask is
// dropped.
void CEditControl::SetDefaultsOfKind(int32_t kind) {
  const CKindDefaults& row = *DefaultsOf(kind);
  m_nInputKind = row.nStoredKind;
  m_wValueType = row.wValueType;
  if (row.pszMask) {
    RequireRefOk(m_oMaskValue.SetText(row.pszMask));
  } else {
    RequireRefOk(m_oMaskValue.SetText(u""));
  }
  // A text field holds an empty text and other kinds hold an empty value. LoadState restores the
  // same rule at its end.
  if (kind == kEditKindText) {
    RequireRefOk(m_oHolder.Value().SetText(u""));
    m_oHolder.SetDisplayText(u"");
  } else {
    m_oHolder.Value().Clear();
  }
  m_pMask.reset();
  m_sStorageFormat.clear();
  if (kind == kEditKindDate) m_sStorageFormat.assign(kDefaultDateStorage);
}

// Must run after the value type is settled, because currency is recognised by it, and again
// whenever a new mask object is made.
void CEditControl::ApplyMaskLocale() {
  if (!m_pMask) return;
  uint32_t flags = 0;
  if (m_pCurrency) flags |= kLocaleFlagCurrencyLink;
  if (GetEffectiveInputKind() == kEditKindCurrency) flags |= kLocaleFlagCurrencyKind;
  ApplyLocale(*m_pMask, flags);
}

// Replaces the mask by one for the present kind and writes the mask value it settled on back to
// m_oMaskValue. With `loading` set and no host flag 4, the locale step and the new display text
// are both left out.
void CEditControl::CreateMask(const CValue& maskValue, bool loading) {
  // A copy is taken because the argument is often m_oMaskValue itself, which the branches below
  // overwrite.
  const CValue given(maskValue);
  std::u16string text = TextOf(given);
  m_pMask.reset();
  // Bit 0 marks the relative duration mask. It is cleared first so that only the branch that makes
  // such a mask leaves it set.
  m_byDisplayFlags &= static_cast<uint8_t>(~1u);
  const bool localise = !loading || FitsHostFlag4();
  const char16_t* storage = m_sStorageFormat.empty() ? nullptr : m_sStorageFormat.c_str();
  switch (m_nInputKind) {
    case kEditKindNumber: {
      auto mask = std::make_unique<CNumericMask>(text);
      CNumericMask& numeric = *mask;
      m_pMask = std::move(mask);
      // Numbers are localised here, before the mask is asked for its value type, which is why the
      // common step after the switch leaves this kind out.
      if (localise) ApplyMaskLocale();
      RequireRefOk(m_oMaskValue.SetText(text.c_str()));
      // Currency and decimal types must survive, as they are all that tells those fields from a
      // plain number. For the others the mask decides the type.
      if (m_wValueType != kTypeCurrency && m_wValueType != kEditTypeDecimal) {
        m_wValueType = static_cast<uint16_t>(numeric.GetValueType());
      }
      break;
    }
    case kEditKindDate:
      // Only a formatted static shows relative durations; other controls given this mask name fall
      // back to the system mask below.
      if (text == kRelativeDurationMaskName && GetTypeCode() == kTypeFormattedStatic) {
        m_pMask = std::make_unique<CRelativeDurationMask>(text, storage);
        m_byDisplayFlags |= 1;
      } else {
        if (text == kRelativeDurationMaskName) text.assign(kUseSystemMask);
        // A date mask needs a storage format, so an empty one becomes AAAAMMJJ, which also stays
        // in the field for later calls.
        if (m_sStorageFormat.empty()) m_sStorageFormat.assign(kDefaultDateStorage);
        m_pMask = std::make_unique<CDateTimeMask>(text, true, m_sStorageFormat.c_str());
      }
      RequireRefOk(m_oMaskValue.SetText(text.c_str()));
      break;
    case kEditKindTime:
      m_pMask = std::make_unique<CDateTimeMask>(text, false, storage);
      RequireRefOk(m_oMaskValue.SetText(text.c_str()));
      break;
    case kEditKindDuration:
      m_pMask = std::make_unique<CDurationMask>(text, m_sStorageFormat);
      RequireRefOk(m_oMaskValue.SetText(text.c_str()));
      break;
    default: {
      const uint8_t type = given.GetTypeCode();
      // A number as mask value picks a predefined mask; a text, empty or not, gives predefined
      // mask 0 for this kind and is only remembered.
      if (!given.IsNull() && type >= kTypeUInt8 && type <= kTypeInt32Alias) {
        int32_t number = 0;
        if (given.GetSmallInt(number) != kValueDone) number = static_cast<int32_t>(given.GetDouble(0));
        // With a mask other than 0 the value becomes the text shown until now, before the display
        // text is formed again through the new mask.
        if (number != 0) RequireRefOk(m_oHolder.Value().SetText(std::u16string(m_oHolder.GetDisplayText()).c_str()));
        m_pMask = CreatePredefinedMask(number);
        m_oMaskValue.SetInt(number);
      } else {
        m_pMask = CreatePredefinedMask(0);
        RequireRefOk(m_oMaskValue.SetText(text.c_str()));
      }
      break;
    }
  }
  if (localise && m_nInputKind != kEditKindNumber && m_pMask) ApplyMaskLocale();
  if (m_pCurrency && m_pMask && m_pMask->AsNumericMask()) {
    m_pMask->AsNumericMask()->SetCurrencySymbol(m_pCurrency->GetName(m_pCurrency->GetInputIndex(), true));
  }
  // Comes last, since formatting needs the mask with its locale and currency symbol in place.
  if (localise) {
    std::u16string shown;
    GetDisplayTextWithCurrency(m_oHolder.GetValue(), shown);
    m_oHolder.SetDisplayText(shown);
  }
}

void CEditControl::SetStorageFormat(std::u16string_view format) {
  // Other kinds have no storage format, and the call is ignored for them without a report.
  if (m_nInputKind != kEditKindDate && m_nInputKind != kEditKindTime && m_nInputKind != kEditKindDuration) return;
  m_sStorageFormat.assign(format);
  // Passing true keeps the displayed text as it is unless host flag 4 is set.
  CreateMask(m_oMaskValue, true);
}

// --- value rules ---

int32_t CEditControl::StoreValue(const CValue& incoming, CValue& out) {
  // Brings a value to the type the field holds it in. Below kValueFirstError `out` is ready to
  // store; from there on StoreAndShow keeps the incoming value unconverted.
  out.Assign(incoming);
  const uint16_t target = GetValueType();
  // Clamped before the conversion, so an out-of-range value takes the nearest bound: 300 is stored
  // as 127 and -200 as -128.
  if (target == kTypeInt8 && !out.IsNull() && !out.IsEmpty()) {
    const double x = out.GetDouble(0);
    if (x > 127) out.SetInt(127);
    if (x < -128) out.SetInt(-128);
  }
  if (IsIntegerType(target) && !out.IsNull()) {
    const uint8_t type = out.GetTypeCode();
    CDecimal amount;
    // A text with a '.' is made a real first, so that it is rounded by the steps below: "2.6"
    // becomes 2.6 and then 3.
    if (CValue::IsTextType(type) && TextOf(out).find(u'.') != std::u16string::npos) {
      (void)out.ConvertTo(kTypeDouble, nullptr, 0);
    }
    if (GetCurrencyAmount(out, amount)) {
      // Amounts are rounded in their own decimal form, without a detour through a real.
      if (amount.Round(0)) SetCurrencyAmount(out, amount);
    } else if (out.GetTypeCode() == kTypeDouble || out.GetTypeCode() == kTypeFloat) {
      const double x = out.GetDouble(0);
      // Halves go up: 2.5 becomes 3 and -2.5 becomes -2. Infinite values and NaN are left for the
      // conversion to judge.
      if (std::isfinite(x)) out.SetDouble(std::floor(x + 0.5));
    }
  }
  const bool identifier = target == kEditTypeIdentifier32 || target == kEditTypeIdentifier64;
  // An identifier that is empty stays an empty text.
  if (identifier && CValue::IsEmptyText(out)) {
    RequireRefOk(out.SetText(u""));
    return kValueDone;
  }
  const uint16_t held = HeldType(target);
  // Nothing to convert: an empty value stays empty, and a value already of the held type is kept
  // as it is.
  if (out.IsEmpty() || out.GetTypeWord() == held) return kValueDone;
  const int32_t result = out.ConvertTo(held, nullptr, 0);
  if (result >= kValueFirstError && IsIntegerType(target)) {
    // A value that is no integer: the integer a property would take, with its warnings.
    out.SetInt(ValueToInteger(this, true, incoming));
    // ValueToInteger gives a 32-bit integer, so the other integer types need one more step.
    if (target != kTypeInt32) (void)out.ConvertTo(held, nullptr, 0);
    return kValueDone;
  }
  return result;
}

int32_t CEditControl::DisplayDecimals() const {
  // The stored kind: currency and decimal fields (stored as kind 1) round to their
  // mask's decimals too, rather than have the mask cut a longer text.
  if (m_nInputKind != kEditKindNumber) return 12;
  CNumericMask* numeric = m_pMask ? m_pMask->AsNumericMask() : nullptr;
  if (!numeric) return 12;
  const int32_t decimals = numeric->GetDecimalCount(true);
  // A negative count makes GetDisplayText take the value's text without rounding.
  if (decimals < 0) return -1;
  const std::u16string& text = numeric->MaskText();
  // A mask with '%' needs two more decimals of the value: one that shows 1 decimal answers 3, so
  // 0.1256 is rounded to 0.126 and not to 0.1.
  return decimals + (text.find(u'%') != std::u16string::npos ? 2 : 0);
}

// Turns a value into the text to show. A number is first written with a '.' and the mask's count
// of decimals, then the mask formats that text. `out` is cleared at the start, so the early return
// for empty values shows a blank.
void CEditControl::GetDisplayText(const CValue& value, std::u16string& out) {
  out.clear();
  const uint16_t type = value.IsNull() ? 0 : value.GetTypeCode();
  std::u16string text;
  // A text field shows a number with the digits it has; rounding is for the other kinds.
  if (IsNumberType(type) && m_nInputKind != kEditKindText) {
    const int32_t decimals = DisplayDecimals();
    CDecimal amount;
    if (decimals < 0) {
      text = TextOf(value);
    } else if (type == kTypeDouble || type == kTypeFloat) {
      const double x = value.GetDouble(0);
      // An infinite value or NaN has no digits for the mask, so the overflow text is shown as it
      // is.
      if (!std::isfinite(x)) {
        out.assign(kEditOverflowText);
        return;
      }
      text = RealText(x, decimals);
    } else if (GetCurrencyAmount(value, amount)) {
      // An invalid amount, or one the decimal style refuses, leaves the text empty.
      if (!IsInvalidCurrencyAmount(amount) && ApplyDecimalStyle(amount, decimals)) {
        COwnedString digits;
        amount.ToText(digits);
        text = digits.GetText() ? digits.GetText() : u"";
      }
    } else {
      // Other number types are rounded on their digits, which keeps precision that a double would
      // lose.
      text = RoundNumberText(TextOf(value), decimals);
    }
    // The mask gets the shortest form, such as "12.5" for 12.50, and supplies the decimals it
    // wants itself.
    CutTrailingZeros(text);
  } else {
    text = TextOf(value);
  }
  // This marker text is shown as it stands; the mask or the length limit would damage it.
  if (text == kEditHashText) {
    out = std::move(text);
    return;
  }
  if (m_nInputKind == kEditKindText) TruncateToMaxLength(text);
  if (!m_pMask || m_pMask->IsFreeInput()) {
    out = std::move(text);
    return;
  }
  const int32_t kind = GetEffectiveInputKind();
  // Dates and times show a blank when empty whatever the options say; the other kinds only do so
  // with the option, where 0 counts as empty too.
  if ((kind == kEditKindDate || kind == kEditKindTime || (m_nOptions & kEditEmptyShownBlank)) && IsEmptyValue(value)) {
    return;
  }
  m_pMask->FormatValue(text, out, this);
  if (m_nInputKind == kEditKindNumber) {
    if (CNumericMask* numeric = m_pMask->AsNumericMask()) {
      const uint32_t colour = numeric->GetColourForValue(text);
      // Formatting has a side effect: a mask that names a colour for this value changes the
      // control's text colour. kNoColour leaves the colour alone.
      if (colour != kNoColour) SetTextColour(colour);
    }
  }
}

void CEditControl::GetDisplayTextWithCurrency(const CValue& value, std::u16string& out) {
  if (!m_pCurrency) {
    GetDisplayText(value, out);
    return;
  }
  // Works on a copy: the holder keeps the stored amount, and only the converted one is formatted.
  CValue amount(value);
  if (!amount.IsEmpty() && !amount.IsNull() && amount.GetTypeWord() != kTypeCurrency &&
      amount.ConvertTo(kTypeCurrency, nullptr, 0) >= kValueFirstError) {
    out.assign(kEditOverflowText);
    return;
  }
  CValue shown;
  m_pCurrency->ConvertForDisplay(amount, shown);
  GetDisplayText(shown, out);
}

// Reads typed text as a value of the field's type. `out` is written only on success, so a caller
// may keep its former value when the result is an error.
int32_t CEditControl::ParsePostedText(std::u16string_view posted, CValue& out) {
  std::u16string text(posted);
  const uint16_t identifier = GetIdentifierType();
  // Identifiers may be typed with braces and dashes; only the digits are kept, so "{0A1B-2C}"
  // becomes "0A1B2C".
  if (identifier) std::erase_if(text, [](char16_t c) { return c == u'-' || c == u'{' || c == u'}'; });
  std::u16string stored;
  switch (m_nInputKind) {
    case kEditKindNumber:
      if (CNumericMask* numeric = m_pMask ? m_pMask->AsNumericMask() : nullptr) {
        numeric->Unformat(text, stored);
      } else {
        stored = text;
      }
      break;
    case kEditKindDate:
    case kEditKindTime:
      // Without a date mask or a storage format there is nothing to translate between, and the
      // typed text is taken as it is.
      if (CDateTimeMask* date = m_pMask ? m_pMask->AsDateTimeMask() : nullptr; date && !m_sStorageFormat.empty()) {
        date->ParseDisplayText(text, stored);
      } else {
        stored = text;
      }
      break;
    case kEditKindDuration: CDurationMask::ParseDisplayText(text, stored); break;
    default: stored = text; break;
  }
  CValue result;
  const uint16_t target = GetValueType();
  // Tells a field the user emptied from one holding text that could not be read: both leave
  // `stored` empty, but only the second is an error.
  const bool blank = text.find_first_not_of(u" \t") == std::u16string::npos;
  if (m_nInputKind != kEditKindText && stored.empty() && !blank) {
    // Something was typed but nothing of it reads as a value of the kind: the typed
    // text itself goes to the conversion (whose error is the answer); a text-held kind
    // answers that there is no value.
    const uint16_t held = HeldType(target);
    if (held == kTypeWideText) return kValueNoValue;
    RequireRefOk(result.SetText(text.c_str()));
    const int32_t converted = result.ConvertTo(held, nullptr, 0);
    if (converted >= kValueFirstError) return converted;
    out.Assign(result);
    return kValueDone;
  }
  if (identifier) {
    const size_t digits = identifier == kEditTypeIdentifier32 ? kIdentifier32Digits : kIdentifier64Digits;
    // Brings the digits to the fixed length: a shorter text is filled with zeros at its end and a
    // longer one is cut.
    stored.resize(digits, u'0');
  }
  if (m_nInputKind == kEditKindNumber && stored.empty()) {
    // A number field emptied by the user holds 0 (or no value with option bit 9).
    if (m_nOptions & kEditEmptyNumberIsNull) {
      out.Clear();
      return kValueDone;
    }
    stored = u"0";
  }
  RequireRefOk(result.SetText(stored.c_str()));
  const uint16_t held = HeldType(target);
  // Kinds held as text need no conversion, so the masks' own reading of the typed text is the only
  // check for them.
  if (held != kTypeWideText) {
    const int32_t converted = result.ConvertTo(held, nullptr, 0);
    if (converted >= kValueFirstError) return converted;
  }
  out.Assign(result);
  return kValueDone;
}

bool CEditControl::IsEmptyValue(const CValue& value) {
  if (value.IsEmpty() || value.IsNull() || (value.GetTypeWord() & 0x400)) return true;
  switch (GetEffectiveInputKind()) {
    case kEditKindDate:
    case kEditKindTime: {
      CRefString text;
      if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) return true;
      // A date or time text shorter than two characters, such as "0", counts as no date.
      return text.GetLength() < 2;
    }
    case kEditKindText: {
      CRefString text;
      if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) return true;
      return text.GetLength() == 0;
    }
    case kEditKindNumber:
    case kEditKindCurrency:
    case kEditKindDecimal:
    case kEditKindDuration: {
      CDecimal amount;
      // Zero is the empty value of the number kinds. Amounts and integers are tested in their own
      // form, and a real only after these.
      if (GetCurrencyAmount(value, amount)) return amount.IsZero();
      if (IsIntegerType(value.GetTypeCode())) {
        int64_t n = 0;
        return value.GetInt64Widened(n) == kValueDone && n == 0;
      }
      return value.GetDouble(1) == 0;
    }
    default: return false;
  }
}

void CEditControl::TruncateToMaxLength(std::u16string& text) const {
  // A limit of 0 means none, and multi-line fields are not cut. The length counts UTF-16 units, so
  // a character outside the basic plane counts twice.
  if ((m_nOptions & kEditMultiLine) == 0 && m_nMaxLength > 0 && text.size() > static_cast<size_t>(m_nMaxLength)) {
    text.resize(static_cast<size_t>(m_nMaxLength));
  }
}

void CEditControl::StoreAndShow(const CValue& value) {
  CValue stored;
  // A mask with free input neither converts nor formats: the value is kept as text, and the same
  // text is shown.
  const bool free = m_pMask && m_pMask->IsFreeInput();
  if (free) {
    const std::u16string text = TextOf(value);
    RequireRefOk(stored.SetText(text.c_str()));
    m_oHolder.SetDisplayText(text);
  } else {
    // A value that does not convert is kept as it came, so the caller's data is not lost;
    // GetDisplayText then shows it as well as it can.
    if (StoreValue(value, stored) >= kValueFirstError) stored.Assign(value);
    std::u16string shown;
    GetDisplayTextWithCurrency(stored, shown);
    const uint16_t type = stored.GetTypeCode();
    // With this option 0 stands for "no value": it is stored as a number but shown as a blank, and
    // GetValue answers a null.
    if ((m_nOptions & kEditEmptyNumberIsNull) && IsNumberType(type) && IsEmptyValue(stored)) shown.clear();
    m_oHolder.SetDisplayText(shown);
  }
  m_oHolder.Value().Assign(stored);
}

void CEditControl::SetValue(const CValue& value) {
  if (m_nOptions & kEditTokenInput) {
    // The tokens are the value: one per line of its text.
    SetTokensFromText(TextOf(value));
    // The text is joined again from the tokens, so a repeated line that was refused is missing
    // from the value and the display as well.
    const std::u16string joined = m_oTokens.JoinedText();
    RequireRefOk(m_oHolder.Value().SetText(joined.c_str()));
    m_oHolder.SetDisplayText(joined);
    return;
  }
  StoreAndShow(value);
  // Must follow StoreAndShow, since the popup gets the value from the holder in its stored type.
  PassValueToPopup();
  if (m_pCurrency) {
    m_pCurrency->GetConvertedText(m_oHolder.GetValue(), m_sConvertedText);
    // The null guard starts a new chain of linked edits.
    PropagateToLinked(m_oHolder.GetValue(), nullptr);
  }
}

void CEditControl::GetValue(CValue& out) {
  if (m_nOptions & kEditTokenInput) {
    RequireRefOk(out.SetText(m_oTokens.JoinedText().c_str()));
    return;
  }
  out.Assign(m_oHolder.GetValue());
  if ((m_nOptions & kEditEmptyNumberIsNull) && IsNumberType(out.GetTypeCode()) && IsEmptyValue(out)) {
    // The answer is a null that still carries the field's held type. The type has to be set before
    // the null bit, as resetting would wipe the bit.
    out.ResetToType(HeldType(m_wValueType));
    out.Data().m_wType |= kValueNullBit;
  }
}

int32_t CEditControl::SetPostedText(std::u16string_view text) {
  // The typed text is shown before it is read, so the user still sees it when it turns out not to
  // be a value.
  m_oHolder.SetDisplayText(text);
  // A relative display takes the text only, and the stored value stays.
  if (IsRelativeDisplay()) return kValueDone;
  CValue value;
  int32_t result = kValueDone;
  if (m_pMask && m_pMask->IsFreeInput()) {
    RequireRefOk(value.SetText(std::u16string(text).c_str()));
  } else if (m_pCurrency) {
    CValue typed;
    result = ParsePostedText(text, typed);
    if (result < kValueFirstError) m_pCurrency->ConvertTyped(typed, value);
  } else {
    result = ParsePostedText(text, value);
  }
  // On an error the former value stays beside the new display text. On success only the holder
  // changes: the popup and the linked edit are told by SetValue, not here.
  if (result >= kValueFirstError) return result;
  m_oHolder.Value().Assign(value);
  return kValueDone;
}

// --- currency link ---

void CEditControl::SetCurrencyLink(bool on) {
  // The object and its option bit are dropped together: SaveState writes the object whenever the
  // bit is set.
  if (!on) {
    m_pCurrency.reset();
    m_nOptions &= ~kEditCurrencyLink;
    return;
  }
  if (m_pCurrency) return;
  const CExchangeRateTable* table = nullptr;
  // Without an engine link, or without the export, the currency object is made with a null rate
  // table.
  if (IPageEngineLink* link = PageEngineLinkOf(*this)) {
    if (auto get = reinterpret_cast<GetExchangeRateTableFn>(link->GetObjectServicesExport(kExchangeRateExport))) {
      table = get();
    }
  }
  m_pCurrency.reset(new CEditCurrency(table));
  m_pCurrency->SetOwner(this);
  m_nOptions |= kEditCurrencyLink;
  // The object must be in place by now, as this call returns at once without one.
  RefreshCurrencySymbol();
}

void CEditControl::RefreshCurrencySymbol() {
  if (!m_pCurrency || !m_pMask) return;
  if (CNumericMask* numeric = m_pMask->AsNumericMask()) {
    numeric->SetCurrencySymbol(m_pCurrency->GetName(m_pCurrency->GetInputIndex(), true));
  }
  // The amount shown depends on the currencies chosen, so the text is formed again along with the
  // symbol.
  std::u16string shown;
  GetDisplayTextWithCurrency(m_oHolder.GetValue(), shown);
  m_oHolder.SetDisplayText(shown);
}

CEditControl* CEditControl::FindLinkedControl() {
  if (!m_pCurrency || m_pCurrency->GetLinkedName().empty()) return nullptr;
  IPageSite* page = GetPage();
  CElement* root = page ? page->GetPageElement() : nullptr;
  if (!root) return nullptr;
  CElement* found =
      root->FindElement(m_pCurrency->GetLinkedName().c_str(), nullptr, kFindSelf | kFindChildren | kFindDescendants);
  // The name is looked up on the whole page and may belong to another kind of control; only an
  // edit can receive an amount.
  if (!found || found->GetTypeCode() != kTypeEdit) return nullptr;
  return dynamic_cast<CEditControl*>(found);
}

// Passes the amount on to the edit named in the currency link. `guard` lists the names of the
// edits the chain has passed, each followed by a comma; null means that this edit starts the
// chain.
void CEditControl::PropagateToLinked(const CValue& value, std::u16string* guard) {
  if (!m_pCurrency || m_pCurrency->GetLinkedName().empty()) return;
  for (CElement* owner = GetOwner(); owner; owner = owner->GetOwner()) {
    // An edit inside a table, at any depth, passes nothing on.
    if (IsTableKind(owner->GetTypeCode())) return;
  }
  CEditControl* linked = FindLinkedControl();
  if (!linked || linked == this) return;
  std::u16string list = guard ? *guard : std::u16string();
  // Ends a circle: when A and B name each other, A sends the list "A," to B, and B finds A in it
  // and stops.
  if (CEditCurrency::GuardListHolds(list, linked->GetName())) return;
  list.append(GetName()).append(u",");
  // The receiver needs to know which currency the amount is in, so this edit's value index goes
  // along with it.
  const int32_t source = m_pCurrency->GetValueIndex();
  linked->ReceiveAmount(source, value, list);
  if (guard) *guard = std::move(list);
}

void CEditControl::ReceiveAmount(int32_t source, const CValue& value, std::u16string& guard) {
  CValue received;
  if (m_pCurrency) {
    m_pCurrency->ConvertReceived(source, value, received);
  } else {
    received.Assign(value);
  }
  // StoreAndShow rather than SetValue, which would begin a new chain without the guard and let two
  // edits linked to each other call back and forth.
  StoreAndShow(received);
  NotifyPropertyChange(kPropDisplayedValue);
  if (m_pCurrency) {
    m_pCurrency->GetConvertedText(m_oHolder.GetValue(), m_sConvertedText);
    PropagateToLinked(m_oHolder.GetValue(), &guard);
  }
}

// --- properties ---

void CEditControl::SetProperty1(const CValue& value) {
  if (m_nModeWord == 1) CheckPropertyAllowed(this, kPropValue, errors::kErrPropertyAccessRefused);
  SetValue(value);
  // Runs after the value is stored, because the search falls back to the stored value when nothing
  // has been typed.
  RefreshAssistedInput();
  // Only a warning: the text with its line break is already stored.
  if ((m_nOptions & kEditMultiLine) == 0 && m_nModeWord != 2 && CValue::IsTextType(value.GetTypeCode()) &&
      TextOf(value).find(u'\n') != std::u16string::npos) {
    ReportControlError(this, true, kPropValue, &value, errors::kWarnLineBreakInSingleLine);
  }
}
void CEditControl::GetProperty1(CValue& result) {
  if (m_nModeWord == 1) CheckPropertyAllowed(this, kPropValue, errors::kErrPropertyAccessRefused);
  GetValue(result);
  ConvertTextValueToAnsi(*this, result);
}

void CEditControl::GetProperty2(CValue& result) {
  const CKindDefaults* row = DefaultsOf(GetEffectiveInputKind());
  // Answers by effective kind, so a currency field gives 20005 although it is kept as a number; a
  // kind without a row gives 20004.
  result.SetInt(row ? row->nTypeNumber : 20004);
}

void CEditControl::SetProperty7(const CValue& value) {
  // Without host flag 4 only a text field in mode 0 takes a length; any other is refused with an
  // exception and keeps its length.
  if (!FitsHostFlag4() && (GetEffectiveInputKind() != kEditKindText || m_nModeWord != 0)) {
    ThrowModuleError(errors::kErrPropertyRefused, 7);
  }
  SetMaxLength(ValueToInteger(this, true, value));
}
void CEditControl::GetProperty7(CValue& result) { result.SetInt(m_nMaxLength); }

void CEditControl::SetProperty8(const CValue& value) {
  // Without a currency link the property has no meaning, and the write is ignored.
  if (!m_pCurrency) return;
  m_pCurrency->SetInputIndex(ValueToInteger(this, true, value));
  RefreshCurrencySymbol();
  RefreshAssistedInput();
}
void CEditControl::GetProperty8(CValue& result) { result.SetInt(m_pCurrency ? m_pCurrency->GetInputIndex() : 0); }

void CEditControl::SetProperty9(const CValue& value) {
  if (!m_pCurrency) return;
  m_pCurrency->SetValueIndex(ValueToInteger(this, true, value));
  RefreshCurrencySymbol();
  RefreshAssistedInput();
}
void CEditControl::GetProperty9(CValue& result) { result.SetInt(m_pCurrency ? m_pCurrency->GetValueIndex() : 0); }

void CEditControl::SetProperty19(const CValue& value) {
  if (ValueToInteger(this, true, value)) {
    m_nOptions |= kEditStoredOption;
  } else {
    m_nOptions &= ~kEditStoredOption;
  }
}
void CEditControl::GetProperty19(CValue& result) { (void)result.SetBoolean((m_nOptions & kEditStoredOption) != 0); }

// Writing the displayed text acts like typing it. The result is dropped, so a text that cannot be
// read changes the display and leaves the value.
void CEditControl::SetProperty21(const CValue& value) { (void)SetPostedText(TextOf(value)); }
void CEditControl::GetProperty21(CValue& result) {
  RequireRefOk(result.SetText(m_oHolder.GetDisplayText().c_str()));
  ConvertTextValueToAnsi(*this, result);
}

void CEditControl::SetProperty32(const CValue& value) {
  const int32_t kind = m_nInputKind;
  if (kind != kEditKindDate && kind != kEditKindTime && kind != kEditKindDuration) {
    ReportControlError(this, true, 32, &value, errors::kWarnValueTypeUnsupported);
    return;
  }
  const std::u16string text = TextOf(value);
  // An empty text from a value that is not a text means the conversion failed. An empty text given
  // as such is accepted and clears the format, which for a date brings back AAAAMMJJ.
  if (!CValue::IsTextType(value.GetTypeCode()) && text.empty()) {
    ReportControlError(this, true, 32, &value, errors::kWarnNotConvertibleToText);
    return;
  }
  SetStorageFormat(text);
}
void CEditControl::GetProperty32(CValue& result) {
  const int32_t kind = m_nInputKind;
  if (kind != kEditKindDate && kind != kEditKindTime && kind != kEditKindDuration) {
    ReportControlError(this, true, 32, nullptr, errors::kWarnValueTypeUnsupported);
    RequireRefOk(result.SetText(u""));
    return;
  }
  RequireRefOk(result.SetText(m_sStorageFormat.c_str()));
}

void CEditControl::SetProperty58(const CValue& value) {
  m_sIndication = TextOf(value);
  if ((m_nOptions & kEditMultiLine) == 0 && m_sIndication.find_first_of(u"\r\n") != std::u16string::npos) {
    ReportControlError(this, true, 58, &value, errors::kWarnLineBreakInHint);
  }
}
void CEditControl::GetProperty58(CValue& result) { RequireRefOk(result.SetText(m_sIndication.c_str())); }

void CEditControl::SetProperty57(const CValue& value) {
  CControl::SetProperty57(value);
  // Only a text field goes on: its type is set back to text and its value is emptied.
  if (GetEffectiveInputKind() != kEditKindText) return;
  m_wValueType = kTypeWideText;
  RequireRefOk(m_oHolder.Value().SetText(u""));
}

// The bounds belong to the popup; the field itself has none.
void CEditControl::SetProperty64(const CValue& value) {
  if (m_pCalendar) m_pCalendar->SetPropertyByNumber(64, value, 0);
  throw CXPropNomImplemente();
}
void CEditControl::SetProperty65(const CValue& value) {
  if (m_pCalendar) m_pCalendar->SetPropertyByNumber(65, value, 0);
  throw CXPropNomImplemente();
}
void CEditControl::SetProperty20(const CValue& value) {
  CControl::SetProperty20(value);
  RefreshAssistedInput();
}

void CEditControl::GetProperty66(CValue& result) { (void)result.SetBoolean((m_nOptions & kEditCalendarPopup) != 0); }

void CEditControl::GetProperty130(CValue& result) {
  CValue value;
  // Goes through GetValue rather than the holder, so a token field answers its tokens joined by
  // line breaks.
  GetValue(value);
  RequireRefOk(result.SetText(TextOf(value).c_str()));
  ConvertTextValueToAnsi(*this, result);
}

namespace {

void SetOptionBit(uint32_t& options, uint32_t bit, bool on) { options = on ? (options | bit) : (options & ~bit); }

}  // namespace

// Only the bit changes. The present value is not split into tokens here; that happens at the next
// SetValue.
void CEditControl::SetProperty132(const CValue& value) {
  SetOptionBit(m_nOptions, kEditTokenInput, ValueToInteger(this, true, value) != 0);
}
void CEditControl::GetProperty132(CValue& result) { (void)result.SetBoolean((m_nOptions & kEditTokenInput) != 0); }
void CEditControl::SetProperty133(const CValue& value) { m_sTokenSeparator = TextOf(value); }
void CEditControl::GetProperty133(CValue& result) { RequireRefOk(result.SetText(m_sTokenSeparator.c_str())); }
void CEditControl::SetProperty134(const CValue& value) {
  SetOptionBit(m_nOptions, kEditDuplicateTokens, ValueToInteger(this, true, value) != 0);
}
void CEditControl::GetProperty134(CValue& result) { (void)result.SetBoolean((m_nOptions & kEditDuplicateTokens) != 0); }
void CEditControl::GetProperty135(CValue& result) {
  if ((m_nOptions & kEditTokenInput) == 0) {
    (void)RaiseControlError(this, false, errors::kErrTokenInputOff, GetName());
    result.Clear();
    return;
  }
  auto* collection = new CEditTokenCollection(*this);
  const int32_t set = result.SetObjectRef(collection);
  // The value holds its own reference, so the one from `new` is given up. This comes before the
  // result is tested, as a throw would otherwise leak the collection.
  collection->Release();
  RequireRefOk(set);
}
void CEditControl::SetProperty136(const CValue& value) {
  SetOptionBit(m_nOptions, kEditRemovableTokens, ValueToInteger(this, true, value) != 0);
}
void CEditControl::GetProperty136(CValue& result) { (void)result.SetBoolean((m_nOptions & kEditRemovableTokens) != 0); }

const uint16_t* CEditControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  static constexpr uint16_t kNone = 0xFFFF;
  // The caller keeps the pointer after the call, so the rows have static storage.
  static constexpr uint16_t kRows[][3] = {
      {12, kNone, 2},  {42, kNone, 0}, {15, kNone, 0}, {41, kNone, 0}, {276, kNone, 0}, {278, kNone, 0},
      {277, kNone, 0}, {30, kNone, 1}, {25, kNone, 1}, {33, kNone, 1}, {34, kNone, 1},  {35, kNone, 1},
      {36, kNone, 1},  {40, kNone, 1}, {37, kNone, 1}, {39, kNone, 1}, {38, kNone, 1},  {268, kNone, 1},
      {269, kNone, 1}, {43, kNone, 1}, {44, kNone, 1}};
  static_assert(std::size(kRows) == 21);
  count = static_cast<int32_t>(std::size(kRows));
  // The stride is in bytes: three 16-bit words make 6.
  stride = 3 * sizeof(uint16_t);
  return kRows[0];
}

// --- calendar popup ---

CElement* CEditControl::GetCalendarPopup() {
  if ((m_nOptions & kEditCalendarPopup) == 0 || !m_pCalendar) return nullptr;
  // With host flag 4 any edit with the option answers its popup; without it only a date field that
  // holds no time does.
  if (FitsHostFlag4()) return m_pCalendar;
  if (m_nInputKind != kEditKindDate) return nullptr;
  CDateTimeMask* date = m_pMask ? m_pMask->AsDateTimeMask() : nullptr;
  if (!date) return nullptr;
  // A date-only field: its storage format holds no hour nor second.
  const bool timePart = m_sStorageFormat.find_first_of(u"HS") != std::u16string::npos;
  return timePart ? nullptr : m_pCalendar;
}

void CEditControl::PassValueToPopup() {
  if ((m_nOptions & kEditCalendarPopup) == 0 || !m_pCalendar) return;
  CValue format;
  RequireRefOk(format.SetText(m_sStorageFormat.c_str()));
  // The format goes first, since the popup has to read the value in it.
  m_pCalendar->SetPropertyByNumber(kPropStorageFormat, format, 0);
  m_pCalendar->SetPropertyByNumber(kPropValue, m_oHolder.GetValue(), 0);
}

CElement* CEditControl::CreateCalendarPopup() {
  if (m_pCalendar) return m_pCalendar;
  CElement* popup = nullptr;
  if (!CreateControl(kTypeCalendar, this, true, popup) || !popup) return nullptr;
  std::u16string name(GetName() ? GetName() : u"");
  name.append(kEditCalendarSuffix);
  popup->SetName(name.c_str());
  // The option bit is not touched: GetCalendarPopup and PassValueToPopup pass over the popup until
  // kEditCalendarPopup is set.
  m_pCalendar = popup;
  return popup;
}

void CEditControl::SetName(const char16_t* name) {
  CControl::SetName(name);
  if (!m_pCalendar) return;
  // The popup's name is built from the edit's, so it has to follow each change.
  std::u16string popupName(name ? name : u"");
  popupName.append(kEditCalendarSuffix);
  m_pCalendar->SetName(popupName.c_str());
}

CElement* CEditControl::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  if (m_pCalendar) {
    // The popup is searched first and in full, whatever `flags` says; the flags only bound the
    // search of the edit itself.
    if (CElement* found = m_pCalendar->FindElement(name, alias, kFindSelf | kFindChildren | kFindDescendants)) {
      return found;
    }
  }
  return CControl::FindElement(name, alias, flags);
}

void CEditControl::Detach(void* record) {
  // The parts are detached before the base class, while the edit is still in place as their owner.
  if (m_pCalendar) {
    if (CContainerElement* popup = m_pCalendar->AsContainer()) popup->Detach(record);
  }
  DestroyDropDownList();
  m_oTokens.Clear();
  CControl::Detach(record);
}

// --- assisted input ---

void CEditControl::GetAssistedInputWordsOf(int32_t (&words)[5]) const {
  for (int i = 0; i < 5; ++i) words[i] = m_aAssistedWords[i];
}

std::u16string CEditControl::PendingTypedText() const {
  // Text typed since the last search wins; without it the stored value is what the list is
  // searched for.
  std::u16string typed = m_sTypedText.empty() ? TextOf(m_oHolder.GetValue()) : m_sTypedText;
  // A text ends at its first NUL, for both bounds alike.
  if (const size_t nul = typed.find(u'\0'); nul != std::u16string::npos) typed.resize(nul);
  return typed;
}

bool CEditControl::FilterByTyped(IHostRecordContext& context, const char16_t* file, const char16_t* item,
                                 const std::u16string& typed) {
  // At least one character is needed even when the setting is 0, so an empty field does not filter
  // for the whole file.
  const int32_t minimum = m_aAssistedWords[2] > 1 ? m_aAssistedWords[2] : 1;
  if (typed.size() < static_cast<size_t>(minimum)) return false;
  // Every text that begins with the typed one: from the text itself up to the text
  // followed by the highest character. Both bounds are values the context binds.
  CValue low;
  CValue high;
  RequireRefOk(low.SetText(typed.c_str()));
  std::u16string upper(typed);
  // With "Du" typed, the bounds are "Du" and "Du" followed by U+FFFF: in code unit order "Dupont"
  // lies between them and "Dv" does not.
  upper.push_back(u'\xFFFF');
  RequireRefOk(high.SetText(upper.c_str()));
  return context.SetRangeFilter(file, item, low, high, 1) != 0;
}

namespace {

// Takes the filter off the file when the scope ends, also when reading failed.
class CFilterReset {
 public:
  // Keeps the pointers and not copies, so the names must outlive the scope.
  CFilterReset(IHostRecordContext& context, const char16_t* file, const char16_t* item)
      : m_context(context), m_file(file), m_item(item) {}
  // A copy would take the filter off a second time, perhaps while a later one is in use.
  CFilterReset(const CFilterReset&) = delete;
  CFilterReset& operator=(const CFilterReset&) = delete;
  ~CFilterReset() { m_context.ResetFilter(m_file, m_item); }

 private:
  IHostRecordContext& m_context;
  const char16_t* m_file;
  const char16_t* m_item;
};

IHostRecordContext* RecordContextOf(CElement& element) {
  // Null when there is no data context or it is not one with records; callers have to test it.
  return dynamic_cast<IHostRecordContext*>(element.GetDataContext());
}

}  // namespace

bool CEditControl::QueryAssistedInput(IHostRecordContext& context, const char16_t* file, const char16_t* item) {
  if ((m_nOptions & kEditAssistedInput) == 0 || !file || !item) return false;
  // False means that no filter was set, so the reset object is made only after this test.
  if (!FilterByTyped(context, file, item, PendingTypedText())) return false;
  CFilterReset reset(context, file, item);
  // Starts as 1, so a context that leaves the answer untouched counts as having no rows.
  int32_t empty = 1;
  const bool tested = context.IsEmpty(&empty, file, item);
  return tested && empty == 0;
}

bool CEditControl::GetAssistedSource(std::u16string& file, std::u16string& item) const {
  const char16_t* text = GetBindingText();
  // A variable has no file to search.
  if (!text || !*text || CDataBinding::IsVariableBinding(text)) return false;
  CBindingPath path;
  // Only a plain file and item can be filtered, so a path with links is refused, as is one that
  // lacks either name.
  if (!path.SetText(text, nullptr) || path.HasLinks()) return false;
  const CBindingLevel& level = path.Level(0);
  if (level.m_sSource.IsEmpty() || level.m_sItem.IsEmpty()) return false;
  file.assign(level.m_sSource.GetText());
  item.assign(level.m_sItem.GetText());
  return true;
}

bool CEditControl::QueryAssistedInput() {
  if ((m_nOptions & kEditAssistedInput) == 0) return false;
  std::u16string file;
  std::u16string item;
  if (!GetAssistedSource(file, item)) return false;
  IHostRecordContext* context = RecordContextOf(*this);
  return context && QueryAssistedInput(*context, file.c_str(), item.c_str());
}

CListControl* CEditControl::GetDropDownList() {
  // Made once and kept; DestroyDropDownList has to run before a changed binding can give a list
  // with another source.
  if (m_pDropDown) return m_pDropDown;
  CElement* made = nullptr;
  if (!CreateControl(kTypeList, this, true, made) || !made) return nullptr;
  auto* list = dynamic_cast<CListControl*>(made);
  // The element made is not a list: this edit still owns the reference and has to give it back.
  if (!list) {
    made->OnOwnerDestroyed(this);
    made->Release();
    return nullptr;
  }
  m_pDropDown = list;
  m_bShownSearch = false;
  std::u16string file;
  std::u16string item;
  if ((m_nOptions & kEditAssistedInput) && GetAssistedSource(file, item)) {
    CValue text;
    RequireRefOk(text.SetText(file.c_str()));
    // Properties 22 and 23 of the list take the names of the file and the item.
    list->SetPropertyByNumber(22, text, 0);
    RequireRefOk(text.SetText(item.c_str()));
    list->SetPropertyByNumber(23, text, 0);
    // The rows show the item the field is bound to.
    list->SetDisplayItem(item.c_str());
    list->SetSourceKind(kSourceBrowsedFile);
    list->SetBrowseBatch(kEditAssistedRowBatch);
  }
  // Comes after the source is set, so that the list initialises with it.
  list->RunInitialization(0);
  return list;
}

int64_t CEditControl::FindInDropDownList(std::u16string_view text) const {
  if (!m_pDropDown) return -1;
  for (int64_t row = 0; row < m_pDropDown->GetEntryCount(); ++row) {
    const char16_t* rowText = m_pDropDown->GetRowText(row);
    // The match is exact; a row without text is passed over, and -1 means that no row fits.
    if (rowText && text == rowText) return row;
  }
  return -1;
}

void CEditControl::DestroyDropDownList() {
  if (!m_pDropDown) return;
  CListControl* list = m_pDropDown;
  // The member is cleared first, so nothing reached through the calls below can use a list that is
  // on its way out.
  m_pDropDown = nullptr;
  m_bShownSearch = false;
  list->Detach(nullptr);
  list->OnOwnerDestroyed(this);
  list->Release();
}

void CEditControl::RefreshAssistedInput() {
  if (FitsHostFlag4()) return;
  // Keeps the list only while the search finds rows. Without the assisted option an existing list
  // is left alone, as GetDropDownList also makes plain ones.
  if (QueryAssistedInput()) {
    (void)GetDropDownList();
  } else if (m_nOptions & kEditAssistedInput) {
    DestroyDropDownList();
  }
}

bool CEditControl::ShowAssistedInput() {
  if (!QueryAssistedInput()) return false;
  CListControl* list = GetDropDownList();
  IHostRecordContext* context = RecordContextOf(*this);
  std::u16string file;
  std::u16string item;
  if (!list || !context || !GetAssistedSource(file, item)) return false;
  const std::u16string typed = PendingTypedText();
  // The typed text serves one search, and was copied above for that reason; later calls start from
  // the stored value unless more is typed.
  m_sTypedText.clear();
  // Only a changed text reads the rows again.
  if (m_bShownSearch && typed == m_sShownSearch) return true;
  // Off until the rows are read, so a search that fails or throws is done again next time, even
  // for the same text.
  m_bShownSearch = false;
  if (!FilterByTyped(*context, file.c_str(), item.c_str(), typed)) return false;
  {
    CFilterReset reset(*context, file.c_str(), item.c_str());
    list->FillFromFile(file.c_str(), kEditAssistedSearchLimit, 0);
  }
  m_sShownSearch = typed;
  m_bShownSearch = true;
  return true;
}

void CEditControl::GetAssistedRows(std::vector<std::u16string>& rows) {
  // Cleared before the search, so the caller gets no rows from an earlier text when nothing is
  // found.
  rows.clear();
  if (!ShowAssistedInput() || !m_pDropDown) return;
  for (int64_t row = 0; row < m_pDropDown->GetEntryCount(); ++row) {
    CValue text;
    m_pDropDown->GetRowDisplayValue(text, row, 0);
    rows.push_back(TextOf(text));
  }
}

// --- token input ---

void CEditControl::SetTokensFromText(std::u16string_view text) {
  // Built apart and moved in at the end, so an exception on the way leaves the present tokens
  // whole.
  CEditTokenList tokens;
  size_t start = 0;
  // An empty text gives no tokens at all. The start may equal the length, so a text that ends in a
  // line break gives a last, empty token.
  while (start <= text.size() && !text.empty()) {
    const size_t end = text.find(kEditTokenLineBreak, start);
    const std::u16string line(
        text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
    // A repeated line is reported and left out, and the lines after it are still read.
    if ((m_nOptions & kEditDuplicateTokens) == 0 && tokens.HoldsText(line)) {
      (void)RaiseControlError(this, false, errors::kErrTextAlreadyPresent, line.c_str());
    } else {
      RequireRefOk(tokens.Append().oValue.SetText(line.c_str()));
    }
    if (end == std::u16string_view::npos) break;
    start = end + kEditTokenLineBreak.size();
  }
  m_oTokens = std::move(tokens);
}

// --- saved state ---

void CEditControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  // The edit's part is written only when the options select this level. LoadState makes the same
  // test, so both agree on whether the block is there.
  if (CSerialOptions::CopyForLevel(options, kTypeEdit).nLevelType != -1) return;
  // Bit 0 announces the popup's state: without a popup there is none to write.
  const uint32_t saved = m_pCalendar ? m_nOptions : (m_nOptions & ~kEditCalendarPopup);
  // The order from here to the end of the block is the one LoadState reads back in its first
  // branch; a change needs both sides and a version test there.
  CStateBlockWriter block(stream, kEditVersion);
  stream.WriteDword(static_cast<int32_t>(saved));
  stream.WriteDword(m_nMaxLength);
  stream.WriteDword(m_nInputKind);
  stream.WriteWord(m_wValueType);
  m_oMaskValue.Save(stream);
  const bool storage =
      m_nInputKind == kEditKindDate || m_nInputKind == kEditKindTime || m_nInputKind == kEditKindDuration;
  // Only three kinds carry a storage format, and the reader decides by the kind it has just read
  // whether this text follows.
  if (storage) stream.WriteTaggedUtf8(m_sStorageFormat.c_str(), false);
  // Relies on the bit and the object being in step, which SetCurrencyLink sees to.
  if (saved & kEditCurrencyLink) m_pCurrency->Save(stream);
  stream.WriteDword(m_nModeWord);
  stream.WriteTaggedUtf8(m_sIndication.c_str(), false);
  // The popup's own levels, behind its type code.
  if (saved & kEditCalendarPopup) m_pCalendar->SaveState(stream, CSerialOptions{});
  m_oItemVisibility.Save(stream);
  stream.WriteTaggedUtf8(m_sTokenSeparator.c_str(), false);
  block.End();
}

namespace {

bool IsStorageKind(int32_t kind) { return kind == kEditKindDate || kind == kEditKindTime || kind == kEditKindDuration; }

// What a saved edit block holds, read into locals first: the control takes it only
// once the whole block has read.
struct CEditSavedState {
  // The starting values stand for what older versions do not hold: their blocks end before these
  // fields, and the load leaves them as they are here.
  uint32_t nOptions = kEditInitialOptions;
  int32_t nMaxLength = 0;
  int32_t nKind = kEditKindText;
  uint16_t wValueType = kTypeWideText;
  CValue oMaskValue;
  std::u16string sStorage;
  // Owned here until the control takes it, so a load that throws frees it.
  CEditCurrencyRef pCurrency;
  int32_t nMode = 0;
  std::u16string sIndication;
  int32_t nVisibility = 2;
  std::u16string sSeparator;
  bool bConvertToCurrency = false;

  CEditSavedState() = default;
  CEditSavedState(const CEditSavedState&) = delete;
  CEditSavedState& operator=(const CEditSavedState&) = delete;
};

// The popup made for a load; released unless the control takes it.
class CPopupHolder {
 public:
  CPopupHolder() = default;
  CPopupHolder(const CPopupHolder&) = delete;
  CPopupHolder& operator=(const CPopupHolder&) = delete;
  ~CPopupHolder() {
    if (m_pPopup) {
      // Reached with a popup only when the load gave up after making it, so it never became the
      // edit's.
      m_pPopup->OnOwnerDestroyed(nullptr);
      m_pPopup->Release();
    }
  }
  CElement* Get() const { return m_pPopup; }
  void Set(CElement* popup) { m_pPopup = popup; }
  // Hands the reference over; the destructor then finds null and releases nothing.
  CElement* Take() {
    CElement* popup = m_pPopup;
    m_pPopup = nullptr;
    return popup;
  }

 private:
  CElement* m_pPopup = nullptr;
};

// Makes a calendar popup owned by `edit` and reads its saved state into it.
void LoadPopup(CSerialStream& stream, CElement* edit, uint32_t loadBits, CPopupHolder& holder) {
  CElement* popup = nullptr;
  if (!CreateControl(kTypeCalendar, edit, true, popup) || !popup) ThrowModuleError(errors::kErrStreamOverrun);
  // Put in the holder before its state is read, since that read may throw.
  holder.Set(popup);
  CControl* control = popup->AsControl();
  if (!control) ThrowModuleError(errors::kErrStreamOverrun);
  CSerialOptions options;
  // Only the choice of layout is passed down from the edit's own load. The type check is added, so
  // data of another kind is refused.
  options.nBits = (loadBits & (1u << CSerialOptions::kLoadLegacy)) | (1u << CSerialOptions::kLoadCheckType);
  control->LoadChecked(stream, options, nullptr, kTypeCalendar);
}

// A mask text of a page older than format 7016 holds '$', '%' and '-' single where
// the newer masks double them: every one is doubled unless one is already doubled.
bool DoubleMaskCharacter(std::u16string& text, char16_t c) {
  // "99-99" holds a single '-' and becomes "99--99"; "99--99" holds none and is returned unchanged
  // with false.
  bool single = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != c) continue;
    const bool before = i > 0 && text[i - 1] == c;
    const bool after = i + 1 < text.size() && text[i + 1] == c;
    if (!before && !after) single = true;
  }
  if (!single) return false;
  std::u16string doubled;
  doubled.reserve(text.size() * 2);
  for (char16_t ch : text) {
    doubled.push_back(ch);
    if (ch == c) doubled.push_back(ch);
  }
  text = std::move(doubled);
  return true;
}

}  // namespace

int32_t CEditControl::LoadVisibilityMode(CSerialStream& stream, const CSerialOptions& options) {
  // Read into a helper of its own, so the control's mode stays as it is until the whole block has
  // been read.
  CEditItemVisibility read(*this);
  read.Load(stream, options);
  return read.m_nMode;
}

// Reads either of two layouts into locals and then sets the control in one go, so a damaged block
// leaves the edit's own fields as they were. The base level is read first and is not undone.
void CEditControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  if (CSerialOptions::CopyForLevel(options, kTypeEdit).nLevelType != -1) return;
  CEditSavedState state;
  CPopupHolder popup;
  const auto readTagged = [&stream](std::u16string& out) {
    if (!stream.ReadText(out, kTextModeTagged, 1252)) ThrowModuleError(errors::kErrStreamOverrun);
  };
  const auto readPlain = [&stream](std::u16string& out, uint32_t codePage) {
    if (!stream.ReadText(out, kTextModeCodePage, codePage)) ThrowModuleError(errors::kErrStreamOverrun);
  };
  int32_t version = 0;
  bool legacyMaskText = false;

  if (!options.Has(CSerialOptions::kLoadLegacy)) {
    CStateBlockReader block(stream, kEditOldestVersion, kEditNewestVersion);
    version = block.Version();
    state.nOptions = static_cast<uint32_t>(stream.ReadDwordValue());
    state.nMaxLength = stream.ReadDwordValue();
    state.nKind = stream.ReadDwordValue();
    // Currency is refused here because SaveState writes such a field as the number kind; the older
    // layout below may still hold it.
    if (state.nKind < kEditKindText || state.nKind > kEditKindDuration || state.nKind == kEditKindCurrency) {
      ThrowModuleError(errors::kErrBadInputMode, GetName(), state.nKind);
    }
    state.wValueType = stream.ReadWordValue();
    state.oMaskValue.Load(stream);
    if (IsStorageKind(state.nKind)) readTagged(state.sStorage);
    if (state.nOptions & kEditCurrencyLink) {
      // The rate table is not part of the saved data; it is set when the control takes the object.
      state.pCurrency.reset(new CEditCurrency(nullptr));
      state.pCurrency->Load(stream);
    }
    state.nMode = stream.ReadDwordValue();
    readTagged(state.sIndication);
    if (state.nOptions & kEditCalendarPopup) LoadPopup(stream, this, options.nBits, popup);
    state.nVisibility = LoadVisibilityMode(stream, options);
    if (version > 7507) readTagged(state.sSeparator);
    block.End();
    // Tokens of blocks older than kEditVersion are made removable, whatever their options word
    // says.
    if (version < kEditVersion) state.nOptions |= kEditRemovableTokens;
  } else {
    version = stream.ReadBoundedInt(kEditOldestVersion, kEditNewestVersion);
    state.nMaxLength = stream.ReadDwordValue();
    // The words come in the order A, C, D, B, E, F, G, H. Each goes to its letter's place, since
    // kEditLegacyFlagBits is indexed by letter below.
    int32_t flags[8] = {};  // A, B, C, D, E, F, G, H
    flags[0] = stream.ReadDwordValue();
    state.nKind = stream.ReadDwordValue();
    if (state.nKind < kEditKindText || state.nKind > kEditKindDuration) {
      ThrowModuleError(errors::kErrBadInputMode, GetName(), state.nKind);
    }
    state.wValueType = stream.ReadWordValue();
    flags[2] = stream.ReadDwordValue();  // C
    flags[3] = stream.ReadDwordValue();  // D
    flags[1] = stream.ReadDwordValue();  // B
    flags[4] = stream.ReadDwordValue();  // E
    flags[5] = stream.ReadDwordValue();  // F
    // This word tells the form of the mask: not 0 means a predefined number follows, and 0 means a
    // text.
    if (stream.ReadDwordValue() != 0) {
      state.oMaskValue.SetInt(stream.ReadDwordValue());
    } else {
      std::u16string mask;
      readPlain(mask, 1252);
      RequireRefOk(state.oMaskValue.SetText(mask.c_str()));
      legacyMaskText = true;
    }
    if (IsStorageKind(state.nKind)) readPlain(state.sStorage, 1252);
    flags[6] = stream.ReadDwordValue();  // G
    if (flags[6] & 1) {
      state.pCurrency.reset(new CEditCurrency(nullptr));
      state.pCurrency->Load(stream);
    }
    flags[7] = stream.ReadDwordValue();  // H
    std::optional<CStateBlockReader> block;
    // From 7502 on the remaining fields lie in a block with a length. Earlier data has no frame,
    // and nothing more is read from it.
    if (version >= 7502) block.emplace(stream, LengthOnlyBlock{version});
    if (version > 7502) state.nMode = stream.ReadDwordValue();
    if (version > 7503) {
      uint32_t codePage = 1252;
      if (!QueryCodePage(codePage)) codePage = 1252;
      readPlain(state.sIndication, codePage);
    }
    if (version > 7504) {
      // From 7505 on the saved options replace the starting ones, though the eight flags below
      // still overrule their own bits.
      state.nOptions = static_cast<uint32_t>(stream.ReadDwordValue());
      if (state.nOptions & kEditCalendarPopup) LoadPopup(stream, this, options.nBits, popup);
    }
    if (version > 7505) {
      const int32_t mode = stream.ReadDwordValue();
      // Only 7506 takes its mode from this word. Later versions hold the word as well, so it has
      // to be read, but their mode comes from LoadVisibilityMode.
      if (version == 7506) state.nVisibility = mode;
    }
    // The older form of the block carries a pair of words after the mode.
    if (version > 7506) state.nVisibility = LoadVisibilityMode(stream, options);
    if (block) block->End();
    // Must come after the options word, which would otherwise undo these bits.
    for (int i = 0; i < 8; ++i) SetOptionBit(state.nOptions, kEditLegacyFlagBits[i], (flags[i] & 1) != 0);
    state.bConvertToCurrency = (flags[6] & 1) != 0;
    if (state.nKind == kEditKindCurrency) {
      // The stored form of a currency field: kind 1 holding currency amounts.
      state.nKind = kEditKindNumber;
      state.wValueType = kTypeCurrency;
    }
  }
  if (legacyMaskText && state.nKind == kEditKindNumber && GetPageDescriptionFormat() < kEditMaskDoublingFormat &&
      (state.nOptions & kEditCurrencyLink) == 0) {
    std::u16string mask = TextOf(state.oMaskValue);
    if (mask.size() > 1) {
      bool changed = DoubleMaskCharacter(mask, u'$');
      // The call stands left of the ||, so each character is treated even when an earlier one
      // already changed the text.
      changed = DoubleMaskCharacter(mask, u'%') || changed;
      changed = DoubleMaskCharacter(mask, u'-') || changed;
      if (changed) RequireRefOk(state.oMaskValue.SetText(mask.c_str()));
    }
  }

  // Everything read: the control takes it.
  m_nOptions = state.nOptions;
  // A negative length becomes 0, which TruncateToMaxLength takes as no limit.
  m_nMaxLength = state.nMaxLength < 0 ? 0 : state.nMaxLength;
  m_nInputKind = state.nKind;
  uint16_t valueType = state.wValueType;
  // These type codes are all held as wide text: 22 is replaced, for example, while 20 is kept.
  if ((valueType >= 17 && valueType <= 19) || (valueType >= 21 && valueType <= 23) || valueType == 134) {
    valueType = kTypeWideText;
  }
  m_wValueType = valueType;
  m_sStorageFormat = std::move(state.sStorage);
  m_nModeWord = state.nMode;
  m_sIndication = std::move(state.sIndication);
  m_oItemVisibility.m_nMode = state.nVisibility;
  m_sTokenSeparator = std::move(state.sSeparator);
  // Has to be null first, as SetCurrencyLink(true) returns at once when an object exists and would
  // then fetch no rate table.
  m_pCurrency.reset();
  if (state.pCurrency) {
    SetCurrencyLink(true);
    // The object just made serves only to get the page's rate table. The pointer is read before
    // the move, which destroys that object.
    const CExchangeRateTable* table = m_pCurrency->GetTable();
    m_pCurrency = std::move(state.pCurrency);
    m_pCurrency->SetTable(table);
    m_pCurrency->SetOwner(this);
  }
  if (popup.Get()) {
    // A popup from before the load is released first, or its reference would be lost.
    ReleasePopup();
    m_pCalendar = popup.Take();
  }
  // Runs once the kind, type, storage format and currency link are all in place, as the mask is
  // made from them.
  CreateMask(state.oMaskValue, true);
  if (state.bConvertToCurrency && !m_oHolder.GetValue().IsEmpty()) {
    (void)m_oHolder.Value().ConvertTo(kTypeCurrency, nullptr, 0);
  }
  if (m_nInputKind == kEditKindText && m_oHolder.GetValue().IsEmpty()) RequireRefOk(m_oHolder.Value().SetText(u""));
}

QZ_KIND_PROPERTY_TABLE(Edit, QZ_EDIT_PROPERTIES)

}  // namespace qz
