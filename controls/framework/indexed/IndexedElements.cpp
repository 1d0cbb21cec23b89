/*
 * Turns property accesses on a row, a tree node or a path item into calls on the element that owns
 * it. Each object here holds only its owner and a position; it casts the owner to the service
 * interface it needs, and when the cast fails the access falls back to a default, does nothing or
 * reports an error. Rows may start on the current-row marker, which ResolveRow replaces with a
 * real row number that the object then keeps. Table rows also look up cells, breaks and inner
 * controls by name and hand back references tied to their own row. Tree nodes and path items need
 * no such step and check their position through Tree and Path on each access.
 */
#include "controls/framework/indexed/IndexedElements.h"

#include <string>

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/items/BreakPair.h"
#include "controls/framework/items/ItemCreators.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr int32_t kRowTextValue = 0;
constexpr int32_t kRowTextDisplayed = 6;
constexpr int32_t kPropRowText = 10;
constexpr int32_t kPropRowBack = 11;
// A colour value of -3 from language code means transparent; rows store it as the word 0xFF000000
// instead of the bits of -3, which would be 0xFFFFFFFD.
constexpr int32_t kTransparentValue = -3;
constexpr uint32_t kTransparentWord = 0xFF000000u;
constexpr int32_t kTableRowQuery = 1;
constexpr int32_t kTextOptionConversion = 64;
constexpr int32_t kInnerLookupFlags = 12;
constexpr int32_t kBreakLookupOption = 0x2;
constexpr int32_t kSeverityWarningOnly = 1;
// The properties a tree-view table adds to its rows.
constexpr int32_t kTreeRowProperties[] = {72, 87, 88, 99};

bool IsTreeRowProperty(int32_t property) {
  for (int32_t p : kTreeRowProperties) {
    if (p == property) return true;
  }
  return false;
}

// A cleared error and one of severity 1 let the caller carry on; any other severity is thrown.
void ThrowUnlessWarning(const CXError& error) {
  if (!error.IsCleared() && error.GetSeverity() != kSeverityWarningOnly) throw _CXErrorModule31(error);
}

// Rows count from 0 inside and from 1 in names, so row 0 is written as "1". The digits are plain
// ASCII, so widening each char keeps its value.
void AppendRowNumberText(COwnedString& out, int64_t row) {
  for (char c : std::to_string(row + 1)) out.AppendChar(static_cast<char16_t>(c));
}

}  // namespace

// --- Snapshot ---

CPropertySnapshot::CPropertySnapshot() = default;
CPropertySnapshot::~CPropertySnapshot() = default;

// --- List rows ---

