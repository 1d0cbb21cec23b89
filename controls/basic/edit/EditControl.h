#pragma once
// CEditControl: the EDT control (type 2), a field in which the browser user types a
// text, a number, a currency amount, a date, a time or a duration. The control keeps
// its input kind and value type, builds its input mask from its mask value, and moves
// a value between the language (property 1 "VALEUR"), the stored value, the text the
// browser shows (property 21) and the text it posts back.
//
// Its engine side (change tracking, AJAX parts, client state) lives in
// engine/kinds/EditKind.cpp, which also makes the registry's elements of the kind.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/ControlServices.h"
#include "controls/framework/element/ExtraSwitches.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/basic/edit/EditCurrency.h"
#include "controls/framework/control/Control.h"
#include "controls/framework/items/ItemVisibility.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "foundation/values/Value.h"

namespace qz {

class CInputMask;
class CListControl;
class CNumericMask;
class IHostRecordContext;

// Input kinds (SetInputKind); 4 and 7 are stored as kind 1 with the value type 10 or 13.
inline constexpr int32_t kEditKindText = 0;
inline constexpr int32_t kEditKindNumber = 1;
inline constexpr int32_t kEditKindDate = 2;
inline constexpr int32_t kEditKindTime = 3;
inline constexpr int32_t kEditKindCurrency = 4;
inline constexpr int32_t kEditKindDuration = 5;
inline constexpr int32_t kEditKindDecimal = 7;

// Option word bits.
inline constexpr uint32_t kEditCalendarPopup = 0x1;
inline constexpr uint32_t kEditAssistedInput = 0x2;
inline constexpr uint32_t kEditMultiLine = 0x4;
inline constexpr uint32_t kEditStoredOption = 0x8;  // property 19
inline constexpr uint32_t kEditEmptyShownBlank = 0x10;
inline constexpr uint32_t kEditCurrencyLink = 0x100;
inline constexpr uint32_t kEditEmptyNumberIsNull = 0x200;
inline constexpr uint32_t kEditTokenInput = 0x400;
inline constexpr uint32_t kEditDuplicateTokens = 0x800;
inline constexpr uint32_t kEditRemovableTokens = 0x1000;
inline constexpr uint32_t kEditInitialOptions = kEditEmptyShownBlank | kEditRemovableTokens;
// Bits 2 to 9 of the option word in the order of the earlier layout's flags A, B, C,
// D, E, F, G, H.
inline constexpr uint32_t kEditLegacyFlagBits[8] = {0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200};

// The popup's name is the control's followed by this.
inline constexpr std::u16string_view kEditCalendarSuffix = u"_CAL";
// The tokens of a text value are its lines.
inline constexpr std::u16string_view kEditTokenLineBreak = u"\r\n";
// The row batch of the assisted-input list's data file (a list's own is 100), and the
// most rows a search for the typed text asks for.
inline constexpr int32_t kEditAssistedRowBatch = 25;
inline constexpr int32_t kEditAssistedSearchLimit = 128;
// The page description format from which mask texts hold '$', '%' and '-' as typed.
inline constexpr int32_t kEditMaskDoublingFormat = 7016;
// The property reported as changed when the browser typed a text for the assisted input.
inline constexpr int32_t kEditTypedTextProperty = 63;

// Value types of the language the control holds besides the common ones.
inline constexpr uint16_t kEditTypeDecimal = 13;        // held in the exact currency form
inline constexpr uint16_t kEditTypeIdentifier32 = 154;  // 32 hexadecimal digits
inline constexpr uint16_t kEditTypeIdentifier64 = 155;  // 64 hexadecimal digits

// The saved block of the control.
inline constexpr int32_t kEditVersion = 7509;
inline constexpr int32_t kEditOldestVersion = 7500;
inline constexpr int32_t kEditNewestVersion = 7599;

// Texts of the page-engine manager a display may show.
inline constexpr std::u16string_view kEditOverflowText = u"+++++";
inline constexpr std::u16string_view kEditHashText = u"#####";

// A colour of a token that was not given.
inline constexpr uint32_t kTokenNoColour = 0xFBADC0DEu;

// One token of a field in token input: its value, its captions and tooltip and its two
// colours (0x00BBGGRR, with an alpha 0 to 255).
struct CEditToken {
  CValue oValue;
  std::u16string sCaption;
  std::u16string sHtmlCaption;
  std::u16string sTooltip;
  uint32_t nTextColour = kTokenNoColour;
  uint8_t byTextAlpha = 255;
  uint32_t nBackColour = kTokenNoColour;
  uint8_t byBackAlpha = 255;
};

// The token collection of a field in token input.
class CEditTokenList {
 public:
  int32_t Count() const { return static_cast<int32_t>(m_tokens.size()); }
  const CEditToken& At(int32_t i) const { return m_tokens[static_cast<size_t>(i)]; }
  CEditToken& At(int32_t i) { return m_tokens[static_cast<size_t>(i)]; }
  void Clear() { m_tokens.clear(); }
  CEditToken& Append() { return m_tokens.emplace_back(); }
  // A new token at the index (clamped to 0..count).
  CEditToken& InsertAt(int32_t index) {
    const int32_t at = index < 0 ? 0 : index > Count() ? Count() : index;
    return *m_tokens.emplace(m_tokens.begin() + at);
  }
  // False for an index outside 0..count-1.
  bool Remove(int32_t index);
  // The text of a token: its value's text.
  static std::u16string TextOf(const CEditToken& token);
  bool HoldsText(std::u16string_view text) const;
  // The tokens' texts joined by CR LF.
  std::u16string JoinedText() const;

