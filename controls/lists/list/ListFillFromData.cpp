// A memory list filled from a data source that the language hands over: the source's
// records, read once in its order, each becoming a row.
#include <memory>
#include <string>
#include <vector>

#include "controls/lists/RowSourceHost.h"
#include "controls/lists/list/ListControl.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/EscFormatting.h"

namespace qz {
namespace list_fill_from_data {

// Hands the source back through its own Release, so a SourceHolder lets it go on each way out of
// FillFromData, throws included.
struct SourceRelease {
  void operator()(IHostDataSource* source) const { source->Release(); }
};
using SourceHolder = std::unique_ptr<IHostDataSource, SourceRelease>;

// A negative item, a failed read, an empty value and a failed conversion all give an empty text,
// so the record still becomes a row.
std::u16string ItemText(IHostDataSource& source, int32_t item) {
  CValue value;
  if (item < 0 || !source.ReadItem(item, value) || value.IsEmpty()) return {};
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || text.IsEmpty()) return {};
  return std::u16string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

[[noreturn]] void ThrowContextError(IHostRecordContext& context) {
  CXError failure(context.ErrorObject());
  throw _CXErrorModule31(failure);
}

}  // namespace list_fill_from_data

// A count of 0 or less reads to the source's end; a count of 3 stops after three rows, or sooner
// when the source runs out.
void CListControl::FillFromData(int32_t source, const char16_t* name, int64_t count, int32_t mode) {
  using namespace list_fill_from_data;
  IHostRecordContext* context = RecordContext();
  if (!context) ThrowModuleError(errors::kErrNoDataContext);
  SourceHolder data(context->OpenDataSource(source, name));
  if (!data) ThrowContextError(*context);
  // The source is opened and its items are mapped before the rows are cleared: a source that
  // cannot be opened leaves the list as it was.
  const std::vector<int32_t> items = MapDataSourceItems(*data, mode);
  ClearRowsForFill();
  for (int64_t added = 0; count <= 0 || added < count; ++added) {
    const int32_t step = data->Next();
    if (step == 0) break;
    if (step < 0) {
      // The rows added before the failure stay in the list, so the displayed range must take them
      // in before the throw.
      UpdateDisplayedRange();
      ThrowContextError(*context);
    }
    if (AddDataSourceRow(*data, items) < 0) {
      UpdateDisplayedRange();
      ThrowModuleError(errors::kErrOutOfMemory, 1);
    }
  }
  UpdateDisplayedRange();
}

// Returns the first item whose name matches, or -1. Only a to z are folded: "Name" matches "NAME"
// ('a' is 97, less 32 gives 65), while accented letters must be identical.
int32_t CListControl::FindDataSourceItem(IHostDataSource& source, std::u16string_view name) {
  if (name.empty()) return -1;
  const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
  const int32_t count = source.GetItemCount();
  for (int32_t item = 0; item < count; ++item) {
    const char16_t* itemName = source.GetItemName(item);
    if (!itemName) continue;
    const std::u16string_view candidate(itemName);
    if (candidate.size() != name.size()) continue;
    size_t i = 0;
    while (i < name.size() && fold(candidate[i]) == fold(name[i])) ++i;
    if (i == name.size()) return item;
  }
  return -1;
}

std::vector<int32_t> CListControl::MapDataSourceItems(IHostDataSource& source, int32_t /*mode*/) {
  using namespace list_fill_from_data;
  // The display item, then the stored item (-1 when the list names none).
  int32_t display = FindDataSourceItem(source, m_sDisplayItem);
  // An unknown display item falls back to the source's first item, an unknown stored item to none.
  // With the items ID and NAME, display "name" and stored "id" give {1, 0}.
  if (display < 0 && source.GetItemCount() > 0) display = 0;
  return {display, m_sStoredItem.empty() ? -1 : FindDataSourceItem(source, m_sStoredItem)};
}

int64_t CListControl::AddDataSourceRow(IHostDataSource& source, const std::vector<int32_t>& items) {
  using namespace list_fill_from_data;
  std::u16string text = ItemText(source, items.empty() ? -1 : items[0]);
  if (items.size() > 1 && items[1] >= 0) {
    const std::u16string stored = ItemText(source, items[1]);
    CRefString section;
    // The stored text travels inside the row's text, as an encoded section after the display text.
    // A negative result of the add goes back to FillFromData, which throws.
    EncodeEscKeySection(stored.c_str(), static_cast<int32_t>(stored.size()), section);
    if (!section.IsEmpty()) text.append(section.GetText(), static_cast<size_t>(section.GetLength()));
  }
  return AddItemSortedText(text, kAddCountOnly);
}

}  // namespace qz
