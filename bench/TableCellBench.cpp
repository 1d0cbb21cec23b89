// A table's window of 50 rows by 20 columns shown cell by cell, as the list part of an
// answer shows it: for every shown cell the answer writer asks the column for the cell's
// colours, for a value the column keeps, then for the cell's value through its column
// (the edit's mask "999 999,99"); with and without per-cell data, against formatting the
// same values with the masks alone. Times per cell.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BoundRuntime.h"
#include "bench/PairTiming.h"
#include "controls/basic/edit/EditControl.h"
#include "controls/basic/masks/InputMask.h"
#include "controls/tables/table/TableControl.h"
#include "engine/host/HostInterfaces.h"
#include "engine/kinds/TableKind.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"

namespace table_cell_bench {
namespace {

constexpr int kRows = 50;
constexpr int kColumns = 20;

using qzbench::BindRuntime;

// The table (with cell data in every cell when asked) and the cells' texts.
struct Window {
  qz::CTableControl* table = nullptr;
  std::vector<qz::CTableColumnAjax*> columns;  // the answer writer's view of each column
  std::vector<std::u16string> texts;           // row-major
  ~Window() {
    if (table) table->Release();
  }
};

std::unique_ptr<Window> MakeWindow(bool cellData) {
  auto window = std::make_unique<Window>();
  window->table = new qz::CTableKind(nullptr);
  qz::CValue mask;
  qz::RequireRefOk(mask.SetText(u"999 999,99"));
  for (int c = 0; c < kColumns; ++c) {
    window->table->AddColumn(u"C", qz::kTypeEdit, -1, false);
    auto* edit = dynamic_cast<qz::CEditControl*>(window->table->GetTableColumn(c)->GetCellControl());
    if (edit) edit->CreateMask(mask, false);
    window->columns.push_back(dynamic_cast<qz::CTableColumnAjax*>(window->table->GetTableColumn(c)));
  }
  for (int r = 0; r < kRows; ++r) {
    std::u16string row;
    for (int c = 0; c < kColumns; ++c) {
      const std::string number = std::to_string((r * 7919 + c * 104729) % 999999) + "." + std::to_string(r % 100);
      const std::u16string text(number.begin(), number.end());
      window->texts.push_back(text);
      if (c) row += u'\t';
      row += text;
    }
    window->table->AddRowFromText(row, 0);
    if (cellData) {
      for (int c = 0; c < kColumns; ++c) window->table->GetOrCreateCellData(r, c)->SetBackColour(0x00FF00);
    }
  }
  return window;
}

// The window's cells as the answer writer reads a shown edit column's cell (the row
// without a row index): its colours, a value the column keeps, else its value.
void ShowCells(Window& window, qz::CValue& out) {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      qz::CTableColumnAjax& column = *window.columns[size_t(c)];
      uint32_t text = 0;
      uint32_t back = 0;
      column.GetCellColours(r, text, back);
      benchmark::DoNotOptimize(text);
      benchmark::DoNotOptimize(back);
      if (const qz::CValue* stored = column.FindStoredCell(r)) {
        benchmark::DoNotOptimize(stored);
        continue;
      }
      column.GetCellValue(r, out);
      benchmark::DoNotOptimize(out);
    }
  }
}

void TableCells(benchmark::State& state, bool cellData) {
  if (!BindRuntime()) {
    state.SkipWithError("the stand-in runtime could not be loaded");
    return;
  }
  const std::unique_ptr<Window> window = MakeWindow(cellData);
  qz::CValue out;
  for (auto _ : state) {
    ShowCells(*window, out);
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

void BM_TableCellsPlain(benchmark::State& state) { TableCells(state, false); }
void BM_TableCellsWithCellData(benchmark::State& state) { TableCells(state, true); }

void BM_MaskAlone(benchmark::State& state) {
  if (!BindRuntime()) {
    state.SkipWithError("the stand-in runtime could not be loaded");
    return;
  }
  const std::unique_ptr<Window> window = MakeWindow(false);
  auto* edit = dynamic_cast<qz::CEditControl*>(window->table->GetTableColumn(0)->GetCellControl());
  qz::CInputMask* mask = edit ? edit->GetMask() : nullptr;
  if (!mask) {
    state.SkipWithError("no mask");
    return;
  }
  std::u16string shown;
  qz::CValue out;
  for (auto _ : state) {
    for (const std::u16string& text : window->texts) {
      mask->FormatValue(text, shown, edit);
      qz::RequireRefOk(out.SetText(shown.c_str()));
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

// The three in one run, in a random order per iteration (speed_table and
// speed_table_cell_data: the table's time over the masks').
void BM_PairTableCells(benchmark::State& state) {
  if (!BindRuntime()) {
    state.SkipWithError("the stand-in runtime could not be loaded");
    return;
  }
  const std::unique_ptr<Window> plain = MakeWindow(false);
  const std::unique_ptr<Window> styled = MakeWindow(true);
  auto* edit = dynamic_cast<qz::CEditControl*>(plain->table->GetTableColumn(0)->GetCellControl());
  qz::CInputMask* mask = edit ? edit->GetMask() : nullptr;
  if (!mask) {
    state.SkipWithError("no mask");
    return;
  }
  qz::CValue out;
  std::u16string shown;
  std::vector<qzbench::Contender> contenders{
      {"masks",
       [&] {
         for (const std::u16string& value : plain->texts) {
           mask->FormatValue(value, shown, edit);
           qz::RequireRefOk(out.SetText(shown.c_str()));
           benchmark::DoNotOptimize(out);
         }
       }},
      {"table", [&] { ShowCells(*plain, out); }},
      {"table_cell_data", [&] { ShowCells(*styled, out); }},
  };
  qzbench::RunInRandomOrder(state, contenders, kRows * kColumns);
}

BENCHMARK(BM_TableCellsPlain);
BENCHMARK(BM_TableCellsWithCellData);
BENCHMARK(BM_MaskAlone);
BENCHMARK(BM_PairTableCells);

}  // namespace
}  // namespace table_cell_bench
