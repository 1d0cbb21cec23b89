/*
 * Runs a combo box on top of a list control that it creates, owns and forwards most row and value
 * work to. The current row is held twice, in m_nCurrentRow and in the list: setters that may move
 * the list's row copy it back, while reading or storing the value first pushes m_nCurrentRow into
 * the list. AfterCreate has to succeed before there is a list, so the methods check m_pList. Once
 * an item with a key section is seen, m_bKeyedItems changes how values are looked up and stored.
 */
#include "controls/lists/combo/ComboBoxControl.h"

#include <iterator>

#include "controls/framework/binding/HostBinding.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/indexed/IndexedElements.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/lists/combo/ComboBoxFacade.h"
#include "foundation/core/Holders.h"
#include "foundation/core/RefBlock.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/EscFormatting.h"

namespace qz {

namespace {

// Marks a row without a parent property; in the table below, 182 alone has one, property 47.
constexpr uint16_t kNone = 0xFFFF;
// {property, parent, flag}
constexpr uint16_t kComboPropertyRows[][3] = {
    {12, kNone, 2}, {29, kNone, 2},  {42, kNone, 0},  {15, kNone, 0}, {47, kNone, 3}, {182, 47, 0},
    {41, kNone, 0}, {116, kNone, 0}, {117, kNone, 0}, {30, kNone, 1}, {25, kNone, 1}, {33, kNone, 1},
    {34, kNone, 1}, {35, kNone, 1},  {36, kNone, 1},  {40, kNone, 1}, {37, kNone, 1}, {39, kNone, 1},
    {38, kNone, 1}, {268, kNone, 1}, {269, kNone, 1}, {44, kNone, 1},
};
static_assert(std::size(kComboPropertyRows) == 22, "the combo box's property table has 22 rows");

// The text value types (a bound item of another type takes the combo box's own value).
bool IsTextValueType(int32_t type) { return (type >= 16 && type <= 23) || type == 81 || type == 110 || type == 134; }

// Releases a list part that was not taken.
using PartHolder = holders::CReleasingPtr<CElement, holders::CallRelease>;

}  // namespace

// Leaves the list to AfterCreate, where a failure can be reported.
CComboBoxControl::CComboBoxControl(CElement* owner) : CControl(owner, 0) {}

CComboBoxControl::~CComboBoxControl() {
  if (m_pList) {
    // The owner link is cut before the release, so a list that someone else still references
    // doesn't point to a destroyed combo box.
    m_pList->SetOwner(nullptr);
    m_pList->Release();
  }
}

int32_t CComboBoxControl::AfterCreate() {
  if (!CControl::AfterCreate()) return 0;
  CElement* made = nullptr;
  if (!CreateControl(kTypeList, this, true, made) || !made) return 0;
  // CreateControl hands over one reference. It passes to m_pList if the cast succeeds; otherwise
  // it is released here and creation fails.
  m_pList = dynamic_cast<CListControl*>(made);
  if (!m_pList) {
    made->Release();
    return 0;
  }
  m_pList->SetOwner(this);
  return 1;
}

uint32_t CComboBoxControl::GetMemoryFootprint(int32_t unused) {
  return CControl::GetMemoryFootprint(unused) + (m_pList ? m_pList->GetMemoryFootprint(unused) : 0);
}

// Describes the table as a flat run of numbers: 22 rows, each 6 bytes apart (three uint16_t).
const uint16_t* CComboBoxControl::GetPropertyTable(int32_t& count, int32_t& stride) {
  count = static_cast<int32_t>(std::size(kComboPropertyRows));
  stride = static_cast<int32_t>(sizeof(kComboPropertyRows[0]));
  return kComboPropertyRows[0];
}

CElementFacade* CComboBoxControl::CreateFacade() {
  auto* facade = new CComboBoxFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CElementFacade* CComboBoxControl::GetItemByIndex(int32_t index, CXError* error) {
  return m_pList ? m_pList->GetItemByIndex(index, error) : nullptr;
}

void CComboBoxControl::PrepareOutput(int32_t argument) {
  CControl::PrepareOutput(argument);
  // The list gets kApplyNoChange added, the flag that keeps ApplyPendingValue from recording page
  // changes.
  if (m_pList) m_pList->PrepareOutput(argument | CControl::kApplyNoChange);
}

// Turns the pending value into the current row through SetProperty1, or uses the value 1 when
// nothing is pending. With bit 0x20000 a general change (-1) is recorded before the value changes,
// and the change of kPropValue afterwards; kApplyNoChange suppresses both. Answers 0 without a
// list.
int32_t CComboBoxControl::ApplyPendingValue(int32_t flags) {
  IPageSite* page = nullptr;
  if ((flags & 0x20000) && !(flags & kApplyNoChange) && PageTracksChanges(page)) {
    page->RecordPropertyChange(this, CPropertyChange{-1, {-1, -1, -1, -1, -1}});
  }
  if (!m_pList) return 0;
  if (m_oPendingValue.GetTypeCode() != 0) {
    CValue shown;
    GetValueForOutput(shown);
    SetProperty1(shown);
  } else {
    CValue first;
    (void)first.SetInt(1);
    SetProperty1(first);
  }
  // The page is asked for again because the first condition stops early without bit 0x20000, and
  // `page` is then still null.
  if (!(flags & kApplyNoChange) && PageTracksChanges(page)) {
    page->RecordPropertyChange(this, CPropertyChange{kPropValue, {-1, -1, -1, -1, -1}});
  }
  return 1;
}

void CComboBoxControl::TakeListCurrentRow() {
  if (m_pList) m_nCurrentRow = m_pList->GetValidCurrentRow();
}

// Sets the keyed flag when the value's text has a key section. It never clears the flag, so one
// keyed item is enough; a value that can't be read as text changes nothing. ClearComboRows resets
// it.
void CComboBoxControl::UpdateKeyedItems(const CValue& value) {
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) return;
  CRefString key;
  if (ExtractEscKeySectionText(text.GetText(), key)) m_bKeyedItems = 1;
}

// ---- Row operations ---------------------------------------------------------------

void CComboBoxControl::SelectComboRow(int64_t row) {
  if (!m_pList) return;
  if (row == -1) {
    m_pList->ClearSelection();
  } else {
    m_pList->SelectRow(row, false, false);
    m_pList->SelectExclusive(row);
  }
  // Keeps the requested row, -1 for no selection, without asking the list which row it took.
  m_nCurrentRow = row;
}

void CComboBoxControl::ClearComboRows() {
  if (!m_pList) return;
  m_pList->ClearRows();
  SelectComboRow(-1);
  // With no rows left there are no keys either, so later values go the plain way in SetProperty1.
  m_bKeyedItems = 0;
}

// Deletes a row, -1 standing for the current one; with no current row either, nothing happens.
void CComboBoxControl::DeleteComboRow(int64_t row) {
  if (!m_pList) return;
  if (row == -1) row = m_nCurrentRow;
  if (row < 0) return;
  const bool current = row == m_nCurrentRow;
  m_pList->DeleteMemoryRow(row, 0);
  if (current) {
    SelectComboRow(-1);
  } else if (m_nCurrentRow > row) {
    // Rows behind the deleted one move up by one: with current row 5, deleting row 2 makes it 4,
    // while deleting row 7 leaves it at 5.
    --m_nCurrentRow;
  }
}

void CComboBoxControl::ResetComboValue() {
  if (!m_pList) return;
  m_pList->ClearSelection();
  CValue none;
  (void)none.SetInt64(-1);
  SetProperty1(none);
}

int64_t CComboBoxControl::AddComboItem(const CValue& value) {
  if (!m_pList) return -1;
  // The key check comes before the insertion, so the flag is already set when the list adds the
  // item.
  UpdateKeyedItems(value);
  return m_pList->AddItemSorted(value, 1);
}

void CComboBoxControl::SelectFromText(const char16_t* text) {
  if (!m_pList) return;
  const std::vector<int64_t> rows = m_pList->ParseRowListText(text ? text : u"", true);
  // Takes the first row of the parsed list; an empty result or a leading -1 leaves the selection
  // as it is.
  if (!rows.empty() && rows.front() != -1) SelectComboRow(rows.front());
}

// A bound list whose source is neither memory content nor a name starting with ":" finds the text
// itself. In the other cases the value is turned into a row and that row's text is taken; `out`
// stays empty if there is no such row.
void CComboBoxControl::GetTextForValue(const CValue& value, std::u16string& out) {
  out.clear();
  if (!m_pList) return;
  const std::u16string& source = m_pList->GetSourceName();
  if (m_pList->IsBound() && m_pList->GetSourceKind() != kSourceMemoryContent &&
      !(!source.empty() && source[0] == u':')) {
    m_pList->GetTextForValue(value, out);
    return;
  }
  const int64_t row = m_pList->ValueToRow(value);
  if (row < 0) return;
  if (const char16_t* text = m_pList->GetRowText(row)) out = text;
}

// Gives a copy of the pending value, converted to the text kind for an element that isn't Unicode,
// or -1 when nothing is pending.
void CComboBoxControl::GetValueForOutput(CValue& out) {
  if (m_oPendingValue.GetTypeCode() != 0) {
    out.Assign(m_oPendingValue);
    if (!IsUnicodeElement()) static_cast<void>(CValue::ConvertToTextKind(0, 0, out));
    return;
  }
  (void)out.SetInt(-1);
}

// Stores the selection in the bound item in one of two ways: the base class stores the combo box's
// own value, or the current list row is stored as an element. A text item (type 16, for example)
// with row 3 current takes the second way; so does an item of another type once the entries carry
// keys.
int32_t CComboBoxControl::WriteBoundValue(CXError* error) {
  if (!m_pList) return CControl::WriteBoundValue(error);
  // The list follows the combo box's current row first, as reading the value does:
  // a row the combo box let go of is not stored.
  if (m_pList->GetValidCurrentRow() != m_nCurrentRow) m_pList->SelectRow(m_nCurrentRow, false, false);
  const int32_t type = Binding().GetItemValueType(GetDataContext(), GetSourceResolver(this));
  // A value that is not a text takes the combo box's value (its row number) unless
  // the items carry keys; without a current row there is no row to store.
  if ((!IsTextValueType(type) && !m_bKeyedItems) || m_pList->GetValidCurrentRow() < 0) {
    return CControl::WriteBoundValue(error);
  }
  // The current row of the list, as an element whose value is the row's stored value.
  struct StoringGuard {
    int32_t& flag;
    int32_t previous;
    // Restores the earlier flag when StoreElement throws too; a flag left set would make
    // GetProperty1 keep returning the stored value.
    ~StoringGuard() { flag = previous; }
  } guard{m_bStoringBinding, m_bStoringBinding};
  // While this is set, GetProperty1 answers with the row's stored value from GetProperty36.
  m_bStoringBinding = 1;
  CElementRef row(MakeListRow(m_pList, m_pList->GetValidCurrentRow()));
  return Binding().StoreElement(row.Get(), error) ? 1 : 0;
}

// ---- Properties ---------------------------------------------------------------------

void CComboBoxControl::SetProperty1(const CValue& value) {
  if (!m_pList) throw CXPropNomImplemente();
  if (m_bKeyedItems && (m_pList->GetOptions() & kListKeySections) && !m_pList->IsBound()) {
    // Unbound keyed lists are searched for the whole value; otherwise the list interprets the
    // value through its own property 1.
    m_pList->SelectRow(m_pList->Seek(value, kFindWhole, 0), false, false);
  } else {
    Forward(1, value);
  }
  // Read back from the list, since the row it settled on may differ from the one asked for.
  m_nCurrentRow = m_pList->GetValidCurrentRow();
}

void CComboBoxControl::GetProperty1(CValue& result) {
  if (!m_pList) throw CXPropNomImplemente();
  if (m_bStoringBinding) {
    GetProperty36(result);
    return;
  }
  // Brings the list to the combo box's row first, because the value is then read from the list.
  if (m_pList->GetValidCurrentRow() != m_nCurrentRow) m_pList->SelectRow(m_nCurrentRow, false, false);
  Read(1, result);
}

// Without a list, `result` keeps what the caller had in it; properties 15 and 26 give 0 instead,
// and 28 an empty text.
void CComboBoxControl::GetProperty14(CValue& result) {
  if (m_pList) Read(14, result);
}
void CComboBoxControl::GetProperty15(CValue& result) {
  if (m_pList) {
    Read(15, result);
  } else {
    (void)result.SetBoolean(0);
  }
}
void CComboBoxControl::GetProperty21(CValue& result) {
  if (m_pList) Read(21, result);
}

void CComboBoxControl::SetProperty26(const CValue& value) {
  if (m_pList) Forward(26, value);
}
void CComboBoxControl::GetProperty26(CValue& result) {
  if (m_pList) {
    Read(26, result);
  } else {
    (void)result.SetBoolean(0);
  }
}

void CComboBoxControl::SetProperty28(const CValue& value) {
  if (!m_pList) return;
  Forward(28, value);
  // The list may have moved its current row while taking the value, so it is copied back, as for
  // properties 63 and 67.
  m_nCurrentRow = m_pList->GetValidCurrentRow();
}
void CComboBoxControl::GetProperty28(CValue& result) {
  if (m_pList) {
    Read(28, result);
  } else {
    RequireRefOk(result.SetText(u""));
  }
}

// Returns the stored value of the current row, or an empty text without a current row.
void CComboBoxControl::GetProperty36(CValue& result) {
  if (!m_pList || m_nCurrentRow == -1) {
    RequireRefOk(result.SetText(u""));
    return;
  }
  m_pList->GetRowStoredValue(m_nCurrentRow, false, result);
}

void CComboBoxControl::SetProperty63(const CValue& value) {
  if (!m_pList) return;
  // Done before forwarding, so that keys in the new content count from the first lookup on.
  UpdateKeyedItems(value);
  Forward(63, value);
  m_nCurrentRow = m_pList->GetValidCurrentRow();
}
void CComboBoxControl::GetProperty63(CValue& result) {
  if (m_pList) Read(63, result);
}

void CComboBoxControl::SetProperty67(const CValue& value) {
  if (!m_pList) return;
  Forward(67, value);
  m_nCurrentRow = m_pList->GetValidCurrentRow();
}
void CComboBoxControl::GetProperty67(CValue& result) {
  if (m_pList) Read(67, result);
}

// ---- Saved state ----------------------------------------------------------------------

void CComboBoxControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::SaveState(stream, options);
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeCombo);
  // The combo box's own block is written at level type -1 only; LoadState makes the same test, so
  // both agree on whether a block follows.
  if (level.nLevelType != -1) return;
  CStateBlockWriter block(stream, kComboVersion);
  CSerialOptions listOptions = level;
  listOptions.nTypeCode = -1;
  // The order list, option, edit text is the one LoadState reads.
  if (m_pList) m_pList->SaveState(stream, listOptions);
  stream.WriteDword(m_nComboOption);
  stream.WriteTaggedUtf8(m_sEditText.c_str(), false);
  block.End();
}

