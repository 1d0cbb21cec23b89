/*
 * Runs a table column by lending one control, built for the column's cell kind, to the cells in
 * turn, while the rules of that kind (ColumnCellsOfKind) decide how values are typed, shown and
 * converted. A value on its way in goes through StoreCellValue and ConvertInput and ends in the
 * column's type; ResetToEmptyValue fills in where there is nothing to keep or show. Rows belong to
 * the owning table, so reading or writing a cell first needs that table and its current row. Both
 * load paths read the column's block into locals and replace the fields only once it has read
 * completely. The writer and the block reader must keep the same field order.
 */
#include "controls/tables/column/TableColumn.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "controls/basic/edit/EditControl.h"
#include "controls/basic/image/ImageControl.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/tables/TableColumnHost.h"
#include "controls/framework/registry/KindColumnCells.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/core/RefBlock.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/text/TextConversion.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

// The same number as GetTypeCode; saving and loading must pass the same level to CopyForLevel.
constexpr int32_t kColumnLevel = 56;

// A value that has no text form gives an empty text, so a setter built on this clears its field
// instead of failing.
std::u16string TextOf(const CValue& value) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != 0 || !text.GetText()) return {};
  return text.GetText();
}

void SetTextValue(CValue& out, const std::u16string& text) { RequireRefOk(out.SetText(text.c_str())); }

bool IsTextTypeCode(uint16_t type) { return IsTextCode(static_cast<uint8_t>(type)); }

// An element that is missing or is no container counts as state 0.
int32_t StateOf(CElement* element) {
  CContainerElement* container = element ? element->AsContainer() : nullptr;
  return container ? container->GetState() : 0;
}

std::u16string ReadTaggedText(CSerialStream& stream) {
  std::u16string text;
  if (!stream.ReadText(text, kTextModeTaggedOrZero, kCodePage1252)) ThrowModuleError(310011);
  return text;
}

std::u16string ReadPlainText(CSerialStream& stream) {
  std::u16string text;
  if (!stream.ReadText(text, kTextModeCodePage, kCodePage1252)) ThrowModuleError(310011);
  return text;
}

}  // namespace

// While this constructor runs, virtual calls reach CTableColumn's own versions, so SetCellKind
// cannot depend on overrides of a derived column.
CTableColumn::CTableColumn(CElement* owner, const char16_t* name, int32_t kind) : CCaptionedElement(owner, 0) {
  if (name && *name) SetName(name);
  SetCellKind(kind);
}

CTableColumn::~CTableColumn() {
  ReleaseCellControl();
  ResetDataItem();
  ReleaseItemDescription();
}

void CTableColumn::ForgetPage(CElement* page) {
  CCaptionedElement::ForgetPage(page);
  if (m_pCellControl) m_pCellControl->ForgetPage(page);
}

// The member is cleared first, so that code reached from SetOwner or Release no longer finds the
// control here. The owner is cut because another reference may keep the control alive after the
// column is gone.
void CTableColumn::ReleaseCellControl() {
  CElement* control = m_pCellControl;
  m_pCellControl = nullptr;
  if (!control) return;
  if (control->GetOwner() == this) control->SetOwner(nullptr);
  control->Release();
}

// The new control is made before the old one is released, so an exception from the factory leaves
// the column as it was. When the factory answers false, the column takes the new kind with no
// control, which is why users of m_pCellControl test for null.
void CTableColumn::SetCellKind(int32_t kind) {
  CElement* made = nullptr;
  if (!CreateControl(kind, this, true, made)) made = nullptr;
  ReleaseCellControl();
  m_nCellKind = kind;
  m_pCellControl = made;
  ApplyKindDefaults();
}

// Defaults only take options away: a kind that allows sorting or searching leaves those bits as
// they were, and the image integers change only for a kind that asks for it.
void CTableColumn::ApplyKindDefaults() {
  CColumnDefaults defaults;
  ColumnCellsOfKind(m_nCellKind).ApplyColumnDefaults(defaults, m_pCellControl);
  if (!defaults.bSortable) SetColumnFlag(kColumnSortable, false);
  if (!defaults.bSearchable) SetColumnFlag(kColumnSearchable, false);
  if (defaults.bImageIntegers) SetImageIntegers(defaults.nImageA, defaults.nImageB);
}

