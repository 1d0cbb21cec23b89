/*
 * Makes one control in a looper or table row, one table cell, or a break row readable and writable
 * like an ordinary element. A reference holds a row number and finds its storage or table through
 * its owners at each call, then routes every property by its number: to the data kept for the row,
 * to the control or column, or to PropertyNotImplemented. FindElement leads from a cell or break
 * row to a control nested in the same row. Reads and writes both pass through
 * EffectivePropertyNumber, so that they meet in the same stored slot.
 */
#include "controls/framework/refs/SubElementRefs.h"

#include <string>

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/framework/registry/PropertyList.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr int32_t kPropCellColumnWidth = 6;
constexpr int32_t kPropCellTextColour = 10;
constexpr int32_t kPropCellBackColour = 11;
constexpr int32_t kPropCellTitle = 17;
constexpr int32_t kPropCellOpacity = 52;
constexpr int32_t kPropCellAlignH = 53;
constexpr int32_t kPropCellAlignV = 54;
constexpr int32_t kPropCellSelected = 55;
constexpr int32_t kPropCell63 = 63;
constexpr int32_t kPropTreeExpanded = 72;
// Writing -3 as a cell colour asks for transparency, and the table receives 0xFF000000 for it.
constexpr int32_t kTransparentColourValue = -3;
constexpr uint32_t kTransparentColour = 0xFF000000u;
constexpr int32_t kRowQueryPending = 128;
constexpr int32_t kRowQueryCurrent = 1;
constexpr int32_t kValidRowMode = 1;
// Answered when there is no control or column to ask; the cell's value read then leaves its empty
// text unconverted.
constexpr int32_t kNoValueType = 31;

// Properties of a control in a row, set and get; then those that are read only.
constexpr int16_t kRowProperties[] = {1,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 18, 30, 34, 38,  39,  41,  42,  44,
                                      45, 46, 47, 48, 49, 50, 51, 53, 63, 64, 65, 89, 90, 96, 113, 118, 122, 123, 129};
// IsSupported accepts these for reading. The setter does not consult this list: it refuses the
// range from kPropStateShown to kPropPaneLayoutFlag, so a number added here needs that range
// checked too.
constexpr int16_t kRowReadOnly[] = {124, 125, 126, 127, 128};

// The row's stored value as the control shows it: 8-bit text unless it is Unicode.
void StoredValueOut(const CValue& stored, int32_t unicode, CValue& result) {
  // The conversion works on a copy, so the value in the storage keeps its own text kind.
  result = stored;
  if (!unicode) static_cast<void>(CValue::ConvertToTextKind(0, 0, result));
}

void AppendRowNumber(COwnedString& out, int64_t row) {
  // Rows are counted from 0 inside and shown from 1: row 2 is written as 3.
  const std::string digits = std::to_string(row + 1);
  for (char c : digits) out.AppendChar(static_cast<char16_t>(c));
}

}  // namespace

// Several properties can share one stored slot, and this gives the number of that slot. Code that
// looks up an attribute has to map the number first, or it would miss a value written under the
// other number. Without a control the number stays as it is.
int32_t EffectivePropertyNumber(CElement* control, int32_t property) {
  if (!control) return property;
  const int32_t type = control->GetTypeCode();
  if (property == kPropLowerValue) return kPropValue;
  if (property == kPropCaption) {
    // Tested before the image rule, so a type with this flag uses the value whatever its page
    // version.
    if (HasKindFlag(type, kKindCaptionIsValue)) return kPropValue;
    // From page version 21 on, an image's caption is its alternative text. Below that the caption
    // keeps its own number.
    if (IsImageFamilyType(type) && control->GetPageVersion() >= 21) return kPropAlternativeText;
  }
  if (property == kPropImage && HasKindFlag(type, kKindImageIsValue)) return kPropValue;
  return property;
}

// --- Base ---

