#pragma once
// What the language functions of lists, tables and loopers share: the casts and checks
// of their control arguments, the column values read from a call's further arguments,
// the sort keys, the warnings to the host runtime and the change records.
#include <array>
#include <cstdint>
#include <vector>

#include "controls/framework/element/ElementErrors.h"
#include "engine/tracking/PropertyRef.h"
#include "foundation/values/Value.h"
#include "functions/LanguageCall.h"

namespace qz {

class CElement;
class CElementFacade;
class CListControl;
class CTableControl;

// At most this many sort keys per call; further keys are ignored.
inline constexpr int32_t kMaxSortKeys = 16;

// The row list of a list-type element (CElement::AsRowList): the element itself for a
// list box, table, looper or tree-view table, the inner list of a combo box, null for
// any other element.
CListControl* GetListControl(CElement* element);
// A list whose rows come from a data file through its row source (source kind 1).
bool IsFileBound(CListControl& list);

// The whole control, one row, or two rows changed (the page records it when it tracks
// changes).
void RecordWholeChange(CElement* control);
void RecordRowChange(CElement* control, int64_t row);
void RecordRowsChange(CElement* control, int64_t first, int64_t second);

// One language call on a list-type control.
class CListCall {
 public:
  explicit CListCall(const CLanguageCall& call) : m_call(call) {}

  const CLanguageCall& Call() const { return m_call; }
  // The 0-based function-table row of the running function; -1 outside a call.
  int32_t FunctionRow() const;
  CXError* Error() const { return m_call.Error(); }
  bool HasError() const;

  template <typename... Inserts>
  void SetError(int32_t id, const Inserts&... inserts) const {
    m_call.SetError(id, inserts...);
  }
  // A warning to the host runtime; the code goes on.
  template <typename... Inserts>
  void Warn(int32_t id, const Inserts&... inserts) const {
    const std::array<CMessageInsert, sizeof...(Inserts)> list{CMessageInsert(inserts)...};
    WarnV(id, list);
  }
  void WarnV(int32_t id, MessageInserts inserts) const;

  // The error with the element's name and its type label.
  void RaiseTypedError(CElement* element, int32_t error) const;
  // The error with the reference's name and its type text.
  void RaiseReferenceError(CElement* reference, int32_t error) const;
  // The element as a table-like control (table, tree-view table, looper); otherwise
  // 310108 when the running function is the one at `position`, else 310010.
  CTableControl* GetTableControl(CElement* element, int32_t position) const;
  // GetTableControl at position 173, with a looper of kind 77 refused (310108).
  CTableControl* GetTableNotLooper(CElement* element) const;
  // A table, looper or tree-view table that is not bound (310168 when bound; 310108
  // for any other kind).
  CTableControl* GetMemoryTable(CElement* element) const;
  // The column's index; -1 after 310028 (name, control name) when absent.
  int32_t GetColumnIndex(CTableControl& table, const char16_t* name) const;
  // A sort key: "+" ascending, "-" descending, no prefix ascending; the column through
  // the page's elements, else among the table's columns. False after 310028.
  bool FindColumnWithDirection(CTableControl& table, const char16_t* designation, int32_t& index,
                               int32_t& direction) const;
  // One value per column from the arguments from `first` on (defaults for missing and
  // empty values; warning 310607 for extra values). False when an argument read failed.
  bool ReadColumnValues(CTableControl& table, int32_t first, std::vector<CValue>& values) const;
  // Cancels, reapplies or makes the sort of a memory table; answers true.
  bool SortTable(CTableControl& table, bool flag, int32_t direction) const;

  // The control behind a facade (its column's table for a column) when it is
  // list-type; otherwise `error` with the designation's name and null.
  CElement* ResolveListControl(CElementFacade* facade, int32_t error) const;
  CElement* ResolveListControl(CElement* element, int32_t error) const;
  // A 1-based row argument (-1: the current row) as a 0-based row of the control's
  // list, checked to exist (the check records its own error). False when it fails.
  bool ValidateRowArgument(CElement* control, int64_t row, int64_t& out) const;

 private:
  const CLanguageCall& m_call;
};

// Arguments as the entry stubs hand them over.
namespace list_args {
inline int32_t Int(void* const* arguments, int index) { return *static_cast<const int32_t*>(arguments[index]); }
inline const char16_t* Text(void* const* arguments, int index) {
  const char16_t* text = *static_cast<const char16_t* const*>(arguments[index]);
  return text ? text : u"";
}
inline CElement* Element(void* const* arguments, int index) { return *static_cast<CElement* const*>(arguments[index]); }
CElement* FacadeElement(void* const* arguments, int index);
inline const CValue& Value(void* const* arguments, int index) { return *static_cast<const CValue*>(arguments[index]); }
}  // namespace list_args

// Results handed back by the stubs of these functions.
void HandBackInteger(const CLanguageCall& call, int32_t value);
void HandBackBoolean(const CLanguageCall& call, bool value);
void HandBackInteger64(const CLanguageCall& call, int64_t value);

}  // namespace qz