bool CTableColumn::ShowsRowsInBrowser() {
  CTableControl* table = GetTable();
  return table && table->GetBrowserMode() != 0;
}

uint32_t CTableColumn::GetMemoryFootprint(int32_t unused) {
  uint32_t size = CCaptionedElement::GetMemoryFootprint(unused) + sizeof(CTextStyle) +
                  2 * static_cast<uint32_t>(m_sLinkTarget.size());
  if (m_pCellControl) size += m_pCellControl->GetMemoryFootprint(unused);
  return size;
}

void CTableColumn::SetOwner(CElement* owner) { CCaptionedElement::SetOwner(owner); }

// Searches the column and what lies below it, then the cell control's content, and goes upwards
// only at the end. The upward bit is held back from the cell control because its owner is this
// column, and the search could come back here. The self bit is held back so that the cell control
// is not itself an answer.
CElement* CTableColumn::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  if (CElement* found = CCaptionedElement::FindElement(name, alias, flags & ~kFindUpward)) return found;
  if (m_pCellControl) {
    if (CElement* found = m_pCellControl->FindElement(name, alias, flags & ~(kFindUpward | kFindSelf))) return found;
  }
  return (flags & kFindUpward) ? CCaptionedElement::FindElement(name, alias, flags) : nullptr;
}

void CTableColumn::GetTextColour(uint32_t& colour) {
  colour = m_pStyle ? m_pStyle->GetTextColour() : kColumnColourNone;
}
void CTableColumn::GetBackColour(uint32_t& colour) {
  colour = m_pStyle ? m_pStyle->GetBackColour() : kColumnColourNone;
}

// Null both without an owner and when the owner is no column host.
ITableColumnHost* CTableColumn::GetColumnHost() { return dynamic_cast<ITableColumnHost*>(GetOwner()); }

int32_t CTableColumn::GetColumnIndex() {
  CTableControl* table = GetTable();
  return table ? GetColumnIndexIn(*table) : -1;
}

int32_t CTableColumn::GetColumnIndexIn(const CTableControl& table) {
  // Once or twice per displayed cell: the index found last is tried first.
  if (table.GetTableColumn(m_nIndexHint) == this) return m_nIndexHint;
  // Reached when the hint no longer points at this column, for instance after a move. A failed
  // search leaves the old hint in place, so it must be checked against the table on each use.
  const int32_t index = table.IndexOfColumn(this);
  if (index >= 0) m_nIndexHint = index;
  return index;
}

bool CTableColumn::SetFilterOperator(int32_t op) {
  if (op != -1 && op != 0 && (op < kFirstFilterOperator || op > kLastFilterOperator)) return false;
  m_nFilterOperator = op;
  return true;
}

// The mark is meant for run time only: SaveState strips it from the flags it writes.
void CTableColumn::MarkAutomatic(const char16_t* name) {
  m_nColumnFlags |= kColumnAutomatic;
  m_sAutomaticName = name ? name : u"";
}

// Both colours start as "no colour", so a style made just to hold an alignment does not colour the
// column.
CTextStyle& CTableColumn::EnsureStyle() {
  if (!m_pStyle) {
    m_pStyle = std::make_unique<CTextStyle>();
    m_pStyle->SetTextColour(kColumnColourNone);
    m_pStyle->SetBackColour(kColumnColourNone);
  }
  return *m_pStyle;
}

// The column's own state 4 wins, and its state 1 gives way only to a table in state 4. Otherwise
// the table's state applies, except that a table in state 1 counts as 0: own 0 under table 1 gives
// 0, own 1 under table 4 gives 4.
int32_t CTableColumn::GetEffectiveState() {
  const int32_t table = StateOf(GetOwner());
  if (m_nState == 4) return 4;
  if (m_nState == 1) return table == 4 ? 4 : 1;
  return table == 1 ? 0 : table;
}

// The mode is ignored here and matters only to overrides. The table's state is not looked at
// either; IsInputColumn is the stricter test that includes it.
bool CTableColumn::AcceptsInput(int32_t /*mode*/) {
  if (HasKindFlag(m_nCellKind, kKindDisplayCell)) return false;
  return IsVisibleSelf() && m_nState == 0;
}