CElementFacade* CSubElementRef::CreateFacade() {
  auto* facade = new CElementFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

void CSubElementRef::GetProperty0(CValue& result) { RequireRefOk(result.SetText110(GetName())); }

void CSubElementRef::GetProperty35(CValue& result) { RequireRefOk(result.SetBufferFromText(GetAlias())); }

// --- A control in a row ---

bool CRowSubElementRef::IsSupported(int32_t property) {
  for (int16_t p : kRowProperties) {
    if (p == property) return true;
  }
  for (int16_t p : kRowReadOnly) {
    if (p == property) return true;
  }
  return false;
}

const char16_t* CRowSubElementRef::GetName() const { return Target() ? Target()->GetName() : u""; }
CHostObjectHolder* CRowSubElementRef::GetContextHolder() {
  return m_pControl ? m_pControl->GetContextHolder() : CElement::GetContextHolder();
}
CElement* CRowSubElementRef::FindEnclosing(int32_t flags) {
  return m_pControl ? m_pControl->FindEnclosing(flags) : CElement::FindEnclosing(flags);
}
// Without a target the option is 1, and StoredValueOut then leaves the text as it is stored.
int32_t CRowSubElementRef::GetUnicodeOption() { return Target() ? Target()->GetUnicodeOption() : 1; }
int32_t CRowSubElementRef::GetValueType(int32_t kind) {
  return m_pControl ? m_pControl->GetValueType(kind) : kNoValueType;
}

IRowAttributeStorage* CRowSubElementRef::Storage() {
  // Only the direct owner is asked, with no climb as in CRowCellRef::Table. With an owner that
  // offers no storage, property reads go to the control and writes do nothing.
  auto* owner = dynamic_cast<IRowStorageOwner*>(m_pOwner);
  return owner ? owner->GetRowStorage() : nullptr;
}

bool CRowSubElementRef::SettleRow(IRowAttributeStorage& storage) {
  if (m_nRow == kNoRow) return false;
  // The current row is turned into a number once and kept, so the reference stays on that row when
  // the current row moves later. A negative answer from the storage means there is no row to work
  // on.
  if (m_nRow == kCurrentRow) m_nRow = storage.GetCurrentRow();
  return m_nRow >= 0;
}

bool CRowSubElementRef::AttributeIndex(IRowAttributeStorage& storage, int32_t property, bool create, int32_t& index) {
  // For the value, the dedicated value column goes before an ordinary attribute of the same
  // number. Without create, false means that the property is not kept per row and index is not to
  // be used; with create the answer is always true.
  if (property == kPropValue && storage.FindValueAttribute(m_pControl, index)) return true;
  if (storage.FindAttribute(m_pControl, property, index)) return true;
  if (!create) return false;
  storage.CreateAttribute(m_pControl, property, index);
  return true;
}

const char* CRowSubElementRef::GetAlias() const {
  // Storage() is not const, hence the cast. The text lives in m_sAlias, so the returned pointer
  // holds only until the alias is asked for again.
  auto* self = const_cast<CRowSubElementRef*>(this);
  IRowAttributeStorage* storage = self->Storage();
  int32_t index = 0;
  CElement* attribute = storage ? storage->FindAttribute(m_pControl, kPropValue, index) : nullptr;
  m_sAlias.AssignText(attribute ? attribute->GetAlias() : "");
  return m_sAlias.GetText();
}

int32_t CRowSubElementRef::IsVisibleSelf() {
  IRowAttributeStorage* storage = Storage();
  // Without a control, a storage or a usable row, the answer is hidden.
  if (!m_pControl || !storage || !SettleRow(*storage)) return 0;
  int32_t index = 0;
  // A visibility that is not kept per row comes from the control. Once it is kept per row, a row
  // with no stored value counts as hidden and the control is not asked.
  if (!storage->FindAttribute(m_pControl, kPropVisible, index)) return m_pControl->IsVisibleSelf();
  const CValue* stored = storage->GetValue(index, m_nRow);
  return stored ? stored->GetAsBoolean(0) : 0;
}

CElement* CRowSubElementRef::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  CElement* target = Target();
  CElement* found = target ? target->FindElement(name, alias, flags) : nullptr;
  // A miss returns before m_pControl changes, so the reference still stands for its former
  // control.
  if (!found || !found->AsControl()) return nullptr;
  m_pControl = found;  // the reference walks into the nested control of the same row
  // The same object comes back, so pointers already held to this reference now stand for the
  // nested control too.
  return this;
}

