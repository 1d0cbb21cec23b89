// The language functions that fill a list box, a table, a looper, a tree-view table or
// a combo box's list from a data source of the host (functions 75, 76 and 79), and a
// list box or a combo box's list from a data file by its items (81).
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/framework/element/Element.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/lists/ListRowSource.h"
#include "controls/lists/list/ListControl.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"
#include "functions/ListCallSupport.h"
#include "functions/FillFunctions.h"

namespace qz {
namespace fill_functions {

constexpr int32_t kAnyRow = -1;
constexpr uint32_t kResultBoolean = 0x01;
// Data files of these kinds keep no stored item: a fill that names none clears the
// list's.
constexpr int32_t kFileKindsWithoutStoredItem[] = {55, 57};
// Fill counts and modes of the three functions.
constexpr int32_t kCountOfFunction76 = 8000;
// Function 79's mode: items by name (bit 0 is not read by the fill).
constexpr int32_t kModeOfFunction79 = 3;
static_assert(kModeOfFunction79 & CListControl::kFillItemsByName);

// Where the rows come from: a handle, or a name when the call gives one.
struct CSource {
  int32_t nHandle = 0;
  const char16_t* pName = nullptr;
};

void Answer(const CLanguageCall& call, uint32_t resultWord, bool value) {
  if (resultWord == kResultBoolean) HandBackBoolean(call, value);
}

// A list that has a source of its own is refused (310043); otherwise its rows are
// replaced by the source's records (at most `count`, 1 when negative, 0 all) and the
// whole control is recorded as changed. A failed fill leaves its error in the
// component's error object. True when filled.
bool FillListFromData(const CListCall& list, CElement* element, CListControl& rows, const CSource& source,
                      int32_t count, int32_t mode) {
  if (rows.GetSourceKind() != kSourceInMemory) {
    list.RaiseTypedError(element, errors::kErrFileBoundListOperation);
    return false;
  }
  try {
    rows.FillFromData(source.nHandle, source.pName, count < 0 ? 1 : count, mode);
  } catch (const CXError& failure) {
    if (CXError* error = list.Error()) error->CopyFrom(failure);
    RecordWholeChange(element);
    return false;
  }
  RecordWholeChange(element);
  return true;
}

// The fields of a space-separated text, one after the other.
template <typename Visit>
void ForEachField(std::u16string_view text, Visit visit) {
  int32_t n = 0;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == u' ') ++at;
    if (at >= text.size()) break;
    size_t end = at;
    while (end < text.size() && text[end] != u' ') ++end;
    visit(n++, text.substr(at, end - at));
    at = end;
  }
}

// The n-th caption field to the n-th column; the n-th width (a decimal integer) to its
// width. Fields beyond the columns, and widths that are no integer, are passed over.
void TakeCaptionsAndWidths(CTableControl& table, const char16_t* captions, const char16_t* widths) {
  if (captions) {
    ForEachField(captions, [&](int32_t n, std::u16string_view field) {
      if (CTableColumn* column = table.GetTableColumn(n)) {
        CValue caption;
        RequireRefOk(caption.SetText(std::u16string(field).c_str()));
        column->SetProperty3(caption);
      }
    });
  }
  if (widths) {
    ForEachField(widths, [&](int32_t n, std::u16string_view field) {
      CTableColumn* column = table.GetTableColumn(n);
      if (!column || field.size() > 9) return;
      int32_t width = 0;
      for (char16_t c : field) {
        if (c < u'0' || c > u'9') return;
        width = width * 10 + (c - u'0');
      }
      column->SetProperty6(CValue::CValueFromInt(width));
    });
  }
}

// Function 79 with the control second: tables and tree-view tables take the captions
// and widths first; list boxes and loopers fill directly, a combo box its list; other
// kinds are 310005.
bool FillByKind(const CListCall& list, const CSource& source, CElement* element, int32_t count,
                const char16_t* captions, const char16_t* widths) {
  const int32_t type = element ? element->GetTypeCode() : 0;
  CListControl* rows = GetListControl(element);
  if (!rows) {
    list.SetError(errors::kErrNotAListControl, NameOf(element));
    return false;
  }
  if (IsTableKind(type)) {
    TakeCaptionsAndWidths(*element->AsTable(), captions, widths);
  }
  return FillListFromData(list, element, *rows, source, count, kModeOfFunction79);
}

// Function 79 with a leading count: a table-like control, its captions and widths, the
// fill, then what the table does after a fill.
bool FillTableWithCount(const CListCall& list, int32_t count, const CSource& source, CElement* element,
                        const char16_t* captions, const char16_t* widths) {
  CTableControl* table = list.GetTableControl(element, kAnyRow);
  if (!table) return false;
  TakeCaptionsAndWidths(*table, captions, widths);
  if (!FillListFromData(list, table, *table, source, count, kModeOfFunction79)) return false;
  table->AfterFill(count, source.nHandle, list.Error());
  return true;
}

const char16_t* OptionalText(void* const* arguments, int index) {
  return *static_cast<const char16_t* const*>(arguments[index]);
}

}  // namespace fill_functions

