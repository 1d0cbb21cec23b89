// The table fed from arbitrary bytes. The first byte picks what they are:
//  - bit 0 clear: rows posted by the browser to a browser-side table of three columns
//    (edit, check box, combo box) and two rows. The rest is a list of posted rows, each
//    one byte row, one byte count, one byte flag, then count texts each ended by a
//    zero byte (UTF-8, possibly invalid). Every row the table takes leaves each row with
//    one cell per column, the modified marks on existing cells, and the combo column
//    with a value of its list or an empty one;
//  - bit 0 set: a column's saved state (bit 1 clear) or the compiled description's
//    column (bit 1 set); a column that loads is saved again, and that form, once
//    loaded and saved, must load and save to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/element/SerialOptions.h"
#include "controls/lists/combo/ComboBoxControl.h"
#include "controls/tables/table/TableControl.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "fuzz/FuzzSupport.h"

namespace table_rows_fuzz {

using namespace qz;

void Check(bool ok) {
  if (!ok) std::abort();
}

void FuzzPostedRows(const uint8_t* data, size_t size) {
  auto* table = new CTableControl(nullptr);
  Check(table->AddColumn(u"SAISIE", kTypeEdit, -1, false) == 0);
  Check(table->AddColumn(u"COCHE", kTypeCheckBox, -1, false) == 1);
  Check(table->AddColumn(u"CHOIX", kTypeCombo, -1, false) == 2);
  table->SetBrowserMode(1);
  if (data[0] & 2) table->SetTableOptions(table->GetTableOptions() & ~kTableInputRow);
  auto* combo = dynamic_cast<CComboBoxControl*>(table->GetTableColumn(2)->GetCellControl());
  Check(combo && combo->GetList());
  Check(combo->GetList()->AppendItem(u"oui", 0) == 0);
  Check(combo->GetList()->AppendItem(u"non", 0) == 1);
  Check(table->AddRowFromText(u"a\t1\t", 0) == 0);
  Check(table->AddRowFromText(u"b\t0\t", 0) == 1);

  size_t at = 1;
  while (at + 3 <= size) {
    const int64_t row = static_cast<int8_t>(data[at]);
    const int32_t count = static_cast<int8_t>(data[at + 1]);
    const int32_t flag = data[at + 2];
    at += 3;
    std::vector<std::string> texts;
    while (at < size && texts.size() < 8) {
      size_t end = at;
      while (end < size && data[end] != 0) ++end;
      texts.emplace_back(reinterpret_cast<const char*>(data + at), end - at);
      at = end + 1;
      if (end < size && end + 1 < size && data[end + 1] == 0xFF) {
        ++at;
        break;
      }
    }
    CXError error;
    static_cast<void>(table->ApplyPostedRow(row, count, flag, (flag & 0x80) ? nullptr : &texts, &error));
    for (int64_t r = 0; r < table->GetRowCount(); ++r) {
      CTableCells* cells = table->GetRowCells(r);
      Check(cells && cells->size() == 3);
      const CValue& choice = (*cells)[2].oValue;
      int64_t chosen = 0;
      if (!choice.IsEmpty() && !CValue::IsTextType(choice.GetTypeCode())) {
        Check(choice.GetInt64Widened(chosen) == 0 && chosen >= 1 && chosen <= 2);
      }
    }
  }
  table->ClearModifiedMarks();
  Check(table->GetModifiedCellCount() == 0);
  table->Release();
}

std::vector<uint8_t> SaveColumn(CTableColumn& column) {
  CSerialStream stream;
  column.SaveState(stream, CSerialOptions{});
  return {stream.GetData(), stream.GetData() + stream.GetLength()};
}

bool LoadColumn(CTableColumn& column, const uint8_t* data, size_t size, bool legacy) {
  CSerialStream stream;
  stream.Write(data, static_cast<uint32_t>(size));
  stream.Rewind();
  CSerialOptions options;
  if (legacy) options.nBits |= 1u << CSerialOptions::kLoadLegacy;
  try {
    column.LoadState(stream, options);
  } catch (const CXError&) {
    return false;
  }
  return true;
}

// A column released however its test ends (a load may throw std::bad_alloc).
struct CColumnRelease {
  void operator()(CTableColumn* column) const { column->Release(); }
};
using ColumnPtr = std::unique_ptr<CTableColumn, CColumnRelease>;

void FuzzColumnState(const uint8_t* data, size_t size) {
  const ColumnPtr column(new CTableColumn(nullptr, u"COL", kTypeEdit));
  if (LoadColumn(*column, data + 1, size - 1, (data[0] & 2) != 0)) {
    // A list's style record gives its rows a background when it loads (cell controls
    // of the list family): the form saved after one load is the stable one.
    std::vector<uint8_t> saved = SaveColumn(*column);
    const ColumnPtr again(new CTableColumn(nullptr, u"COL", kTypeStatic));
    Check(LoadColumn(*again, saved.data(), saved.size(), false));
    saved = SaveColumn(*again);
    const ColumnPtr third(new CTableColumn(nullptr, u"COL", kTypeStatic));
    Check(LoadColumn(*third, saved.data(), saved.size(), false));
    Check(SaveColumn(*third) == saved);
  }
}

}  // namespace table_rows_fuzz

extern "C" int QzFuzz_table_rows(const uint8_t* data, size_t size) {
  using namespace table_rows_fuzz;
  if (size < 1) return 0;
  try {
    if (data[0] & 1) {
      FuzzColumnState(data, size);
    } else {
      FuzzPostedRows(data, size);
    }
  } catch (const std::bad_alloc&) {
  }
  return 0;
}
