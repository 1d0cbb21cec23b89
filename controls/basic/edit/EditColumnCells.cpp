// The edit as the cells of a table column.
#include "controls/basic/edit/EditColumnCells.h"

#include <cstdint>
#include <cstring>

#include "controls/basic/edit/EditControl.h"
#include "controls/basic/masks/InputMask.h"
#include "controls/framework/registry/KindColumnCells.h"
#include "foundation/core/RefBlock.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

CEditControl* EditOf(CElement* control) { return dynamic_cast<CEditControl*>(control); }

int32_t InputKindOf(CElement* control) {
  CEditControl* edit = EditOf(control);
  return edit ? edit->GetEffectiveInputKind() : -1;
}

// The units of a text before its first zero unit, within its `length` units: four
// units at a time, as the cells the writer shows are short texts read once each.
size_t UnitsBeforeZero(const char16_t* text, size_t length) {
  constexpr uint64_t kOnes = 0x0001000100010001u;
  constexpr uint64_t kHighs = 0x8000800080008000u;
  size_t at = 0;
  for (; at + 4 <= length; at += 4) {
    uint64_t units = 0;
    std::memcpy(&units, text + at, sizeof units);
    if (((units - kOnes) & ~units & kHighs) != 0) break;
  }
  while (at < length && text[at] != 0) ++at;
  return at;
}

class CEditColumnCells final : public CKindColumnCells {
 public:
  // A column's edit does not show an empty value blank.
  void ApplyColumnDefaults(CColumnDefaults& /*column*/, CElement* control) const override {
    if (CEditControl* edit = EditOf(control)) edit->SetOptions(edit->GetOptions() & ~kEditEmptyShownBlank);
  }

  uint16_t ValueType(CElement* control) const override {
    CEditControl* edit = EditOf(control);
    if (!edit) return kTypeWideOwned;
    const uint16_t type = edit->GetValueType();
    return type == 0 || type > 200 ? uint16_t{kTypeWideOwned} : type;
  }

  void EmptyValue(CElement* control, CValue& out) const override {
    const uint16_t type = ValueType(control);
    if (IsTextCode(static_cast<uint8_t>(type))) {
      RequireRefOk(out.SetText(u""));
    } else {
      out.ResetToType(type);
    }
  }

  bool ConvertForDisplay(CElement* control, const CValue& stored, CValue& out, std::u16string& shown) const override {
    return FormatWithEdit(control, stored, out, shown);
  }

  // A number, currency or decimal edit keeps an empty text instead of reading it as 0.
  bool KeepsEmptyText(CElement* control) const override {
    const int32_t kind = InputKindOf(control);
    return kind == kEditKindNumber || kind == kEditKindCurrency || kind == kEditKindDecimal;
  }

  bool TakesPlainText(CElement* control) const override { return InputKindOf(control) == kEditKindText; }

  // The value of an edit with a calendar popup is the date the row shows.
  bool IsValueAttribute(CElement* control, int32_t& property) const override {
    CEditControl* edit = EditOf(control);
    return property == kPropValue && edit && (edit->GetOptions() & kEditCalendarPopup) != 0;
  }
};

}  // namespace

bool FormatWithEdit(CElement* control, const CValue& stored, CValue& out, std::u16string& shown) {
  // Once per displayed cell: the edit is known by its type code, and the text is read
  // in place (a shared text is not copied).
  CControl* asControl = control && control->GetTypeCode() == kTypeEdit ? control->AsControl() : nullptr;
  auto* edit = static_cast<CEditControl*>(asControl);
  CInputMask* mask = edit ? edit->GetMask() : nullptr;
  if (!mask) return false;
  // A wide text is read where it lies (the stored value is not changed), up to its
  // first zero unit; any other value is converted in a scratch copy.
  const char16_t* text = nullptr;
  uint32_t length = 0;
  if (stored.ViewWideText(text, length)) {
    if (text[0] == 0) return false;
    shown.clear();
    mask->FormatValue(std::u16string_view(text, UnitsBeforeZero(text, length)), shown, edit);
  } else {
    if (stored.IsNull() || CValue::IsEmptyText(stored)) return false;
    CValue scratch;
    text = CValue::GetTextViaCopy(const_cast<CValue&>(stored), scratch);
    shown.clear();
    mask->FormatValue(text, shown, edit);
  }
  RequireRefOk(out.SetText(shown.c_str()));
  return true;
}

const CKindColumnCells& ColumnCellsEdit() {
  static const CEditColumnCells cells;
  return cells;
}

}  // namespace qz