// Reads the block into locals and a new list, and replaces the members at the end. If reading
// throws, the combo box keeps its previous list, option and edit text, and PartHolder releases the
// new list.
void CComboBoxControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  CControl::LoadState(stream, options);
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeCombo);
  if (level.nLevelType != -1) return;
  CSerialOptions listOptions = level;
  listOptions.nBits |= 1u << CSerialOptions::kLoadCheckType;
  listOptions.nTypeCode = -1;
  // The list part is read into a new list, taken only once the whole block has read.
  PartHolder fresh;
  if (!CreateControl(kTypeList, this, true, *fresh.GetAddress()) || !fresh) ThrowModuleError(errors::kErrOutOfMemory, 1);
  auto* list = dynamic_cast<CListControl*>(fresh.Get());
  if (!list) ThrowModuleError(errors::kErrSavedTypeMismatch, int64_t(kTypeList));
  // These defaults stay for the legacy form and for blocks older than kComboVersion, which are
  // read without option and text.
  int32_t option = 0;
  std::u16string editText;
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    (void)stream.ReadBoundedInt(kComboOldestVersion, kComboNewestVersion);
    list->LoadChecked(stream, listOptions, GetOwnLocale(), kTypeList);
    uint8_t skipped[12];
    // The legacy form has 12 bytes after the list; they are read past so the stream stands behind
    // them.
    stream.Read(skipped, sizeof(skipped));
  } else {
    CStateBlockReader block(stream, kComboOldestVersion, kComboNewestVersion);
    list->LoadChecked(stream, listOptions, GetOwnLocale(), kTypeList);
    if (block.Version() >= kComboVersion) {
      option = stream.ReadDwordValue();
      // Tagged UTF-8 (an empty text is the 13-byte tagged form it is written in),
      // else a text of code page 1252.
      if (!stream.ReadText(editText, kTextModeTagged, kCodePageUtf8) &&
          !stream.ReadText(editText, kTextModeCodePage, kCodePage1252)) {
        ThrowModuleError(errors::kErrStreamOverrun);
      }
    }
    block.End();
  }
  // Everything read: the combo box takes it.
  if (m_pList) {
    m_pList->SetOwner(nullptr);
    m_pList->Release();
  }
  // The reference held by `fresh` moves to m_pList; Detach keeps the holder from releasing it on
  // return.
  m_pList = list;
  (void)fresh.Detach();
  m_pList->SetOwner(this);
  m_nComboOption = option;
  m_sEditText = std::move(editText);
  // The old row number belonged to the replaced list.
  m_nCurrentRow = -1;
}

QZ_KIND_PROPERTY_TABLE(Combo, QZ_COMBO_PROPERTIES)

}  // namespace qz