void CRowSubElementRef::SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) {
  if (property == kPropName) {
    CElement::SetPropertyByNumber(property, value, notify);
    return;
  }
  // The number is checked before the storage, so an unsupported or read-only property raises the
  // error even when there is no row to write to.
  if (!IsSupported(property) || (property >= kPropStateShown && property <= kPropPaneLayoutFlag))
    PropertyNotImplemented();
  IRowAttributeStorage* storage = Storage();
  // A missing storage or row is no error: the write is dropped.
  if (!storage || !SettleRow(*storage)) return;
  // Has to follow SettleRow, which has replaced the current-row mark by a real number.
  // GetCurrentRow is called for its effect and its answer is not used.
  if (storage->RowChanged(m_nRow)) storage->GetCurrentRow();  // the storage reloads
  int32_t index = 0;
  // The result can be ignored because create is set. A caption written on a type whose caption is
  // its value lands in the value slot.
  AttributeIndex(*storage, EffectivePropertyNumber(m_pControl, property), true, index);
  storage->SetValue(index, m_nRow, value);
}

void CRowSubElementRef::GetPropertyByNumber(int32_t property, CValue& result) {
  if (property == kPropName) {
    IRowAttributeStorage* storage = Storage();
    COwnedString name;
    if (storage) {
      name.Set(storage->GetName());
      name.AppendChar(u'[');
      // For a storage T, row 2 and a control E the name is T[3].E. The current row is looked up
      // for the text only, and m_nRow keeps its mark. Without a storage the name is empty.
      AppendRowNumber(name, m_nRow == kCurrentRow ? storage->GetCurrentRow() : m_nRow);
      name.AppendConcat(u"].", GetName());
    }
    RequireRefOk(result.SetText110(name.GetText()));
    return;
  }
  if (property == kPropAlias) {
    CSubElementRef::GetProperty35(result);
    return;
  }
  if (!IsSupported(property)) PropertyNotImplemented();
  const int32_t unicode = GetUnicodeOption();
  IRowAttributeStorage* storage = Storage();
  const int32_t effective = EffectivePropertyNumber(m_pControl, property);
  int32_t index = 0;
  // No attribute means that all rows share the property, so the control answers, under the
  // effective number.
  if (!storage || !AttributeIndex(*storage, effective, false, index)) {
    if (m_pControl) {
      m_pControl->GetPropertyByNumber(effective, result);
    } else {
      result.ResetToText(unicode);
    }
    return;
  }
  // From here the property is kept per row, and the control is not asked again: a missing row, no
  // stored value and an empty one all give empty text.
  const CValue* stored = SettleRow(*storage) ? storage->GetValue(index, m_nRow) : nullptr;
  if (stored && !stored->IsEmpty() && !CValue::IsEmptyText(*stored)) {
    StoredValueOut(*stored, unicode, result);
  } else {
    result.ResetToText(unicode);
  }
}

// --- A cell of a table ---

CRowCellRef::~CRowCellRef() {
  // The inner reference made by FindElement belongs to this cell.
  if (m_pInner) m_pInner->Release();
}

ICellTable* CRowCellRef::Table() const {
  // The owner need not be the table itself, so the whole chain is searched. Nothing is cached, and
  // callers have to handle null.
  for (CElement* e = m_pOwner; e; e = e->GetOwner()) {
    if (auto* table = dynamic_cast<ICellTable*>(e)) return table;
  }
  return nullptr;
}

CCellData* CRowCellRef::GetCellData() const {
  ICellTable* table = Table();
  return table ? table->GetCellDataOf(m_nRow, m_nColumn) : nullptr;
}

CElement* CRowCellRef::Column() const {
  ICellTable* table = Table();
  // Columns run from 0 to count - 1: with three columns, 3 is already outside. The methods below
  // rely on the null to choose their defaults.
  if (!table || m_nColumn < 0 || m_nColumn >= table->GetColumnCount()) return nullptr;
  return table->GetColumn(m_nColumn);
}

CElementFacade* CRowCellRef::GetItemByIndex(int32_t index, CXError* error) {
  ICellTable* table = Table();
  CElement* column = Column();
  if (table && column && table->GetColumnKind(m_nColumn) == kListColumnKindList) {
    // The list of the cell answers its row index-1 for this table row.
    return column->GetItemByIndex(index, error);
  }
  // The error names the column when there is one, otherwise the cell. The caller may pass no error
  // object and then sees only the null.
  if (error) error->SetError(errors::kErrNoIndexedAccess, column ? column->GetName() : GetName());
  return nullptr;
}