// Needs everything at once: a kind with input cells, a table that shows its rows in the browser
// and allows selection, a visible column, and state 0 on both column and table.
bool CTableColumn::IsInputColumn() {
  if (!HasKindFlag(m_nCellKind, kKindInputCell)) return false;
  CTableControl* table = GetTable();
  if (!table || table->GetBrowserMode() == 0) return false;
  return IsVisibleSelf() && table->CanSelect() && m_nState == 0 && StateOf(table) == 0;
}

namespace {

// Answers -1 for a control that is no edit control or is missing, which matches none of the input
// kinds tested below.
int32_t EditInputKind(CElement* control) {
  auto* edit = dynamic_cast<CEditControl*>(control);
  return edit ? edit->GetEffectiveInputKind() : -1;
}

}  // namespace

// Input kinds 1 and 4 count as numbers, 2 and 3 as dates in the next function. The family flag is
// tested first, so other kinds are turned away without looking at the control.
bool IsNumericInputKind(int32_t kind, CElement* control) {
  if (!HasKindFlag(kind, kKindEditFamily)) return false;
  const int32_t input = EditInputKind(control);
  return input == 1 || input == 4;
}

bool IsDateInputKind(int32_t kind, CElement* control) {
  if (!HasKindFlag(kind, kKindEditFamily)) return false;
  const int32_t input = EditInputKind(control);
  return input == 2 || input == 3;
}

bool CTableColumn::IsTextInput() { return ColumnCellsOfKind(m_nCellKind).TakesPlainText(m_pCellControl); }
bool CTableColumn::IsNumericInput() { return IsNumericInputKind(m_nCellKind, m_pCellControl); }
bool CTableColumn::IsDateInput() { return IsDateInputKind(m_nCellKind, m_pCellControl); }

// State 4 overrides the option bit. IsSearchable builds on this answer, so a column that cannot be
// sorted cannot be searched either.
bool CTableColumn::IsSortable() { return m_nState != 4 && (m_nColumnFlags & kColumnSortable) != 0; }

// ---- Binding ------------------------------------------------------------------------

void CTableColumn::BindToItem(const char16_t* text) {
  // An empty text unbinds, so this function sets the bound bit only together with a text.
  if (!text || !*text) {
    Unbind();
    return;
  }
  m_nColumnFlags |= kColumnBound;
  m_sBoundItem = text;
}

void CTableColumn::Unbind() {
  m_nColumnFlags &= ~kColumnBound;
  m_sBoundItem.clear();
}

// One leading ':' is dropped, then the part after a single dot is taken. ":ORDERS.ID" gives "ID"
// and "ID" gives itself, but a text with two dots such as "A.B.C" gives an empty name.
std::u16string CTableColumn::GetBoundItemName() const {
  std::u16string_view text(m_sBoundItem);
  if (!text.empty() && text.front() == u':') text.remove_prefix(1);
  const size_t dot = text.find(u'.');
  if (dot == std::u16string_view::npos) return std::u16string(text);
  if (text.find(u'.', dot + 1) != std::u16string_view::npos) return {};
  return std::u16string(text.substr(dot + 1));
}

// The source must be followed by a dot, so renaming "ORD" leaves "ORDER.ID" alone, while renaming
// "ORDER" to "SALE" gives "SALE.ID". The size test keeps the look at the following character
// inside the text. The designed binding is not changed.
void CTableColumn::RenameSource(const std::u16string& oldName, const std::u16string& newName) {
  if (oldName.empty() || m_sBoundItem.size() <= oldName.size()) return;
  if (m_sBoundItem.compare(0, oldName.size(), oldName) != 0 || m_sBoundItem[oldName.size()] != u'.') return;
  m_sBoundItem = newName + m_sBoundItem.substr(oldName.size());
}

// ---- Values by kind -----------------------------------------------------------------

uint16_t CTableColumn::GetValueType() { return ColumnCellsOfKind(m_nCellKind).ValueType(m_pCellControl); }

void CTableColumn::ResetToEmptyValue(CValue& out) { ColumnCellsOfKind(m_nCellKind).EmptyValue(m_pCellControl, out); }

