// A table's window of 50 rows by 20 columns shown cell by cell, as the list part of an
// answer shows it: each cell's value through its column (the edit's mask "999 999,99"),
// with and without per-cell data (whose style the table then looks up for every cell),
// against formatting the same values with the masks alone. Times per cell.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BoundRuntime.h"
#include "controls/basic/edit/EditControl.h"
#include "controls/basic/masks/InputMask.h"
#include "controls/tables/table/TableControl.h"
#include "engine/HostInterfaces.h"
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
  std::vector<std::u16string> texts;  // row-major
  ~Window() {
    if (table) table->Release();
  }
};

std::unique_ptr<Window> MakeWindow(bool cellData) {
  auto window = std::make_unique<Window>();
  window->table = new qz::CTableControl(nullptr);
  qz::CValue mask;
  qz::RequireRefOk(mask.SetText(u"999 999,99"));
  for (int c = 0; c < kColumns; ++c) {
    window->table->AddColumn(u"C", qz::kTypeEdit, -1, false);
    auto* edit = dynamic_cast<qz::CEditControl*>(window->table->GetTableColumn(c)->GetCellControl());
    if (edit) edit->CreateMask(mask, false);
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

void TableCells(benchmark::State& state, bool cellData) {
  if (!BindRuntime()) {
    state.SkipWithError("the stand-in runtime could not be loaded");
    return;
  }
  const std::unique_ptr<Window> window = MakeWindow(cellData);
  qz::CValue out;
  qz::CTextStyle scratch;
  for (auto _ : state) {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        // The style is looked up only when the table has cell data to apply.
        if (cellData) benchmark::DoNotOptimize(window->table->GetEffectiveCellData(r, c, true, scratch));
        window->table->GetCellValue(out, r, c);
        benchmark::DoNotOptimize(out);
      }
    }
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

BENCHMARK(BM_TableCellsPlain);
BENCHMARK(BM_TableCellsWithCellData);
BENCHMARK(BM_MaskAlone);

}  // namespace
}  // namespace table_cell_bench
