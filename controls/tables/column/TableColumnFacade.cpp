/*
 * Forwards calls made on a column's facade to the column itself, turning flags into 0 or 1,
 * strings into raw character pointers and related elements into their own facades. Each facade
 * holds references to its column and keeps no other state in the classes shown, so a getter reads
 * what the column holds at that moment. Work on the column runs inside GuardedEntry, since the
 * methods are noexcept and an exception leaving one would end the program. The cell-kind and
 * attribute facades add operations about a target on top of the shared column ones.
 */
#include "controls/tables/column/TableColumnFacade.h"

#include "controls/basic/edit/EditControl.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/tables/column/AttributeColumn.h"
#include "controls/tables/column/CellTableColumn.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

// The tag that opens an element's saved block; a buffer without it holds the older
// layout.
constexpr int32_t kColumnElementBlockTag = 20100;

}  // namespace

// Builds the facade around this column and hands it to ReplaceFacade before returning the same
// pointer. The facade refers back to the column by reference, so it must not be used once the
// column is gone.
CElementFacade* CTableColumn::CreateFacade() {
  auto* facade = new CTableColumnFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CTableColumnFacade::CTableColumnFacade(CTableColumn& column) : CControlFacade(column), m_column(column) {}

int32_t CTableColumnFacade::GetWidth() noexcept {
  return GuardedEntry([&] { return m_column.GetWidth(); });
}
void CTableColumnFacade::SetWidth(int32_t width) noexcept {
  GuardedEntry([&] { m_column.SetWidthQuietly(width); });
}

const char16_t* CTableColumnFacade::GetCaptionText() noexcept {
  return GuardedEntry([&]() -> const char16_t* {
    const char16_t* text = nullptr;
    // A failed read and a null text both end in a static empty literal, so callers of this path
    // can read the result without a null check.
    if (m_column.CaptionValue().GetText(&text, nullptr) != 0 || !text) return u"";
    return text;
  });
}

CElementFacade* CTableColumnFacade::GetCellColumnFacade() noexcept {
  return GuardedEntry([&]() -> CElementFacade* {
    // Cell-kind columns hand out their own facade; a plain column is none.
    CCellTableColumn* cell = m_column.AsCellTableColumn();
    return cell ? cell->GetFacade() : nullptr;
  });
}

int32_t CTableColumnFacade::GetCellKind() noexcept {
  return GuardedEntry([&] { return m_column.GetCellKind(); });
}

void CTableColumnFacade::SaveToBuffer(CByteBuffer* buffer) noexcept {
  if (buffer) GuardedEntry([&] { m_column.SaveToBuffer(*buffer); });
}

void CTableColumnFacade::LoadFromBuffer(const CByteBuffer* buffer, CXError* error) noexcept {
  // With no buffer the call ends here, leaving both the column and the error object untouched.
  if (!buffer) return;
  (void)GuardedEntry<int32_t>(0, error, [&] {
    CSerialOptions options;
    const uint8_t* bytes = buffer->GetData();
    // The size test comes first so that a buffer under four bytes is never indexed. The tag is put
    // together low byte first, whatever the machine's byte order: 20100 is 0x4E84, so a current
    // block starts with the bytes 84 4E 00 00. Each byte is widened to unsigned before shifting,
    // because shifting a promoted int by 24 could run into the sign bit.
    const bool current =
        buffer->GetSize() >= 4 && int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                          uint32_t(bytes[3]) << 24) == kColumnElementBlockTag;
    // An empty or three-byte buffer also counts as not current and takes the legacy path.
    if (!current) options.nBits |= 1u << CSerialOptions::kLoadLegacy;
    m_column.LoadFromBufferWithOptions(*buffer, options);
    return 1;
  });
}

CElementFacade* CTableColumnFacade::GetCellControlFacade() noexcept {
  return GuardedEntry([&]() -> CElementFacade* {
    CElement* control = m_column.GetCellControl();
    return control ? control->GetFacade() : nullptr;
  });
}