// Function 75 (list, source): a list box or any table-like control, every record.
int32_t ListFillFromData75(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  using namespace fill_functions;
  CListCall list(call);
  CElement* element = list_args::Element(arguments, 0);
  const bool fits = element && (element->GetTypeCode() == kTypeList || element->AsTable());
  if (!fits) {
    list.RaiseTypedError(element, errors::kErrTableNotAccessible);
    Answer(call, resultWord, false);
    return 0;
  }
  const CSource source{list_args::Int(arguments, 1), nullptr};
  Answer(call, resultWord, FillListFromData(list, element, *GetListControl(element), source, 0, 0));
  return 0;
}

// Function 76 (source, table): at most 8000 records, then the table's value from the
// source's first filled field. The fill replaces the rows, so the value is set once they
// are there: it selects its row in the filled table.
int32_t TableFillFromData76(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  using namespace fill_functions;
  CListCall list(call);
  CTableControl* table = list.GetTableControl(list_args::Element(arguments, 1), kAnyRow);
  if (!table) {
    Answer(call, resultWord, false);
    return 0;
  }
  const CSource source{list_args::Int(arguments, 0), nullptr};
  bool done = FillListFromData(list, table, *table, source, kCountOfFunction76, 0);
  if (done) {
    try {
      CValue value;
      if (CTableControl::FillValueFromItem(*table, source.nHandle, value)) table->SetValueByRow(value);
    } catch (const CXError& failure) {
      if (CXError* error = list.Error()) error->CopyFrom(failure);
      done = false;
    }
  }
  Answer(call, resultWord, done);
  return 0;
}

// Function 79, its six forms.
int32_t ListFillFromData79a(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  using namespace fill_functions;
  CListCall list(call);
  const CSource source{list_args::Int(arguments, 0), nullptr};
  Answer(call, resultWord, FillByKind(list, source, list_args::Element(arguments, 1), 0, nullptr, nullptr));
  return 0;
}
int32_t ListFillFromData79b(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  using namespace fill_functions;
  CListCall list(call);
  const CSource source{list_args::Int(arguments, 0), nullptr};
  Answer(call, resultWord,
         FillByKind(list, source, list_args::Element(arguments, 1), list_args::Int(arguments, 2), nullptr, nullptr));
  return 0;
}
int32_t ListFillFromData79c(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  using namespace fill_functions;
  CListCall list(call);
  const CSource source{list_args::Int(arguments, 0), nullptr};
  Answer(call, resultWord,
         FillByKind(list, source, list_args::Element(arguments, 1), 0, OptionalText(arguments, 2),
                    OptionalText(arguments, 3)));
  return 0;
}
int32_t ListFillFromData79d(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  using namespace fill_functions;
  CListCall list(call);
  // The source by its name.
  const CSource source{0, list_args::Text(arguments, 0)};
  Answer(call, resultWord,
         FillByKind(list, source, list_args::Element(arguments, 1), list_args::Int(arguments, 2),
                    OptionalText(arguments, 3), OptionalText(arguments, 4)));
  return 0;
}
int32_t ListFillFromData79e(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  using namespace fill_functions;
  CListCall list(call);
  const CSource source{list_args::Int(arguments, 1), nullptr};
  Answer(call, resultWord,
         FillTableWithCount(list, list_args::Int(arguments, 0), source, list_args::Element(arguments, 2), nullptr,
                            nullptr));
  return 0;
}
int32_t ListFillFromData79f(const CLanguageCall& call, void* const* arguments, uint32_t resultWord) {
  using namespace fill_functions;
  CListCall list(call);
  const CSource source{list_args::Int(arguments, 1), nullptr};
  Answer(call, resultWord,
         FillTableWithCount(list, list_args::Int(arguments, 0), source, list_args::Element(arguments, 2),
                            OptionalText(arguments, 3), OptionalText(arguments, 4)));
  return 0;
}

// Function 81: the data source's number selects the data file (0: the list's own). A
// list whose rows come from a source of its own is refused (310043); of the other
// list-type kinds only the item lists (a list box, a combo box's list) are filled. The control counts as
// wholly changed afterwards, also when the fill failed (its error is the call's).
int32_t ListFillFromFile81(const CLanguageCall& call, void* const* arguments, uint32_t declared) {
  using namespace fill_functions;
  CListCall list(call);
  CElement* control = list.ResolveListControl(list_args::FacadeElement(arguments, 0), errors::kErrNotAListControl);
  if (!control) return 0;
  CListControl* rows = GetListControl(control);
  if (rows->GetSourceKind() != kSourceInMemory) {
    list.RaiseTypedError(control, errors::kErrFileBoundListOperation);
    return 0;
  }
  if (!HasKindFlag(control->GetTypeCode(), kKindItemList)) return 0;
  const int32_t number = declared > 1 ? list_args::Int(arguments, 1) : 0;
  const char16_t* display = declared > 2 ? OptionalText(arguments, 2) : nullptr;
  const char16_t* browse = declared > 3 ? OptionalText(arguments, 3) : nullptr;
  const char16_t* stored = declared > 4 ? OptionalText(arguments, 4) : nullptr;
  try {
    const std::u16string file = rows->DataFileOf(number);
    if (!stored) {
      const int32_t kind = rows->DataFileKind(file);
      for (const int32_t keyless : kFileKindsWithoutStoredItem) {
        if (kind == keyless) stored = u"";
      }
    }
    rows->LoadDataFile(file, display, browse, stored);
  } catch (const CXError& failure) {
    if (CXError* error = list.Error()) error->CopyFrom(failure);
  }
  RecordWholeChange(control);
  return 0;
}

}  // namespace qz
