// A memory list filled from a data file read through the record context: the records
// in the order of the browse item, each becoming a row that shows the display item and
// keeps the stored item in its key section.
#include <string>

#include "controls/lists/ListRowSource.h"
#include "controls/lists/RowSourceHost.h"
#include "controls/lists/list/ListControl.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace qz {
namespace list_load_data_file {

std::u16string LdfTextOfValue(const CValue& value) {
  if (value.IsEmpty()) return {};
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone || text.IsEmpty()) return {};
  return std::u16string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

// A failed call may leave the context's error object cleared; the missing-context error is thrown
// then, so that the caller never gets an empty error.
[[noreturn]] void LdfThrowContextError(IHostRecordContext& context) {
  CXError failure(context.ErrorObject());
  if (failure.IsCleared()) ThrowModuleError(errors::kErrNoDataContext);
  throw _CXErrorModule31(failure);
}

// A text of the context's, freed by it.
struct LdfContextText {
  IHostRecordContext& context;
  char16_t* text;
  ~LdfContextText() {
    if (text) context.FreeText(text);
  }
};

}  // namespace list_load_data_file

// Source 0 stands for the list's own source name, any other number for a file the context looks
// up. An empty name throws in both cases, so the result is never empty.
std::u16string CListControl::DataFileOf(int32_t source) {
  using namespace list_load_data_file;
  IHostRecordContext* context = RecordContext();
  if (!context) ThrowModuleError(errors::kErrNoDataContext);
  if (source == 0) {
    if (m_sSourceName.empty()) ThrowModuleError(errors::kErrNoDataContext);
    return m_sSourceName;
  }
  const LdfContextText named{*context, context->DataSourceFile(source)};
  if (!named.text || !*named.text) ThrowModuleError(errors::kErrNoDataContext);
  // The returned string is built from the text before the holder's destructor frees it.
  return named.text;
}

int32_t CListControl::DataFileKind(const std::u16string& file) { return HostFileKind(RecordContext(), file.c_str()); }

// A null item name keeps the list's present one, while an empty string replaces it. The names are
// set before the first read and stay set when the load fails.
void CListControl::LoadDataFile(const std::u16string& file, const char16_t* display, const char16_t* browse,
                                const char16_t* stored) {
  using namespace list_load_data_file;
  IHostRecordContext* context = RecordContext();
  if (!context) ThrowModuleError(errors::kErrNoDataContext);
  if (file.empty()) ThrowModuleError(errors::kErrNoDataContext);
  SetSourceName(file.c_str());
  if (display) SetDisplayItem(display);
  if (browse) m_sBrowseItem = browse;
  if (stored) SetStoredItem(stored);
  if (m_sDisplayItem.empty()) {
    // The file's first item.
    IHostDataSource* whole = context->OpenDataSource(0, file.c_str());
    if (!whole) LdfThrowContextError(*context);
    const char16_t* first = whole->GetItemName(0);
    // The name is copied before the Release, as the pointer comes from the source.
    const std::u16string name = first ? first : u"";
    whole->Release();
    SetDisplayItem(name.c_str());
  }
  ClearRowsForFill();
  // This points into m_sSourceName, which must not change until the loop ends.
  const char16_t* name = m_sSourceName.c_str();
  // The first read and each later one are checked at the same place, the head of the loop.
  int32_t read = context->ReadFirst(name, m_sBrowseItem.c_str(), 0);
  for (;;) {
    if (read == 0) {
      UpdateDisplayedRange();
      LdfThrowContextError(*context);
    }
    // A read that succeeds may still have passed the last record, so this is asked before the
    // values are taken; an empty file ends here with no row added.
    int32_t out = 1;
    if (!context->IsOut(&out, name)) {
      UpdateDisplayedRange();
      LdfThrowContextError(*context);
    }
    if (out != 0) break;
    CValue value;
    ReadRecordValues(context, &value, 1, 0);
    // The text goes in as ReadRecordValues made it; no key section is appended here, unlike in
    // AddDataSourceRow.
    if (AddItemSortedText(LdfTextOfValue(value), kAddCountOnly) < 0) {
      UpdateDisplayedRange();
      ThrowModuleError(errors::kErrOutOfMemory, 1);
    }
    read = context->ReadNext(name, m_sBrowseItem.c_str(), 0);
  }
  // The combo box is told only once all records are in; a load that throws does not get here.
  if (!m_sStoredItem.empty()) {
    if (IListComboOwner* combo = GetOwnerComboBox()) combo->NoteKeyedItems();
  }
  UpdateDisplayedRange();
}

}  // namespace qz