// Both paths answer true: a value the kind does not convert is handed out as stored, with its own
// type. m_sShown is lent to the conversion as a working text.
bool CTableColumn::ConvertForDisplay(const CValue& stored, CValue& out) {
  if (ColumnCellsOfKind(m_nCellKind).ConvertForDisplay(m_pCellControl, stored, out, m_sShown)) return true;
  out = stored;
  return true;
}

// Changes the value in place. Only the kind's conversion can give an error; a reference whose
// content cannot be loaded still answers 0.
int32_t CTableColumn::ConvertInput(CValue& value, int64_t row) {
  const CKindColumnCells& cells = ColumnCellsOfKind(m_nCellKind);
  if (const int32_t error = cells.ConvertPostedInput(ShowsRowsInBrowser(), m_pCellControl, value, row); error != 0) return error;
  // A file or memo reference stands for the content it holds.
  if (cells.KeepsReferencedContent() && value.GetTypeCode() == kTypeFileRef) static_cast<void>(LoadBinaryContent(value));
  return 0;
}

int32_t CTableColumn::StoreCellValue(CValue& out, const CValue& value, int64_t row) {
  // Working on a copy keeps `out` untouched when the conversion fails, and lets `out` and `value`
  // be the same object.
  CValue input = value;
  if (const int32_t error = ConvertInput(input, row); error != 0) return error;
  // Asked after the conversion because some columns choose their type by the value itself.
  const uint16_t wanted = GetValueTypeFor(input);
  if (input.IsEmpty()) {
    ResetToEmptyValue(out);
    return 0;
  }
  // Some cells keep an empty text as it is, instead of reading it as their type's.
  if (CValue::IsEmptyText(input) && ColumnCellsOfKind(m_nCellKind).KeepsEmptyText(m_pCellControl)) {
    out = input;
    return 0;
  }
  out = input;
  const uint16_t type = out.GetTypeCode();
  // Two text types count as equal, so a text is not recoded just to match the column's exact text
  // code.
  if (type == wanted || (IsTextTypeCode(type) && IsTextTypeCode(wanted))) return 0;
  // A value that GetInt cannot read is judged by its text: empty, "0", "Faux", "False" and "false"
  // are off, compared letter for letter, and other texts are on.
  if (wanted == kTypeBoolean) {
    int32_t on = 0;
    if (out.GetInt(on) != 0) {
      const std::u16string text = TextOf(out);
      on = !(text.empty() || text == u"0" || text == u"Faux" || text == u"False" || text == u"false");
    }
    out.SetBoolean(on != 0);
    return 0;
  }
  // A failed conversion is not reported: the cell takes the type's empty value and the answer is
  // still 0.
  if (out.ConvertTo(wanted, nullptr, 0) != 0) ResetToEmptyValue(out);
  return 0;
}

// ---- Properties ---------------------------------------------------------------------

void CTableColumn::SetProperty1(const CValue& value) {
  CTableControl* table = GetTable();
  if (!table) return;
  int64_t row = table->GetCurrentRow();
  // The placeholder row stands for a row that does not exist yet, so a real one is added to
  // receive the value. The test that follows covers both a missing current row and a failed
  // addition.
  if (table->IsInputPlaceholderRow(row)) row = table->AddEmptyRow();
  if (row < 0) return;
  const int32_t column = GetColumnIndex();
  static_cast<void>(table->SetCellValue(column, row, value));
}

// Inside a table an empty or missing cell reads as the empty value of the column's type; without a
// table the answer is an empty text.
void CTableColumn::GetProperty1(CValue& result) {
  CTableControl* table = GetTable();
  const CValue* value = table ? table->GetCellValuePtr(GetColumnIndex(), table->GetCurrentRow()) : nullptr;
  if (!value || value->IsEmpty()) {
    if (table) {
      ResetToEmptyValue(result);
    } else {
      SetTextValue(result, u"");
    }
    return;
  }
  result = *value;
}

void CTableColumn::GetProperty2(CValue& result) {
  // The next line uses the control unchecked, so it relies on PropertyNotImplemented not
  // returning.
  if (!m_pCellControl) PropertyNotImplemented();
  m_pCellControl->GetPropertyByNumber(2, result);
}