CElementFacade* CIndexedElement::CreateFacade() {
  auto* facade = new CSimpleElementFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// Null both without an owner and when the owner is not a list, so callers need a single test for
// the two cases.
IIndexedList* CIndexedElement::List() const { return dynamic_cast<IIndexedList*>(m_pOwner); }

// The name is built afresh in the mutable member on each call, so a returned pointer must not be
// kept past the next call. Row 4 of an owner named LIST gives "LIST[5]"; without an owner the name
// is empty.
const char16_t* CIndexedElement::GetName() const {
  m_sIndexedName.Set(nullptr);
  if (m_pOwner) {
    m_sIndexedName.Set(m_pOwner->GetName());
    m_sIndexedName.AppendChar(u'[');
    AppendRowNumberText(m_sIndexedName, m_nIndex);
    m_sIndexedName.AppendChar(u']');
  }
  return m_sIndexedName.GetText() ? m_sIndexedName.GetText() : u"";
}

void CIndexedElement::EmptyText(CValue& result) { result.ResetToText(IsUnicodeElement()); }

// The row found for the marker is written back to m_nIndex, so the element stays on that row even
// if the list's current row moves later. When the lookup finds nothing, -1 is stored and later
// calls fail at the first test.
bool CIndexedElement::ResolveRow() {
  IIndexedList* list = List();
  if (!list || m_nIndex == kNoRow) return false;
  if (m_nIndex == kCurrentRow) {
    CValue empty;
    RequireRefOk(empty.SetText(u""));
    m_nIndex = list->FindRow(empty);
  }
  return m_nIndex != kNoRow && m_nIndex != kCurrentRow;
}

void CIndexedElement::GetProperty0(CValue& result) { RequireRefOk(result.SetText(GetName())); }

void CIndexedElement::SetProperty1(const CValue& value) {
  // A true answer from ResolveRow also proves that List() is not null, which is why the setters
  // built on it use the list without a test.
  if (ResolveRow()) List()->StoreRowValue(m_nIndex, value);
}

// The getter does not settle the current-row marker: an element still carrying it answers an empty
// text until a call that goes through ResolveRow has replaced it.
void CIndexedElement::GetProperty1(CValue& result) {
  IIndexedList* list = List();
  if (!list || m_nIndex == kNoRow || m_nIndex == kCurrentRow) {
    EmptyText(result);
    return;
  }
  list->GetRowText(m_nIndex, kRowTextValue, result);
}

void CIndexedElement::SetProperty18(const CValue& value) {
  IIndexedList* list = List();
  if (!list || m_nIndex == kNoRow) return;
  const bool visible = value.GetAsBoolean(1) != 0;
  const uint32_t flags = list->GetRowFlags(m_nIndex);
  // The stored bit means hidden, the property means visible, so the sense is reversed and the
  // other flags are kept. Flags 0x1 become 0x201 when the row is made invisible and 0x1 again when
  // it is shown.
  list->SetRowFlags(m_nIndex, visible ? (flags & ~kListRowHidden) : (flags | kListRowHidden));
  list->RedrawRow(m_nIndex);
}

// Visible is the default answer: only a list that reports the row as hidden gives false, so an
// element without list or row answers true.
void CIndexedElement::GetProperty18(CValue& result) {
  IIndexedList* list = List();
  result.SetBoolean(!(list && m_nIndex != kNoRow && list->IsRowHidden(m_nIndex)));
}

void CIndexedElement::GetProperty21(CValue& result) {
  IIndexedList* list = List();
  if (!list || m_nIndex == kNoRow || m_nIndex == kCurrentRow) {
    EmptyText(result);
    return;
  }
  list->GetRowText(m_nIndex, kRowTextDisplayed, result);
}

void CIndexedElement::SetProperty10(const CValue& value) {
  if (!ResolveRow()) return;
  const int32_t integer = ValueToInteger(this, true, value);
  // ResolveRow comes first, so a row that does not exist costs no conversion. Except for -3, the
  // integer passes bit for bit as the colour word.
  List()->SetRowStyleColour(m_nIndex, kPropRowText,
                            integer == kTransparentValue ? kTransparentWord : static_cast<uint32_t>(integer));
  List()->RedrawRow(m_nIndex);
}

void CIndexedElement::SetProperty11(const CValue& value) {
  if (!ResolveRow()) return;
  const int32_t integer = ValueToInteger(this, true, value);
  List()->SetRowStyleColour(m_nIndex, kPropRowBack,
                            integer == kTransparentValue ? kTransparentWord : static_cast<uint32_t>(integer));
  List()->RedrawRow(m_nIndex);
}

void CIndexedElement::GetProperty10(CValue& result) {
  uint32_t colour = kNoColour;
  // The colour is set back to kNoColour when the list has no row style, whatever the failed call
  // left in it. Unlike the text getters, this one settles the current-row marker.
  if (ResolveRow() && !List()->GetRowStyleColour(m_nIndex, kPropRowText, colour)) colour = kNoColour;
  result.SetInt(static_cast<int32_t>(colour));
}

void CIndexedElement::GetProperty11(CValue& result) {
  uint32_t colour = kNoColour;
  if (ResolveRow() && !List()->GetRowStyleColour(m_nIndex, kPropRowBack, colour)) colour = kNoColour;
  result.SetInt(static_cast<int32_t>(colour));
}

void CIndexedElement::GetProperty35(CValue& result) { RequireRefOk(result.SetBufferFromText("")); }

void CIndexedElement::GetProperty36(CValue& result) {
  IIndexedList* list = List();
  if (!list || m_nIndex == kNoRow || m_nIndex == kCurrentRow) {
    EmptyText(result);
    return;
  }
  // Three sources in order: the data file, the list's stored value, then the 1-based row number.
  // Row 4 of a list with neither source answers 5.
  if (list->ReadStoredValueFromFile(m_nIndex, result)) return;
  if (!list->GetStoredRowValue(m_nIndex, result)) result.SetInt64(m_nIndex + 1);
}

void CIndexedElement::SetProperty55(const CValue& value) {
  if (ResolveRow()) List()->SelectRow(m_nIndex, value.GetAsBoolean(1) != 0);
}

void CIndexedElement::GetProperty55(CValue& result) {
  IIndexedList* list = List();
  // The tests for -1 and the marker stand before the call, so the list is asked only about a row
  // that has a number.
  result.SetBoolean(list && m_nIndex != kNoRow && m_nIndex != kCurrentRow && list->IsRowSelected(m_nIndex));
}

// --- A list in a table cell ---

template <typename Fn>
void CCellListRowElement::Wrapped(Fn&& access) {
  // Without a column the list is accessed directly. Otherwise the access runs between
  // PrepareRowList, which makes the shared list show this table row, and CompleteRowList, which
  // gets the same snapshot back. A serious error while preparing throws before the access, so
  // nothing is read or written through a list that is not set up.
  if (!m_pColumn) {
    access();
    return;
  }
  CPropertySnapshot snapshot;
  {
    // The inner block confines this error object, so a warning from the preparation is not carried
    // into the check after CompleteRowList.
    CXError error;
    m_pColumn->PrepareRowList(snapshot, m_nTableRow, error);
    ThrowUnlessWarning(error);
  }
  access();
  CXError error;
  m_pColumn->CompleteRowList(snapshot, error);
  ThrowUnlessWarning(error);
}

void CCellListRowElement::SetProperty1(const CValue& value) {
  Wrapped([&] { CIndexedElement::SetProperty1(value); });
}
void CCellListRowElement::GetProperty1(CValue& result) {
  Wrapped([&] { CIndexedElement::GetProperty1(result); });
}
void CCellListRowElement::GetProperty21(CValue& result) {
  Wrapped([&] { CIndexedElement::GetProperty21(result); });
}
void CCellListRowElement::GetProperty36(CValue& result) {
  Wrapped([&] { CIndexedElement::GetProperty36(result); });
}

// --- Table rows ---

CTableRowElement::~CTableRowElement() {
  // The row owns one reference on the last element it handed out, and gives it up here.
  if (m_pLastRef) m_pLastRef->Release();
}

ICellTable* CTableRowElement::CellTable() const { return dynamic_cast<ICellTable*>(m_pOwner); }
IIndexedTable* CTableRowElement::Table() const { return dynamic_cast<IIndexedTable*>(m_pOwner); }

// Works like the list version, but the current row comes from the table's row query and the owner
// must be an ICellTable, not an IIndexedList.
bool CTableRowElement::ResolveRow() {
  ICellTable* cells = CellTable();
  if (!cells || m_nIndex == kNoRow) return false;
  if (m_nIndex == kCurrentRow) m_nIndex = cells->RunRowQuery(kTableRowQuery);
  return m_nIndex != kNoRow && m_nIndex != kCurrentRow;
}

CElementFacade* CTableRowElement::GetItemByIndex(int32_t index, CXError* error) {
  ICellTable* cells = CellTable();
  const int32_t count = cells ? cells->GetColumnCount() : 0;
  // The index is 1-based while columns are 0-based: with 3 columns, 1 to 3 are accepted and become
  // 0 to 2. Without a cell table the count is 0, so no index passes.
  if (index < 1 || index > count) {
    if (error) error->SetError(errors::kErrRowColumnMissing, index, GetName(), count);
    return nullptr;
  }
  // The row number is handed over as it stands, the current-row marker included, since ResolveRow
  // is not called here.
  CElementRef cell(new CRowCellRef(m_pOwner, m_nIndex, index - 1));
  CElementFacade* facade = cell->GetFacade();
  return facade;
}

CElement* CTableRowElement::MakeCellRef(int32_t column) { return new CRowCellRef(m_pOwner, m_nIndex, column); }

// Takes over the reference the caller created and returns the pointer without adding one. The
// pointer is therefore borrowed: the next KeepLast or the end of this row releases it, unless its
// user holds a reference too.
CElement* CTableRowElement::KeepLast(CElement* element) {
  if (m_pLastRef) m_pLastRef->Release();
  m_pLastRef = element;
  return element;
}

// The first match wins, in this order: a column name, the breaks, the controls inside column
// containers, then the base class lookup. A match in the first three is wrapped in a reference
// that carries this row's index, because the found element itself is shared by the rows.
CElement* CTableRowElement::FindElement(const char16_t* name, const char* alias, int32_t flags) {
  IIndexedTable* table = Table();
  if (table) {
    const int32_t column = table->FindColumnIndex(name);
    if (column >= 0) return KeepLast(MakeCellRef(column));
    for (int32_t i = 0; i < table->GetBreakPairCount(); ++i) {
      CBreakPair* pair = table->GetBreakPair(i);
      if (!pair) continue;
      // These flags are worked out anew for each pair, so the option bit of one break does not
      // reach the next. kFindUpward is taken out here; only the base lookup at the end gets the
      // caller's flags unchanged.
      int32_t breakFlags = flags & ~kFindUpward;
      if (table->BreakHasOption1(i)) breakFlags |= kBreakLookupOption;
      // The break itself is tried before the controls inside it, and the two need different
      // wrappers: a break row element here, a sub-element reference below.
      if (CElement* found = pair->FindBreak(name, alias, breakFlags)) {
        return KeepLast(new CBreakRowElement(m_pOwner, found, m_nIndex));
      }
      CElement* breakElement = nullptr;
      if (CElement* control = pair->FindInBreaks(name, alias, breakFlags, breakElement)) {
        return KeepLast(new CRowSubElementRef(control, m_pOwner, m_nIndex));
      }
    }
    ICellTable* cells = CellTable();
    const int32_t count = cells ? cells->GetColumnCount() : 0;
    for (int32_t inner = 0; inner < count; ++inner) {
      CElement* container = table->GetColumnContainer(inner);
      if (!container) continue;
      // Uses fixed flags in place of the caller's, so the search inside a column does not depend
      // on how the row was asked.
      if (CElement* control = container->FindElement(name, alias, kInnerLookupFlags)) {
        return KeepLast(new CRowSubElementRef(control, m_pOwner, m_nIndex));
      }
    }
  }
  return CIndexedElement::FindElement(name, alias, flags);
}

void CTableRowElement::GetTextColour(uint32_t& colour) {
  IIndexedTable* table = Table();
  if (!table || m_nIndex == kNoRow || m_nIndex == kCurrentRow) {
    colour = kNoColour;
    return;
  }
  // An own colour counts only if it is neither transparent nor all ones; otherwise the table's
  // effective text colour is used, and kNoColour when that is missing as well.
  if (!table->GetRowColour(m_nIndex, kPropRowText, colour) || colour == kTransparentWord || colour == 0xFFFFFFFFu) {
    if (!table->GetEffectiveRowTextColour(m_nIndex, colour)) colour = kNoColour;
  }
}

void CTableRowElement::GetBackColour(uint32_t& colour) {
  IIndexedTable* table = Table();
  // The tests run from left to right, so the table is called only when it exists and the row has a
  // number. There is no second source as for the text colour: an own transparent background is
  // returned as it is.
  if (!table || m_nIndex == kNoRow || m_nIndex == kCurrentRow || !table->GetRowColour(m_nIndex, kPropRowBack, colour)) {
    colour = kNoColour;
  }
}

void CTableRowElement::SetProperty1(const CValue& value) {
  IIndexedTable* table = Table();
  if (!table || !ResolveRow()) return;
  CRefString text;
  const int32_t flags = UsesTextConversionFlag() ? kTextOptionConversion : 0;
  // A value that cannot become text raises a warning and leaves the row untouched; the table is
  // called only with a converted text.
  if (CValue::CopyAsString(value, flags, nullptr, text) >= kValueFirstError) {
    RaiseControlError(this, false, errors::kWarnNotConvertibleToText);
    return;
  }
  table->InsertOrReplaceRow(m_nIndex, text);
}

// A row colour is written cell by cell across the columns, so it replaces the colours the single
// cells had. The value is converted once, before the loop.
void CTableRowElement::SetRowColours(int32_t property, const CValue& value) {
  ICellTable* cells = CellTable();
  IIndexedTable* table = Table();
  if (!cells || !table || !ResolveRow()) return;
  const int32_t integer = ValueToInteger(this, true, value);
  const uint32_t colour = integer == kTransparentValue ? kTransparentWord : static_cast<uint32_t>(integer);
  const bool pending = cells->IsPendingRow(m_nIndex);
  for (int32_t column = 0; column < cells->GetColumnCount(); ++column) {
    // On a pending row the background stops at the first column without data of its own: with 4
    // columns and none in column 2, only columns 0 and 1 are coloured. The text colour goes to all
    // columns.
    if (property == kPropRowBack && pending && !table->HasCellData(m_nIndex, column)) break;
    cells->SetCellColours(m_nIndex, column, property, colour);
  }
}

void CTableRowElement::SetProperty10(const CValue& value) { SetRowColours(kPropRowText, value); }
void CTableRowElement::SetProperty11(const CValue& value) { SetRowColours(kPropRowBack, value); }

void CTableRowElement::GetProperty10(CValue& result) {
  uint32_t colour = 0;
  // Goes through the same routine that answers GetTextColour, so the fallback to the effective
  // colour applies here too.
  GetTextColour(colour);
  result.SetInt(static_cast<int32_t>(colour));
}

void CTableRowElement::GetProperty11(CValue& result) {
  uint32_t colour = 0;
  GetBackColour(colour);
  result.SetInt(static_cast<int32_t>(colour));
}

// Replaces the list row's stored value, which has no counterpart for a table row.
void CTableRowElement::GetProperty36(CValue& /*result*/) { PropertyNotImplemented(); }

void CTableRowElement::SetProperty55(const CValue& value) {
  IIndexedList* list = List();
  // Selection goes through the list interface, which the table must implement besides ICellTable;
  // a table that does not ignores the call.
  if (list && ResolveRow()) list->SelectRow(m_nIndex, value.GetAsBoolean(1) != 0);
}

CElementFacade* CTreeTableRowElement::GetItemByIndex(int32_t index, CXError* error) {
  ICellTable* cells = CellTable();
  // Counts the indexed columns, not all columns as the plain table row does, so the valid range of
  // the index can differ between the two.
  const int32_t count = cells ? cells->GetIndexedColumnCount() : 0;
  if (index < 1 || index > count) {
    if (error) error->SetError(errors::kErrRowColumnMissing, index, GetName(), count);
    return nullptr;
  }
  CElementRef cell(MakeCellRef(index - 1));
  return cell->GetFacade();
}

CElement* CTreeTableRowElement::MakeCellRef(int32_t column) { return new CTreeRowCellRef(m_pOwner, m_nIndex, column); }

void CTreeTableRowElement::SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) {
  // The tree properties end here even when there is no table or row, so such a write is dropped
  // silently and never reaches the base class.
  if (IsTreeRowProperty(property)) {
    if (ICellTable* cells = CellTable(); cells && ResolveRow()) cells->SetRowProperty(m_nIndex, property, value);
    return;
  }
  CTableRowElement::SetPropertyByNumber(property, value, notify);
}

