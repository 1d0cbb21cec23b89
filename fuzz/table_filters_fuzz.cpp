// The filter list of a table read from an exchange text as the browser sends it
// (UTF-8, possibly invalid). The table has a text, a number and a time column and a few
// rows. Whatever the text: every filter names a column of the table and holds an
// untyped value or one of a plain type (never binary, a file reference or an object);
// a text read whole gives an exchange text that reads back whole to the same text;
// the rows the table keeps all pass the filters, and the rows come back whole when
// the filters go.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/basic/edit/EditControl.h"
#include "controls/tables/filter/ColumnFilter.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/values/ValueHooks.h"
#include "foundation/values/ValueOperators.h"
#include "foundation/text/TextConversion.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Module.h"

namespace table_filters_fuzz {

using namespace qz;

void Check(bool ok) {
  if (!ok) std::abort();
}

// The stand-in runtime's conversions and comparisons, bound once.
void BindRuntime() {
  static const bool bound = [] {
    const std::string lib = platform::ModuleDirectoryOf(nullptr) + "/../lib";
    platform::ModuleHandle module = platform::LoadModule(lib + "/libqzhostrt.so");
    if (!module) std::abort();
    if (bInitVKConvFromVM(module, 2, 1) != 1 || bInitVKCalcFromVM(module, 2, 2) != 1) std::abort();
    // The stand-in records every call it gets; that record would grow with every input.
    if (auto recording = platform::GetModuleFunction<void (*)(int)>(module, "HostStub_SetRecording")) recording(0);
    return true;
  }();
  static_cast<void>(bound);
}

bool IsPlainType(uint8_t code) {
  return code == kTypeEmpty || (code >= kTypeBoolean && code <= kTypeDouble) || code == kTypeInt32Second ||
         (code >= kTypeWideText && code <= kTypeNarrowText) || code == kTypeFixedWide8 || code == kTypeFixedWide9 ||
         code == kTypeDateTime || code == kTypeBytes8 || code == kTypeWideChar || code == kTypeWideOwned ||
         code == kTypeFixedNarrow8 || code == kTypeFixedNarrow9 || code == kTypeWideText148 || code == kTypeWideText149;
}

}  // namespace table_filters_fuzz

extern "C" int QzFuzz_table_filters(const uint8_t* data, size_t size) {
  using namespace table_filters_fuzz;
  if (size > 0x4000) return 0;
  BindRuntime();
  auto* table = new CTableControl(nullptr);
  Check(table->AddColumn(u"NOM", kTypeEdit, -1, false) == 0);
  Check(table->AddColumn(u"AGE", kTypeEdit, -1, false) == 1);
  Check(table->AddColumn(u"HEURE", kTypeEdit, -1, false) == 2);
  if (auto* edit = dynamic_cast<CEditControl*>(table->GetTableColumn(2)->GetCellControl())) {
    static_cast<void>(edit->SetInputKind(kEditKindTime));
    edit->SetStorageFormat(u"HHMMSS");
  }
  const char16_t* rows[] = {u"Anne\t31\t1230", u"Bob\t17\t080000", u"\t\t", u"Zoé\t-4\t2359591"};
  for (const char16_t* row : rows) table->AddRowFromText(row, 0);
  const int64_t all = table->GetRowCount();

  const std::u16string text = WideFromUtf8Text(std::string_view(reinterpret_cast<const char*>(data), size));
  bool whole = false;
  Check(fuzz::Loads([&] { whole = table->SetFiltersFromText(text); }));
  Check(whole == (text.size() < 2 || table->TestFilterText(text)));
  CColumnFilterList& list = table->GetFilterList();
  for (size_t i = 0; i < list.Size(); ++i) {
    const CColumnFilter& filter = list.At(i);
    Check(table->IsValidColumnIndex(filter.nColumn) && filter.nLastColumn == filter.nColumn);
    Check(IsPlainType(filter.oValue.GetTypeCode()));
  }
  if (whole && !list.IsEmpty()) {
    std::u16string first, second;
    list.ToExchangeText(first, *table);
    CColumnFilterList back;
    Check(back.FromExchangeText(first, *table) == 1);
    back.ToExchangeText(second, *table);
    Check(first == second);
    const CCompiledFilters compiled(*table, list);
    for (int64_t row = 0; row < table->GetRowCount(); ++row) {
      Check(list.RowPassesByRow(row, table->GetColumnCount(), *table, compiled) == 1);
    }
  }
  Check(table->SetFiltersFromText(u""));
  Check(table->GetRowCount() == all);
  table->Release();
  return 0;
}