void CTableColumn::SetProperty3(const CValue& value) {
  SetCaptionText(TextOf(value).c_str());
  UpdateCaptionCell();
}
void CTableColumn::GetProperty3(CValue& result) { GetCaptionValue(result); }

void CTableColumn::SetProperty6(const CValue& value) {
  int32_t width = 0;
  if (value.GetInt(width) != 0) return;
  m_nWidth = width;
  // Marks a width set through the property; SetWidthQuietly and the loaders change the width
  // without this mark.
  m_bWidthSet = 1;
}

void CTableColumn::GetProperty6(CValue& result) { result.SetInt(m_nWidth); }

namespace {

// A value that cannot be read counts as "no colour". Reading 64 bits leaves room for unsigned
// colour words: 4278190080 and -16777216 both end as 0xFF000000 after the cast.
uint32_t ColourOf(const CValue& value) {
  int64_t colour = 0;
  if (value.GetInt64Widened(colour) != 0) return kColumnColourNone;
  return static_cast<uint32_t>(colour);
}

}  // namespace

void CTableColumn::SetProperty10(const CValue& value) {
  const uint32_t colour = ColourOf(value);
  if (IsNoColour(colour) && (!m_pStyle || IsNoColour(m_pStyle->GetBackColour()))) {
    m_pStyle.reset();
    return;
  }
  EnsureStyle().SetTextColour(colour);
}

void CTableColumn::SetProperty11(const CValue& value) {
  const uint32_t colour = ColourOf(value);
  if (IsNoColour(colour) && (!m_pStyle || IsNoColour(m_pStyle->GetTextColour()))) {
    m_pStyle.reset();
    return;
  }
  EnsureStyle().SetBackColour(colour);
}

void CTableColumn::GetProperty10(CValue& result) {
  uint32_t colour = 0;
  GetTextColour(colour);
  // The cast keeps the bits, so "no colour" comes out as -16777216, which ColourOf turns back into
  // the same word.
  result.SetInt(static_cast<int32_t>(colour));
}

void CTableColumn::GetProperty11(CValue& result) {
  uint32_t colour = 0;
  GetBackColour(colour);
  result.SetInt(static_cast<int32_t>(colour));
}

void CTableColumn::SetProperty20(const CValue& value) { BindToItem(TextOf(value).c_str()); }
void CTableColumn::GetProperty20(CValue& result) { SetTextValue(result, m_sBoundItem); }

// Property 1 reads the stored cell directly, while this one asks the table through GetCellValue.
// Without a table or a current row it gives the type's empty value.
void CTableColumn::GetProperty21(CValue& result) {
  CTableControl* table = GetTable();
  if (!table || table->GetCurrentRow() < 0) {
    ResetToEmptyValue(result);
    return;
  }
  table->GetCellValue(result, table->GetCurrentRow(), GetColumnIndex());
}

void CTableColumn::SetProperty40(const CValue& value) {
  int32_t on = 0;
  if (value.GetInt(on) != 0) return;
  SetColumnFlag(kColumnSortable, on != 0);
}

// Reports the option bit alone; IsSortable also takes the column's state into account.
void CTableColumn::GetProperty40(CValue& result) { result.SetBoolean((m_nColumnFlags & kColumnSortable) != 0); }

void CTableColumn::SetProperty53(const CValue& value) {
  int32_t align = 0;
  if (value.GetInt(align) != 0) return;
  CTextStyle& style = EnsureStyle();
  // SetAlignment takes the vertical alignment first, so the current one is passed back unchanged.
  // Property 54 does the reverse.
  style.SetAlignment(style.GetVAlign(), align);
}

void CTableColumn::GetProperty53(CValue& result) { result.SetInt(m_pStyle ? m_pStyle->GetHAlign() : 0); }

void CTableColumn::SetProperty54(const CValue& value) {
  int32_t align = 0;
  if (value.GetInt(align) != 0) return;
  CTextStyle& style = EnsureStyle();
  style.SetAlignment(align, style.GetHAlign());
}

void CTableColumn::GetProperty54(CValue& result) { result.SetInt(m_pStyle ? m_pStyle->GetVAlign() : 0); }