int32_t CRowCellRef::GetValueType(int32_t kind) {
  CElement* column = Column();
  return column ? column->GetValueType(kind) : kNoValueType;
}

const char* CRowCellRef::GetAlias() const {
  CElement* column = Column();
  // For row 0 and a column alias COLA this gives zrl_1_COLA, or _1_COLA for page versions up to
  // 16. Without a column the prefix is zrl_ and nothing follows the last underscore.
  m_sAlias.AssignText(column && column->GetPageVersion() <= 16 ? "_" : "zrl_");
  RequireRefOk(m_sAlias.AppendText(std::to_string(m_nRow + 1).c_str()));
  RequireRefOk(m_sAlias.AppendChar('_'));
  RequireRefOk(m_sAlias.AppendText(column ? column->GetAlias() : ""));
  return m_sAlias.GetText();
}

int32_t CRowCellRef::IsVisibleSelf() {
  CElement* column = Column();
  return column ? column->IsVisibleSelf() : 0;
}
CHostObjectHolder* CRowCellRef::GetContextHolder() {
  CElement* column = Column();
  return column ? column->GetContextHolder() : CElement::GetContextHolder();
}
int32_t CRowCellRef::GetUnicodeOption() {
  CElement* column = Column();
  // Without a column the cell counts as Unicode, so nothing is converted to 8-bit text.
  return column ? column->GetUnicodeOption() : 1;
}
int32_t CRowCellRef::IsUnicodeElement() {
  CElement* column = Column();
  return column ? column->IsUnicodeElement() : 1;
}

CElement* CRowCellRef::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  CElement* column = Column();
  if (column && column->AsContainer()) {
    // The new reference is made before the old one is released, so a name that is not found leaves
    // the former inner reference in place.
    CRowSubElementRef* inner = MakeRowSubElementRef(column, name, m_nRow);
    if (!inner) return nullptr;
    if (m_pInner) m_pInner->Release();
    // A cell keeps one inner reference at a time. The pointer returned is borrowed and must not be
    // used after another successful search on this cell, unless the caller took a reference of its
    // own.
    m_pInner = inner;
    return inner;
  }
  return CElement::FindElement(name, alias, flags);
}

void CRowCellRef::GetTextColour(uint32_t& colour) {
  ICellTable* table = Table();
  // kNoColour stands both for a missing table and for a cell without a colour.
  if (!table || !table->GetCellColour(m_nRow, m_nColumn, kPropCellTextColour, colour)) colour = kNoColour;
}
void CRowCellRef::GetBackColour(uint32_t& colour) {
  ICellTable* table = Table();
  if (!table || !table->GetCellColour(m_nRow, m_nColumn, kPropCellBackColour, colour)) colour = kNoColour;
}

void CRowCellRef::SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) {
  ICellTable* table = Table();
  CElement* column = Column();
  switch (property) {
    case kPropName: CElement::SetPropertyByNumber(property, value, notify); return;
    case kPropValue:
      if (!table) return;
      // A pending row has to be made into a real one before it can take a value, so the query
      // comes first. A row that is not pending skips it.
      if (table->IsPendingRow(m_nRow)) table->RunRowQuery(kRowQueryPending);
      table->SetCellValue(m_nRow, m_nColumn, value);
      return;
    case kPropCaption:
    case kPropSecondText:
    case kPropState:
    case kPropVisible:
    case kPropHtmlCaption:
      // These belong to the column: setting one through a cell changes it for every row.
      if (column) column->SetPropertyByNumber(property, value, notify);
      return;
    case kPropCellColumnWidth:
      if (column) column->SetPropertyByNumber(property, value, notify);
      return;
    case kPropCellTextColour:
    case kPropCellBackColour: {
      if (!table) return;
      int32_t number = 0;
      // GetInt answers 0 on success, so a value that gives no integer sets colour 0. A plain cast
      // would turn -3 into 0xFFFFFFFD, hence the separate test on the next line.
      uint32_t colour = value.GetInt(number) == 0 ? static_cast<uint32_t>(number) : 0;
      if (number == kTransparentColourValue) colour = kTransparentColour;
      table->SetCellColours(m_nRow, m_nColumn, property, colour);
      return;
    }
    // The title is another number for the caption, so it also ends at the column.
    case kPropCellTitle: SetPropertyByNumber(kPropCaption, value, notify); return;
    case kPropDisplayedValue:
      if (table) table->SetDisplayedValue(m_nRow, m_nColumn, value);
      return;
    case kPropCellSelected:
      if (!table) return;
      // As in SettleRow, the current row is fixed at first use and the cell keeps that number
      // afterwards.
      if (m_nRow == kCurrentRow) m_nRow = table->RunRowQuery(kRowQueryCurrent);
      table->SelectCell(m_nRow, m_nColumn, value.GetAsBoolean(0) != 0);
      return;
    case kPropCell63:
      if (table) table->SetCellProperty63(m_nRow, m_nColumn, value);
      return;
    // Opacity and both alignments can be read but have no case here, so writing them raises the
    // error.
    default: PropertyNotImplemented();
  }
}