 private:
  std::vector<CEditToken> m_tokens;
};

// The most decimals a number is written with before its mask sees it.
inline constexpr int32_t kEditMaxDecimals = 50;

// Raises the warning of a number that does not fit its mask (310637, with the value,
// the mask and the text shown) on the owning control, which hands it to the host: the
// masks' warning reporter (ControlServices().masks.maskWarningReporter), which the
// module's attach installs.
void ReportMaskWarning(CElement* owner, int32_t error, std::u16string_view value, std::u16string_view mask,
                       std::u16string_view shown);

// The value and the text the browser shows of it.
class CEditValueHolder {
 public:
  const CValue& GetValue() const { return m_oValue; }
  CValue& Value() { return m_oValue; }
  const std::u16string& GetDisplayText() const { return m_sDisplay; }
  void SetDisplayText(std::u16string_view text) { m_sDisplay.assign(text); }
  bool HasFlag400() const { return (m_oValue.GetTypeWord() & 0x400) != 0; }
  uint32_t GetFootprint() const { return static_cast<uint32_t>(2 * m_sDisplay.size() + sizeof(CValue)); }

 private:
  CValue m_oValue;
  std::u16string m_sDisplay;
};

class CEditControl;

// The item visibility of a field: the field has no items of its own to hide, so its
// state description is empty and it answers the unused mode; the bit of the field
// itself is bit 0 of the control's state bits. Its mode travels in the saved block.
class CEditItemVisibility final : public CItemVisibility {
 public:
  explicit CEditItemVisibility(CEditControl& edit) : m_edit(edit) {}
  int32_t ItemCount() override { return 0; }
  const CItemVisibilityRow* ItemTable() override { return nullptr; }
  void ComputeBits(const CItemState& state, uint64_t& bits) override;
  int32_t OwnBit() override { return 0; }

 private:
  CEditControl& m_edit;
};

// The properties CEditControl implements: number, name, accessors, capability cell
// (controls/framework/registry/KindProperties.h).
#define QZ_EDIT_PROPERTIES(X)         \
  X(1, Value, GetSet, 15)             \
  X(2, TypeNumber, Get, 0)            \
  X(7, Size, GetSet, 15)              \
  X(8, InputCurrency, GetSet, 15)     \
  X(9, ValueCurrency, GetSet, 15)     \
  X(19, StoredOption, GetSet, 15)     \
  X(20, Binding, Set, 0)              \
  X(21, DisplayedValue, GetSet, 15)   \
  X(32, StorageFormat, GetSet, 15)    \
  X(57, UnicodeOption, Set, 0)        \
  X(58, Hint, GetSet, 15)             \
  X(64, Minimum, Set, 0)              \
  X(65, Maximum, Set, 0)              \
  X(66, CalendarButton, Get, 5)       \
  X(130, ValueAsText, Get, 5)         \
  X(132, TokenInput, GetSet, 15)      \
  X(133, TokenSeparator, GetSet, 15)  \
  X(134, DuplicateTokens, GetSet, 15) \
  X(135, Tokens, Get, 5)              \
  X(136, TokensRemovable, GetSet, 15)

class CEditControl : public CControl, public IExtraSwitches {
 public:
  explicit CEditControl(CElement* owner);
  ~CEditControl() override;