void CTableColumn::SetProperty56(const CValue& value) {
  // An empty value is turned away before it is read as a number, so it cannot replace the options
  // already set.
  if (value.IsEmpty()) return;
  int32_t options = 0;
  if (value.GetInt(options) == 0) m_nComparisonOptions = options;
}

void CTableColumn::GetProperty56(CValue& result) { result.SetInt(m_nComparisonOptions); }

void CTableColumn::SetProperty57(const CValue& value) {
  int32_t on = 0;
  if (value.GetInt(on) == 0) m_bProperty57 = on != 0;
}

void CTableColumn::GetProperty57(CValue& result) { result.SetBoolean(m_bProperty57); }

void CTableColumn::SetProperty98(const CValue& value) {
  int32_t op = 0;
  // An operator outside the accepted set is dropped without an error, and the previous one stays.
  if (value.GetInt(op) == 0) static_cast<void>(SetFilterOperator(op));
}

void CTableColumn::GetProperty98(CValue& result) { result.SetInt(m_nFilterOperator); }

void CTableColumn::SetProperty131(const CValue& value) { m_sTooltipTitle = TextOf(value); }
void CTableColumn::GetProperty131(CValue& result) { SetTextValue(result, m_sTooltipTitle); }

// ---- Saved state --------------------------------------------------------------------

void CTableColumn::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kColumnLevel);
  CCaptionedElement::SaveState(stream, level);
  // A level type other than -1 ends the work after the caption level. LoadState makes the same
  // test at the same point, so the two must change together.
  if (level.nLevelType != -1) return;
  CStateBlockWriter block(stream, kColumnVersion);
  // The kind goes ahead of the control's state because the reader must build a control of that
  // kind before it can load it.
  stream.WriteDword(m_nCellKind);
  if (m_pCellControl) {
    m_pCellControl->SaveState(stream, CSerialOptions{options.nBits, -1, -1});
  } else {
    // A column without a cell control cannot be saved, since the reader expects a control's state
    // at this place.
    ThrowModuleError(310012, m_nCellKind);
  }
  stream.WriteDword(m_nWidth);
  stream.WriteTaggedUtf8(m_sBoundItem.c_str(), true);
  stream.WriteDword(m_nLinkKind);
  stream.WriteTaggedUtf8(m_sLinkTarget.c_str(), true);
  stream.WriteDword(static_cast<int32_t>(m_nLinkOptions));
  stream.WriteDword(m_nComparisonOptions);
  // A marker of 1 or 0 tells whether a style follows; the reader refuses other numbers.
  stream.WriteDword(m_pStyle ? 1 : 0);
  if (m_pStyle) m_pStyle->Save(stream);
  stream.WriteDword(m_nFilterOperator);
  stream.WriteDword(static_cast<int32_t>(m_nColumnFlags & ~kColumnAutomatic));
  m_oSavedValues.Save(stream);
  stream.WriteTaggedUtf8(m_sTooltipTitle.c_str(), true);
  block.End();
}

void CTableColumn::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kColumnLevel);
  // The older layout carries the name and identifier in its own sequence, so the caption level's
  // LoadState must not run before it.
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    LoadLegacyColumn(stream, level);
    return;
  }
  CCaptionedElement::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  LoadColumnBlock(stream, level);
}

namespace {

// A cell control read from the stream into `control`: a new control of the saved kind,
// owned by the column only once the whole block has read.
void LoadCellControl(CElementRef& control, CSerialStream& stream, CElement* column, int32_t kind,
                     const CSerialOptions& options, int32_t version) {
  CElement* made = nullptr;
  if (!CreateControl(kind, column, true, made) || !made) ThrowModuleError(310012, kind);
  // Held at once, so that an exception further down still releases the new control.
  control.Reset(made);
  CControl* asControl = made->AsControl();
  if (!asControl) ThrowModuleError(310013, kind);
  CSerialOptions checked = options;
  // The constant is a bit number, not a mask, hence the shift.
  checked.nBits |= 1u << CSerialOptions::kLoadCheckType;
  asControl->LoadChecked(stream, checked, nullptr, kind);
  if (kind == kTypeImage) {
    if (CImageControl* image = made->AsImage()) {
      // Block version 616 gets both settings, 617 and 618 only image kind 5, and 619 neither,
      // keeping what its own state loaded.
      if (version < 617) image->SetDisplayKind(10);
      if (version < 619) image->SetImageKind(5);
    }
  }
}

}  // namespace