void CRowCellRef::GetPropertyByNumber(int32_t property, CValue& result) {
  ICellTable* table = Table();
  CElement* column = Column();
  const int32_t unicode = IsUnicodeElement();
  switch (property) {
    case kPropName: {
      // For column C and row 2 the name is C[3]; without a column only [3] is left.
      COwnedString name(column ? column->GetName() : u"");
      name.AppendChar(u'[');
      AppendRowNumber(name, m_nRow);
      name.AppendChar(u']');
      RequireRefOk(result.SetText110(name.GetText()));
      return;
    }
    case kPropAlias: CSubElementRef::GetProperty35(result); return;
    case kPropValue: {
      // The row marker is tested before the table is asked, so IsValidRow is not called for a cell
      // without a row.
      if (!table || m_nRow == kNoRow || !table->IsValidRow(m_nRow, kValidRowMode)) {
        result.ResetToText(unicode);
        return;
      }
      // A pending row has no kept value, so the table is not asked and the cell reads as empty.
      const CValue* kept = table->IsPendingRow(m_nRow) ? nullptr : table->GetCellValue(m_nRow, m_nColumn);
      if (kept && !kept->IsEmpty() && !CValue::IsEmptyText(*kept)) {
        StoredValueOut(*kept, unicode, result);
      } else {
        result.ResetToText(unicode);
        const int32_t type = GetValueType(0);
        // An empty cell is converted to the column's value type, so a reader gets that type where
        // the conversion succeeds. Type 31 and types of 0 or less keep the empty text.
        if (type != kNoValueType && type > 0)
          static_cast<void>(result.ConvertTo(static_cast<uint16_t>(type), nullptr, 0));
      }
      return;
    }
    case kPropCaption:
    case kPropHtmlCaption:
    case kPropCellColumnWidth:
      // The default without a column depends on the property: a width is the number 0, a caption
      // empty text.
      if (column) {
        column->GetPropertyByNumber(property, result);
      } else if (property == kPropCellColumnWidth) {
        result.SetInt(0);
      } else {
        result.ResetToText(unicode);
      }
      return;
    case kPropSecondText:
    case kPropState:
      if (column) {
        column->GetPropertyByNumber(property, result);
      } else {
        result.SetInt(0);
      }
      return;
    case kPropVisible:
      if (column) {
        column->GetPropertyByNumber(property, result);
      } else {
        result.SetBoolean(0);
      }
      return;
    case kPropCellTextColour:
    case kPropCellBackColour: {
      uint32_t colour = 0;
      if (property == kPropCellTextColour) {
        GetTextColour(colour);
      } else {
        GetBackColour(colour);
      }
      // The bits are kept and the sign is not: 0xFF000000 reads as -16777216.
      result.SetInt(static_cast<int32_t>(colour));
      return;
    }
    case kPropCellTitle: GetPropertyByNumber(kPropCaption, result); return;
    case kPropDisplayedValue:
      if (table) {
        table->GetDisplayedValue(m_nRow, m_nColumn, result);
      } else {
        result.ResetToText(unicode);
      }
      return;
    case kPropCellOpacity: result.SetInt(100); return;
    case kPropCellAlignH:
    case kPropCellAlignV:
      // One table call serves both directions; the last argument is true for the vertical one.
      result.SetInt(table ? table->GetCellAlignment(m_nRow, m_nColumn, property == kPropCellAlignV) : 0);
      return;
    case kPropCellSelected:
      result.SetBoolean(table && m_nRow != kNoRow && table->IsCellSelected(m_nRow, m_nColumn));
      return;
    case kPropCell63: {
      const CValue* kept = table ? table->GetCellProperty63(m_nRow, m_nColumn) : nullptr;
      if (kept) {
        result = *kept;
      } else {
        result.ResetToText(unicode);
      }
      return;
    }
    default: PropertyNotImplemented();
  }
}