void CTreeTableRowElement::GetPropertyByNumber(int32_t property, CValue& result) {
  if (IsTreeRowProperty(property)) {
    // When there is no table or row, result keeps what the caller had in it. The current-row
    // marker is passed to the table unresolved.
    if (ICellTable* cells = CellTable(); cells && m_nIndex != kNoRow) cells->GetRowProperty(m_nIndex, property, result);
    return;
  }
  CTableRowElement::GetPropertyByNumber(property, result);
}

CElement* MakeListRow(CElement* list, int64_t row) { return new CIndexedElement(list, row); }
CElement* MakeTableRow(CElement* table, int64_t row) { return new CTableRowElement(table, row); }

// The new element designates no row, so its setters do nothing until it is given one. The answer
// is 1 in every case.
int32_t CreateIndexedElement(CElement** out, CElement* parent) {
  *out = new CIndexedElement(parent, kNoRow);
  return 1;
}

int32_t CreateTableRowElement(CElement** out, CElement* parent) {
  *out = new CTableRowElement(parent, kNoRow);
  return 1;
}

// --- Tree nodes ---

CElementFacade* CTreeNodeElement::CreateFacade() {
  auto* facade = new CSimpleElementFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// A missing node also gives null, so one test covers both an element without a node and an owner
// that is not a tree.
ITreeNodes* CTreeNodeElement::Tree() const { return m_pNode ? dynamic_cast<ITreeNodes*>(m_pOwner) : nullptr; }

void CTreeNodeElement::GetTextColour(uint32_t& colour) {
  // The default is set before the call because GetNodeColour reports no failure; a tree that
  // leaves the colour alone thus yields kNoColour.
  colour = kNoColour;
  if (ITreeNodes* tree = Tree()) tree->GetNodeColour(m_pNode, kPropRowText, colour);
}

void CTreeNodeElement::GetBackColour(uint32_t& colour) {
  colour = kNoColour;
  if (ITreeNodes* tree = Tree()) tree->GetNodeColour(m_pNode, kPropRowBack, colour);
}

void CTreeNodeElement::SetFont(const LOGFONTW& /*font*/, const char16_t* /*sizeText*/, const char16_t* /*faceText*/,
                               uint32_t /*colour*/) {
  PropertyNotImplemented();
}
void CTreeNodeElement::GetFont(LOGFONTW& /*font*/, CRefString* /*sizeText*/, CRefString* /*faceText*/) {
  PropertyNotImplemented();
}

void CTreeNodeElement::GetProperty0(CValue& result) { RequireRefOk(result.SetText(GetName())); }

void CTreeNodeElement::SetProperty1(const CValue& /*value*/) { PropertyNotImplemented(); }

void CTreeNodeElement::GetProperty1(CValue& result) {
  ITreeNodes* tree = Tree();
  if (!tree) {
    // Without a tree the answer is the integer -1 and not a text, which tells this case apart from
    // a node whose text is empty.
    result.SetInt(-1);
    return;
  }
  std::u16string path;
  // Climbs from the node to its root and puts each parent's text in front, separated by tabs. For
  // B under A under Root the path grows from "B" to "A\tB" to "Root\tA\tB".
  for (const void* node = m_pNode; node; node = tree->GetNodeParent(node)) {
    const char16_t* text = tree->GetNodeText(node);
    std::u16string part = text ? text : u"";
    // Only the starting node goes without a tab. Testing for an empty path alone would lose the
    // tab after a starting node without text: under A it must give "A\t", not "A".
    path = path.empty() && node == m_pNode ? part : part + u"\t" + path;
  }
  if (IsUnicodeElement()) {
    RequireRefOk(result.SetText(path.c_str()));
  } else {
    RequireRefOk(result.SetBufferFromWide(path.c_str(), static_cast<int32_t>(path.size())));
  }
}

void CTreeNodeElement::SetProperty10(const CValue& value) {
  // The integer goes to the tree bit for bit, with no special treatment of -3 as on list rows.
  if (ITreeNodes* tree = Tree()) tree->SetNodeColour(m_pNode, kPropRowText, uint32_t(ValueToInteger(this, true, value)));
}

void CTreeNodeElement::SetProperty11(const CValue& value) {
  if (ITreeNodes* tree = Tree()) tree->SetNodeColour(m_pNode, kPropRowBack, uint32_t(ValueToInteger(this, true, value)));
}

void CTreeNodeElement::SetProperty38(const CValue& value) {
  ITreeNodes* tree = Tree();
  if (!tree) return;
  // The text is taken from a copy, so the caller's value is left alone; the copy lives until
  // SetNodeLink has returned.
  CValue copy(value);
  tree->SetNodeLink(m_pNode, copy.GetTextPtr());
}

void CTreeNodeElement::GetProperty38(CValue& result) {
  ITreeNodes* tree = Tree();
  if (!tree) {
    // No tree gives a cleared value, while a node without a link gives an empty text.
    result.Clear();
    return;
  }
  const char16_t* link = tree->GetNodeLink(m_pNode);
  RequireRefOk(result.SetText(link ? link : u""));
}

// Row 59 of the kind catalogue: a node element of the tree that designates no node yet.
int32_t CreateTreeElement(CElement** out, CElement* parent) {
  *out = new CTreeNodeElement(parent, nullptr);
  return 1;
}

// --- Site map path items ---

namespace {

constexpr int32_t kPathItemCaption = 3;
constexpr int32_t kPathItemLink = 38;
constexpr int32_t kPathItemTooltip = 39;

bool IsPathItemText(int32_t property) {
  return property == kPathItemCaption || property == kPathItemLink || property == kPathItemTooltip;
}

// Properties that a path item does not support; the value property is kept out of this list
// because reading it is allowed and only writing it is refused.
bool IsRefusedOnPathItem(int32_t property) {
  return property == kPropVisible || property == kPropDisplayedValue || property == kPropCurrentValue ||
         property == kPropSelected;
}

}  // namespace

CElementFacade* CSiteMapPathItemElement::CreateFacade() {
  auto* facade = new CSimpleElementFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

ISiteMapPath* CSiteMapPathItemElement::Path() const {
  auto* path = dynamic_cast<ISiteMapPath*>(m_pOwner);
  // The position is checked against the current item count on each access, so an item that has
  // since disappeared gives null like -1 does. With 3 items, 0 to 2 are accepted.
  return path && m_nItem >= 0 && m_nItem < path->GetItemCount() ? path : nullptr;
}

void CSiteMapPathItemElement::SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) {
  if (IsPathItemText(property)) {
    // A text for an item that does not exist is dropped without an error, and the base class is
    // not asked.
    if (ISiteMapPath* path = Path()) {
      CValue copy(value);
      path->SetItemText(m_nItem, property, copy.GetTextPtr());
    }
    return;
  }
  if (property == kPropValue || IsRefusedOnPathItem(property)) PropertyNotImplemented();
  CElement::SetPropertyByNumber(property, value, notify);
}

void CSiteMapPathItemElement::GetPropertyByNumber(int32_t property, CValue& result) {
  // Reading the value means reading the caption. The number must be changed before the tests
  // below, so that it takes the text branch.
  if (property == kPropValue) property = kPathItemCaption;
  if (IsPathItemText(property)) {
    ISiteMapPath* path = Path();
    const char16_t* text = path ? path->GetItemText(m_nItem, property) : nullptr;
    RequireRefOk(result.SetText(text ? text : u""));
    return;
  }
  if (IsRefusedOnPathItem(property)) PropertyNotImplemented();
  CElement::GetPropertyByNumber(property, result);
}

// Row 64 of the kind catalogue: an item element of the site map path that designates no
// item yet.
int32_t CreateSiteMapPathItem(CElement** out, CElement* parent) {
  *out = new CSiteMapPathItemElement(parent, -1);
  return 1;
}

// The numbers in this list must also stand in kTreeRowProperties: the accessors above decide by
// that array, and a number missing there would go to the table row's own handling.
QZ_KIND_PROPERTY_TABLE(TreeTableRow, QZ_TREE_TABLE_ROW_PROPERTIES)

}  // namespace qz