void CTableColumn::LoadColumnBlock(CSerialStream& stream, const CSerialOptions& options) {
  CStateBlockReader block(stream, kColumnOldestVersion, kColumnNewestVersion);
  const int32_t version = block.Version();
  const int32_t kind = stream.ReadDwordValue();
  CElementRef control;
  LoadCellControl(control, stream, this, kind, CSerialOptions{options.nBits, -1, -1}, version);
  const int32_t width = stream.ReadDwordValue();
  const std::u16string bound = ReadTaggedText(stream);
  const int32_t linkKind = stream.ReadDwordValue();
  const std::u16string linkTarget = ReadTaggedText(stream);
  const int32_t linkOptions = stream.ReadDwordValue();
  const int32_t comparison = stream.ReadDwordValue();
  const int32_t hasStyle = stream.ReadDwordValue();
  std::unique_ptr<CTextStyle> style;
  // A number other than 0 or 1 means the stream is out of step, so the load stops before a field
  // has changed.
  if (hasStyle == 1) {
    style = std::make_unique<CTextStyle>();
    style->Load(stream);
  } else if (hasStyle != 0) {
    ThrowModuleError(310011);
  }
  const int32_t filter = stream.ReadDwordValue();
  const auto flags = static_cast<uint32_t>(stream.ReadDwordValue());
  CValue savedValues;
  savedValues.Load(stream);
  std::u16string tooltip;
  if (version >= 618) tooltip = ReadTaggedText(stream);
  block.End();

  // Reading is over, so the fields can now change together. The column takes a reference of its
  // own because the local one is dropped on return.
  ReleaseCellControl();
  m_pCellControl = control.Get();
  m_pCellControl->AddRef();
  m_nCellKind = kind;
  m_nWidth = width;
  m_sDesignedBinding = bound;
  // Sets the text and the bound bit together; the flags line below depends on that bit. The
  // designed binding keeps the loaded text even if the column is bound elsewhere later.
  BindToItem(bound.c_str());
  m_nLinkKind = linkKind;
  m_sLinkTarget = linkTarget;
  m_nLinkOptions = static_cast<uint32_t>(linkOptions);
  m_nComparisonOptions = comparison;
  m_pStyle = std::move(style);
  m_nFilterOperator = filter;
  // The bound bit that BindToItem has just set is added to the saved flags. Saved flags 0x33 with
  // a bound text become 0x37.
  m_nColumnFlags = (flags & ~kColumnAutomatic) | (m_nColumnFlags & kColumnBound);
  m_oSavedValues = savedValues;
  m_sTooltipTitle = tooltip;
}