// --- A cell of a tree-view table ---

// The cell's property 72 says whether the row's node is expanded, where the row's
// says whether it is collapsed.
void CTreeRowCellRef::SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) {
  if (property == kPropTreeExpanded) {
    CValue collapsed;
    // The table stores the opposite flag: writing 1 to expand the cell's node passes 0 as
    // collapsed.
    collapsed.SetBoolean(value.GetAsBoolean(0) ? 0 : 1);
    if (ICellTable* table = Table()) table->SetRowProperty(m_nRow, property, collapsed);
    return;
  }
  if (property == kPropCollapsedImage || property == kPropExpandedImage) {
    if (ICellTable* table = Table()) table->SetRowProperty(m_nRow, property, value);
    return;
  }
  CRowCellRef::SetPropertyByNumber(property, value, notify);
}

void CTreeRowCellRef::GetPropertyByNumber(int32_t property, CValue& result) {
  if (property == kPropTreeExpanded || property == kPropCollapsedImage || property == kPropExpandedImage) {
    if (ICellTable* table = Table()) {
      // For property 72 the result now holds the collapsed flag and is turned round below. The two
      // images go out as the table gave them.
      table->GetRowProperty(m_nRow, property, result);
      // A row that is gone, or not added yet, has no node to be expanded.
      if (property == kPropTreeExpanded) {
        // Row mode 0 is used here, where the value read uses 1.
        const bool hasNode = table->IsValidRow(m_nRow, 0) && !table->IsPendingRow(m_nRow);
        // A collapsed flag of 0 on a row with a node gives 1. Without a node the answer is 0
        // whatever the table wrote, so a missing row does not look expanded.
        result.SetBoolean(hasNode && !result.GetAsBoolean(0) ? 1 : 0);
      }
    } else {
      result.SetBoolean(0);
    }
    return;
  }
  CRowCellRef::GetPropertyByNumber(property, result);
}

// --- Break rows ---

CElement* CBreakRowElement::FindElement(const char16_t* name, const char* /*alias*/, int32_t /*flags*/) {
  // The break's own content is searched when there is one, otherwise the owner's. The caller's
  // alias and flags play no part.
  CElement* source = m_pBreak ? m_pBreak : m_pOwner;
  if (!source) return nullptr;
  CElement* found = source->FindElement(name, nullptr, kFindChildren | kFindDescendants);
  if (!found || !found->AsControl()) return nullptr;
  // The owner passed is the break row's own owner, not the break, because Storage() asks only the
  // direct owner. The break row keeps no pointer to the new reference, so it is left to the
  // caller.
  return new CRowSubElementRef(found, m_pOwner, m_nRow);
}

void CBreakRowElement::SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) {
  if (property == kPropName) {
    CElement::SetPropertyByNumber(property, value, notify);
    return;
  }
  PropertyNotImplemented();
}

void CBreakRowElement::GetPropertyByNumber(int32_t property, CValue& result) {
  // A break row has no values of its own: name and type number come from the base class, and every
  // other number raises the error.
  if (property == kPropName || property == kPropTypeNumber) {
    CElement::GetPropertyByNumber(property, result);
    return;
  }
  PropertyNotImplemented();
}

CRowSubElementRef* MakeRowSubElementRef(CElement* parent, const char16_t* name, int64_t row) {
  if (!parent) return nullptr;
  CElement* found = parent->FindElement(name, nullptr, kFindChildren | kFindDescendants);
  if (!found || !found->AsControl()) return nullptr;
  // The parent becomes the owner and is what Storage() will ask for the row's values. The caller
  // takes over the new object, as CRowCellRef does by keeping it in m_pInner and releasing it.
  return new CRowSubElementRef(found, parent, row);
}

}  // namespace qz