  int32_t GetTypeCode() const override { return kTypeEdit; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  // Switch 0 heads the edit's automatic features.
  std::span<const int32_t> GetExtraSwitches() const override {
    static constexpr int32_t kSwitches[] = {0};
    return kSwitches;
  }
  uint32_t GetMemoryFootprint(int32_t unused) override;
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override;
  // The edit's facade (EditFacade.h), through which the host reaches the currency link.
  CElementFacade* CreateFacade() override;
  // The edit's own helper reads the posted text, also before the page made the
  // control's helpers.
  IPostedValueHandler* GetPostedValueHandler() override;

  // --- Kind, mask and value type ---
  // Accepts 0 to 5 and 7 (answers 1); another kind answers 0 and changes nothing.
  int32_t SetInputKind(int32_t kind);
  int32_t GetInputKind() const { return m_nInputKind; }
  // The stored kind 1 is 4 with a currency value and 7 with a decimal value.
  int32_t GetEffectiveInputKind() const;
  // The stored value type, or 154 / 155 for the identifier masks.
  uint16_t GetValueType() const;
  // The language side's type of the field for a request of kind 1: a date (24) in
  // date input with a date-only mask, a date-time (26) with a date-time storage
  // format, a time (25) in time input; the element's answer otherwise.
  int32_t GetValueType(int32_t kind) override;
  uint16_t GetStoredValueType() const { return m_wValueType; }
  // The value type as a saved state or the Unicode option (property 57) gives it.
  void SetStoredValueType(uint16_t type) { m_wValueType = type; }
  // 154 or 155 in kind 0 with the predefined masks 78 to 81, else 0.
  uint16_t GetIdentifierType() const;
  // The mask from a mask value (a mask text, a mask name, or the number of a
  // predefined mask); `loading` leaves out the locale and the display refresh.
  void CreateMask(const CValue& maskValue, bool loading);
  CInputMask* GetMask() const { return m_pMask.get(); }
  const CValue& GetMaskValue() const { return m_oMaskValue; }
  // The storage format of the date, time and duration kinds (empty for the others).
  const std::u16string& GetStorageFormat() const { return m_sStorageFormat; }
  void SetStorageFormat(std::u16string_view format);
  uint32_t GetOptions() const { return m_nOptions; }
  void SetOptions(uint32_t options) { m_nOptions = options; }
  int32_t GetMaxLength() const { return m_nMaxLength; }
  void SetMaxLength(int32_t length) { m_nMaxLength = length < 0 ? 0 : length; }
  int32_t GetModeWord() const { return m_nModeWord; }
  void SetModeWord(int32_t word) { m_nModeWord = word; }
  bool IsRelativeDisplay() const { return (m_byDisplayFlags & 1) != 0; }

  // --- Value rules ---
  // The incoming value as the control stores it (rounded, clamped, converted to
  // the value type). Answers 0 or the conversion's error.
  int32_t StoreValue(const CValue& incoming, CValue& out);
  // The text the browser shows for a stored value.
  void GetDisplayText(const CValue& value, std::u16string& out);
  // The same through the currency link (an amount in the input currency).
  void GetDisplayTextWithCurrency(const CValue& value, std::u16string& out);
  // A posted (typed) text as a value of the control's type: 0, or the conversion's
  // error (the caller keeps its stored value then). The text is only ever data: it
  // is never used as a mask or a format.
  int32_t ParsePostedText(std::u16string_view posted, CValue& out);
  bool IsEmptyValue(const CValue& value);
  // A single-line control with a maximum length cuts a longer text to it.
  void TruncateToMaxLength(std::u16string& text) const;

  // Property 1, set: the value stored, the display text recomputed, the linked
  // controls reached.
  void SetValue(const CValue& value);
  // Property 1, get.
  void GetValue(CValue& out);
  // The browser's text: shown as posted and read back into the value (a text that
  // does not read leaves the value as it was). Answers 0 or the conversion's error.
  int32_t SetPostedText(std::u16string_view text);
  const CEditValueHolder& Holder() const { return m_oHolder; }
  // The value and the displayed text as a previous request left them.
  void RestoreHeld(const CValue& value, std::u16string_view shown) {
    m_oHolder.Value().Assign(value);
    m_oHolder.SetDisplayText(shown);
  }

  // --- Currency link ---
  // Turns the link on (binding the object-services module's rate table) or off.
  void SetCurrencyLink(bool on);
  CEditCurrency* GetCurrency() const { return m_pCurrency.get(); }
  // The "= amount name" text of the last value set (empty without it).
  const std::u16string& GetConvertedText() const { return m_sConvertedText; }
  // An amount in the value currency `source` of a linked control; `guard` is the
  // propagation's list of the controls already reached.
  void ReceiveAmount(int32_t source, const CValue& value, std::u16string& guard);
  // The edit control the link names, when the page holds one (no reference taken).
  CEditControl* FindLinkedControl();
  // Hands the value to the linked control (guard: the list so far, null to start).
  void PropagateToLinked(const CValue& value, std::u16string* guard);
  // Refreshes the mask's currency symbol and the display after an index changed.
  void RefreshCurrencySymbol();

  // --- Properties ---
  QZ_KIND_ACCESSORS(QZ_EDIT_PROPERTIES)

  // The 21 rows {identifier, -1, flag} of the property-information query.
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;

  // --- Calendar popup (option bit 0) ---
  // The popup when option bit 0 is set and either the host flags word has its value-4
  // bit or the control takes a date without a time; null otherwise.
  CElement* GetCalendarPopup();
  // The popup as it is (made or loaded), whatever the rules above say.
  CElement* PeekCalendarPopup() const { return m_pCalendar; }
  // Makes the popup (a calendar control, through the control-type registry) as a part
  // of this control, named the control's name followed by "_CAL"; answers the popup
  // that is there when one is. Raises the registry's error while no calendar kind is
  // built.
  CElement* CreateCalendarPopup();
  // The popup takes the field's storage format, then its value.
  void PassValueToPopup();
  // The popup follows the control's name (renaming, entering the names in the page).
  void SetName(const char16_t* name) override;
  // The popup is searched first, then the control.
  CElement* FindElement(const char16_t* name, const char* alias, int32_t flags) override;
  // The popup, the drop-down list, the token objects and the item visibility go first.
  void Detach(void* record) override;
  // The drop-down list is read again after the binding text changed.

  // --- Assisted input (option bit 1) ---
  // The five words: filter message, automatic opening, minimum characters, delay,
  // ignore case.
  void GetAssistedInputWordsOf(int32_t (&words)[5]) const;
  // Word `option` (0 to 4) of the five; another option changes nothing.
  void SetAssistedInputWord(int32_t option, int32_t value) {
    if (option >= 0 && option < 5) m_aAssistedWords[option] = value;
  }
  // The text the browser typed; the pending one until the list showed it.
  void SetTypedText(std::u16string_view text) { m_sTypedText.assign(text); }
  // The same from the browser: the displayed value (property 63) is reported changed.
  void ReceiveTypedText(std::u16string_view text) {
    SetTypedText(text);
    RefreshAssistedInput();
    NotifyPropertyChange(kEditTypedTextProperty);
  }
  const std::u16string& GetTypedText() const { return m_sTypedText; }
  // Whether rows of the data file whose browse item begins with the typed text (the
  // value's text when none is pending) exist. The text reaches the data context only
  // as a filter value, never as part of a query. False without assisted input, with
  // fewer than max(1, minimum) characters, or when the context refuses.
  bool QueryAssistedInput(IHostRecordContext& context, const char16_t* file, const char16_t* item);
  // The same against the control's own data context and binding: the binding must
  // name an item of a data file ("file.item"), not a language variable, with no
  // link level.
  bool QueryAssistedInput();
  // The file and item the binding names for the assisted input; false when it names
  // none (a variable, a link, no binding).
  bool GetAssistedSource(std::u16string& file, std::u16string& item) const;
  // The drop-down list (a LIST control made through the registry as a part of this
  // control on first use): it browses the bound file by the bound item, 25 records a
  // batch. Null when no list kind is registered.
  CListControl* GetDropDownList();
  CListControl* PeekDropDownList() const { return m_pDropDown; }
  // The list's row whose text is the text; -1 when none (or no list).
  int64_t FindInDropDownList(std::u16string_view text) const;
  void DestroyDropDownList();
  // After a value, binding or currency change: outside the host's value-4 flag, the
  // list is made when the query finds rows; otherwise it is destroyed.
  void RefreshAssistedInput();
  // Asked by the answer writers: when the query finds rows, the list holds the rows
  // whose item begins with the typed text (at most 128, read again only when the text
  // changed) and the pending typed text is dropped. False when there is nothing to
  // show.
  bool ShowAssistedInput();
  // The rows ShowAssistedInput leaves in the list, as their display texts.
  void GetAssistedRows(std::vector<std::u16string>& rows);

  // --- Token input (option bit 10) ---
  const CEditTokenList& GetTokens() const { return m_oTokens; }
  CEditTokenList& Tokens() { return m_oTokens; }
  // One token per line of the text (lines separated by CR LF); a line whose text is
  // already there reports 310238 with the text unless duplicates are allowed.
  void SetTokensFromText(std::u16string_view text);

  // --- Item visibility ---
  CItemVisibility& ItemVisibility() { return m_oItemVisibility; }

  // --- Saved state: block 7509 after the control's ---
  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;

 protected:
  // The description format of the page the control is loaded into (the engine side
  // answers it; without a page, the newest: no mask text is converted).
  virtual int32_t GetPageDescriptionFormat() { return kEditMaskDoublingFormat; }
  // The number a numeric text is written with before the mask (kind 1: the mask's
  // decimals; -1 keeps the value's own text).
  int32_t DisplayDecimals() const;
  // The locale of the control applied to the mask (with the currency flags).
  void ApplyMaskLocale();

 private:
  void LoadLegacyState(CSerialStream& stream, int32_t version);
  // The mode of a saved item-visibility block.
  int32_t LoadVisibilityMode(CSerialStream& stream, const CSerialOptions& options);
  void ReleasePopup();
  // Sets the prefix filter of the typed text on the file's item (both bounds bound
  // values); false when the text is too short or the context refuses.
  bool FilterByTyped(IHostRecordContext& context, const char16_t* file, const char16_t* item,
                     const std::u16string& typed);
  std::u16string PendingTypedText() const;
  void SetDefaultsOfKind(int32_t kind);
  void StoreAndShow(const CValue& value);

  uint32_t m_nOptions = kEditInitialOptions;
  uint8_t m_byDisplayFlags = 0;
  std::unique_ptr<CInputMask> m_pMask;
  int32_t m_nInputKind = kEditKindText;
  uint16_t m_wValueType = kTypeWideText;
  CEditValueHolder m_oHolder;
  int32_t m_nMaxLength = 0;
  CEditCurrencyRef m_pCurrency;
  int32_t m_nModeWord = 0;
  std::u16string m_sIndication;
  std::u16string m_sTokenSeparator;
  CValue m_oMaskValue;
  std::u16string m_sStorageFormat;
  std::u16string m_sConvertedText;
  CEditItemVisibility m_oItemVisibility{*this};
  CElement* m_pCalendar = nullptr;  // one reference
  std::u16string m_sTypedText;
  CListControl* m_pDropDown = nullptr;  // one reference
  std::u16string m_sShownSearch;        // the text the list's rows were read for
  bool m_bShownSearch = false;
  int32_t m_aAssistedWords[5] = {31979, 1, 0, 0, 1};
  CEditTokenList m_oTokens;
};

}  // namespace qz