void CTableColumn::LoadLegacyColumn(CSerialStream& stream, const CSerialOptions& options) {
  const int32_t version = stream.ReadBoundedInt(kColumnOldestVersion, kColumnNewestVersion);
  std::unique_ptr<CStateBlockReader> block;
  // The version has already been read, so the reader is told it and takes only the length. Version
  // 607 has no such block, which is why End is called conditionally.
  if (version >= 608) block = std::make_unique<CStateBlockReader>(stream, LengthOnlyBlock{version});
  CElementName name;
  uint64_t identifier = 0;
  ReadNameAndIdentifier(stream, name, identifier);
  const int32_t kind = stream.ReadDwordValue();
  CElementRef control;
  LoadCellControl(control, stream, this, kind, CSerialOptions{options.nBits, -1, -1}, version);
  const int32_t width = stream.ReadDwordValue();
  CValue caption;
  caption.Load(stream);
  const int32_t a = stream.ReadDwordValue();
  const std::u16string binding = ReadPlainText(stream);
  const int32_t visible = stream.ReadDwordValue();
  const int32_t b = stream.ReadDwordValue();
  const int32_t linkKind = stream.ReadDwordValue();
  const std::u16string linkTarget = ReadPlainText(stream);
  std::u16string legacyTarget;
  if (version < 616) legacyTarget = ReadPlainText(stream);
  CRefBuffer alias;
  if (!stream.ReadNarrowText(alias)) ThrowModuleError(310011);
  int32_t legacyProperty = 0;
  if (version < 616) legacyProperty = stream.ReadDwordValue();
  // Starts from the present options because version 607 does not carry these two values, and they
  // are written back into the flags at the end.
  int32_t c = (m_nColumnFlags & kColumnSortable) ? 1 : 0;
  int32_t d = (m_nColumnFlags & kColumnSearchable) ? 1 : 0;
  uint32_t linkOptions = m_nLinkOptions;
  if (version < 608) {
    int32_t skipped[2];
    stream.Read(skipped, sizeof(skipped));
    // Version 607 has no block length to check against, so this fixed marker shows whether the
    // stream is still in step.
    if (static_cast<uint32_t>(stream.ReadDwordValue()) != kColumnLegacyMarker)
      ThrowModuleError(310014, kStreamModuleName);
  } else {
    c = stream.ReadDwordValue();
    d = stream.ReadDwordValue();
    linkOptions = static_cast<uint32_t>(stream.ReadDwordValue());
  }
  int32_t comparison = m_nComparisonOptions;
  if (version >= 609) comparison = stream.ReadDwordValue();
  std::unique_ptr<CTextStyle> style;
  // Tells a layout that says "no style" from one that says nothing: below version 610 the column
  // keeps the style it has.
  bool styleRead = false;
  if (version >= 610) {
    const int32_t hasStyle = stream.ReadDwordValue();
    if (hasStyle == 1) {
      style = std::make_unique<CTextStyle>();
      style->Load(stream);
    } else if (hasStyle != 0) {
      ThrowModuleError(310011);
    }
    styleRead = true;
  }
  int32_t filter = m_nFilterOperator;
  if (version >= 613) filter = stream.ReadDwordValue();
  uint32_t flags = m_nColumnFlags;
  if (version >= 614) flags = static_cast<uint32_t>(stream.ReadDwordValue());
  CValue savedValues;
  if (version >= 615) savedValues.Load(stream);
  if (block) block->End();

  TakeNameAndIdentifier(name, identifier);
  ReleaseCellControl();
  m_pCellControl = control.Get();
  m_pCellControl->AddRef();
  m_nCellKind = kind;
  // The state comes from the loaded cell control when that is a container; otherwise the column's
  // own stays.
  m_nState = static_cast<CContainerElement*>(m_pCellControl->AsContainer()) ? m_pCellControl->AsContainer()->GetState()
                                                                            : m_nState;
  m_nWidth = width;
  m_oCaption = caption;
  m_sDesignedBinding = binding;
  BindToItem(binding.c_str());
  SetVisible(visible != 0, true);
  m_nLinkKind = linkKind;
  m_sLinkTarget = linkTarget;
  m_sLegacyTarget = legacyTarget;
  m_nLegacyProperty = legacyProperty;
  // An empty alias in the stream leaves the present one alone.
  if (alias.GetText() && *alias.GetText()) SetAlias(alias.GetText());
  m_nLinkOptions = linkOptions;
  m_nComparisonOptions = comparison;
  if (styleRead) m_pStyle = std::move(style);
  m_nFilterOperator = filter;
  const auto bit = [](int32_t value, uint32_t mask) { return (value & 1) ? mask : 0u; };
  // These four options come from their separate values and override the flags word. Flags 0x37
  // with a and c at 1, b and d at 0, drop to 0x03 and end as 0x17. Only the lowest bit of each
  // value counts.
  flags &= ~(kColumnBound | kColumnKeptOption | kColumnSortable | kColumnSearchable);
  flags |= bit(a, kColumnBound) | bit(b, kColumnKeptOption) | bit(c, kColumnSortable) | bit(d, kColumnSearchable);
  // A column without an item text must not keep the bound bit, whatever the stream says.
  if (m_sBoundItem.empty()) flags &= ~kColumnBound;
  m_nColumnFlags = flags;
  if (version >= 615) m_oSavedValues = savedValues;
}

QZ_KIND_PROPERTY_TABLE(TableColumn, QZ_TABLE_COLUMN_PROPERTIES)

}  // namespace qz