void CTableColumnFacade::SetCellKind(int32_t kind, CXError* error) noexcept {
  (void)GuardedEntry<int32_t>(0, error, [&] {
    m_column.SetCellKind(kind);
    return 1;
  });
}

void CTableColumnFacade::SetOption3(int32_t on) noexcept {
  // Any nonzero value turns the flag on, so 2 or -1 acts like 1; the getter gives back only 0 or
  // 1.
  GuardedEntry([&] { m_column.SetColumnFlag(kColumnKeptOption, on != 0); });
}
int32_t CTableColumnFacade::GetOption3() noexcept {
  return GuardedEntry([&] { return (m_column.GetColumnFlags() & kColumnKeptOption) ? 1 : 0; });
}
void CTableColumnFacade::SetLinkKind(int32_t kind) noexcept {
  GuardedEntry([&] { m_column.SetLinkKind(kind); });
}
int32_t CTableColumnFacade::GetLinkKind() noexcept {
  return GuardedEntry([&] { return m_column.GetLinkKind(); });
}
void CTableColumnFacade::SetLinkTarget(const char16_t* name) noexcept {
  GuardedEntry([&] { m_column.SetLinkTarget(name); });
}
const char16_t* CTableColumnFacade::GetLinkTarget() noexcept {
  // Hands out a pointer into the string's own storage, which the caller must neither free nor keep
  // across a change of the link target.
  return GuardedEntry([&] { return m_column.GetLinkTarget().c_str(); });
}
const char16_t* CTableColumnFacade::GetBoundItem() noexcept {
  return GuardedEntry([&] { return m_column.GetBoundItem().c_str(); });
}
int32_t CTableColumnFacade::GetSearchableOption() noexcept {
  // Reads the stored flag alone, whereas IsSearchable asks the column for its own answer; the two
  // calls are not interchangeable.
  return GuardedEntry([&] { return (m_column.GetColumnFlags() & kColumnSearchable) ? 1 : 0; });
}
void CTableColumnFacade::SetSearchableOption(int32_t on) noexcept {
  GuardedEntry([&] { m_column.SetColumnFlag(kColumnSearchable, on != 0); });
}
int32_t CTableColumnFacade::IsSortable() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_column.IsSortable() ? 1 : 0; });
}
int32_t CTableColumnFacade::IsSearchable() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_column.IsSearchable() ? 1 : 0; });
}
void CTableColumnFacade::SetLinkOptionBits(uint32_t bits) noexcept {
  // Adds to the options already set instead of replacing them: with options 5, passing 2 stores 7.
  GuardedEntry([&] { m_column.SetLinkOptions(m_column.GetLinkOptions() | bits); });
}
void CTableColumnFacade::ClearLinkOptionBits(uint32_t bits) noexcept {
  // The reverse step, which leaves the other bits alone: 7 with 2 cleared becomes 5. Bits that are
  // already off stay off.
  GuardedEntry([&] { m_column.SetLinkOptions(m_column.GetLinkOptions() & ~bits); });
}
int32_t CTableColumnFacade::TestLinkOptionBits(uint32_t bits) noexcept {
  // One shared bit is enough for 1: options 4 tested with 6 gives 1, although bit 2 is off. To
  // learn whether several bits are all set, test them one at a time.
  return GuardedEntry([&]() -> int32_t { return (m_column.GetLinkOptions() & bits) != 0 ? 1 : 0; });
}

int32_t CTableColumnFacade::GetEditInputKind() noexcept {
  return GuardedEntry([&]() -> int32_t {
    // dynamic_cast passes null through, so a column without a cell control and one whose control
    // is not an edit both give -1.
    auto* edit = dynamic_cast<CEditControl*>(m_column.GetCellControl());
    return edit ? edit->GetEffectiveInputKind() : -1;
  });
}

void CTableColumnFacade::GetEditMaskValue(CValue& out) noexcept {
  GuardedEntry([&] {
    auto* edit = dynamic_cast<CEditControl*>(m_column.GetCellControl());
    if (edit) {
      out.Assign(edit->GetMaskValue());
    } else {
      // Emptied so that a value left in out from an earlier call is not taken for this column's
      // mask.
      out.Clear();
    }
  });
}

int32_t CTableColumnFacade::GetEffectiveState() noexcept {
  return GuardedEntry<int32_t>(0, [&] { return m_column.GetEffectiveState(); });
}

void CTableColumnFacade::SetMovable(int32_t on) noexcept {
  GuardedEntry([&] { m_column.SetColumnFlag(kColumnMovable, on != 0); });
}
int32_t CTableColumnFacade::IsMovable() noexcept {
  return GuardedEntry([&] { return (m_column.GetColumnFlags() & kColumnMovable) ? 1 : 0; });
}

void CTableColumnFacade::CopySavedValues(CValue& out) noexcept {
  // Assigns into the caller's value, while GetSavedValuesAddress returns the column's own object,
  // where a change made through the pointer reaches the column directly.
  GuardedEntry([&] { out.Assign(m_column.SavedValues()); });
}
CValue* CTableColumnFacade::GetSavedValuesAddress() noexcept {
  return GuardedEntry([&] { return &m_column.SavedValues(); });
}

int32_t CTableColumnFacade::IsLastVisibleColumn() noexcept {
  return GuardedEntry<int32_t>(0, [&] {
    CTableControl* table = m_column.GetTable();
    // The && binds tighter than the ?:, so a column without a table gives 0 and the table is not
    // called.
    return table && table->IsLastVisibleColumn(&m_column) ? 1 : 0;
  });
}

void CTableColumnFacade::SetResizable(int32_t on) noexcept {
  GuardedEntry([&] { m_column.SetColumnFlag(kColumnResizable, on != 0); });
}

// ---- Cell-kind and attribute columns -------------------------------------------------

CCellTableColumnFacade::CCellTableColumnFacade(CCellTableColumn& column)
    : CTableColumnFacade(column), m_cellColumn(column) {}

CElementFacade* CCellTableColumnFacade::GetTargetFacade() noexcept {
  return GuardedEntry([&]() -> CElementFacade* {
    CElement* target = m_cellColumn.GetTarget();
    return target ? target->GetFacade() : nullptr;
  });
}

void CCellTableColumnFacade::SetTargetName(const char16_t* name) noexcept {
  GuardedEntry([&] { m_cellColumn.SetTargetName(name); });
}

const char16_t* CCellTableColumnFacade::GetTargetName() noexcept {
  return GuardedEntry([&] { return m_cellColumn.GetTargetName().c_str(); });
}

// Gives attribute columns the derived facade, so that the property and target operations are there
// beside the shared column ones.
CElementFacade* CAttributeColumn::CreateFacade() {
  auto* facade = new CAttributeColumnFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

CAttributeColumnFacade::CAttributeColumnFacade(CAttributeColumn& column)
    : CTableColumnFacade(column), m_attributeColumn(column) {}

int32_t CAttributeColumnFacade::GetPropertyNumber() noexcept {
  return GuardedEntry([&] { return m_attributeColumn.GetProperty(); });
}

// Sits at position 152 here but at 153 in the cell-kind facade, and GetTargetFacade is likewise at
// 153 here against 151 there. A caller must know which class it holds before using the positions
// after the shared ones.
const char16_t* CAttributeColumnFacade::GetTargetName() noexcept {
  return GuardedEntry([&] { return m_attributeColumn.GetTargetName().c_str(); });
}

CElementFacade* CAttributeColumnFacade::GetTargetFacade() noexcept {
  return GuardedEntry([&]() -> CElementFacade* {
    CElement* target = m_attributeColumn.GetTarget();
    return target ? target->GetFacade() : nullptr;
  });
}

}  // namespace qz
