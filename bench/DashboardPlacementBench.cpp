// The dashboard's free place and compaction on 200 random widgets (one to three cells
// each way, spread over 400 rows of 6 columns, none overlapping), against a peer
// written here: the same rules over a bitmap of the cells (one 64-bit word per row, a
// widget's block tested and set with masks, the widgets kept sorted by cell). The
// module's path is expected within 1.5x of the peer's. Run
//   qzbench --benchmark_filter=Dashboard --benchmark_repetitions=5
// and read speed_module (the module's time over the peer's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/PairTiming.h"
#include "controls/rich/dashboard/DashboardControl.h"

namespace dashboard_bench {

using qz::CDashboardControl;
using qz::CDashboardPlacement;
using qz::CDashboardWidget;
using qz::CDashboardWidgetArray;

constexpr int32_t kColumns = 6;
constexpr int32_t kRows = 400;
constexpr int32_t kWidgets = 200;

struct CCellBlock {
  int32_t column, row, columns, rows;
};

// 200 widgets at random free places.
std::vector<CCellBlock> RandomWidgets() {
  std::mt19937 random(92);
  std::vector<uint64_t> taken(kRows + 3, 0);
  std::vector<CCellBlock> blocks;
  while (static_cast<int32_t>(blocks.size()) < kWidgets) {
    CCellBlock b{0, int32_t(random() % kRows), 1 + int32_t(random() % 3), 1 + int32_t(random() % 3)};
    b.column = int32_t(random() % (kColumns - b.columns + 1));
    const uint64_t mask = ((uint64_t{1} << b.columns) - 1) << b.column;
    bool free = true;
    for (int32_t r = b.row; r < b.row + b.rows; ++r) free = free && !(taken[size_t(r)] & mask);
    if (!free) continue;
    for (int32_t r = b.row; r < b.row + b.rows; ++r) taken[size_t(r)] |= mask;
    blocks.push_back(b);
  }
  return blocks;
}

struct CBoard {
  CBoard() : board(new CDashboardControl(nullptr)) {
    board->SetSize(6 * 160, 1000);
    board->m_nColumnCount = kColumns;
    board->m_nLayoutMode = 0;
    for (const CCellBlock& b : RandomWidgets()) {
      CDashboardWidget& widget = board->Widgets().AppendNew();
      widget.m_oPlacement = CDashboardPlacement{b.column, b.row, b.columns, b.rows, {}, {}};
      board->ComputeRects(widget.m_oPlacement);
    }
    initial.CopyAllFrom(board->Widgets());
  }
  ~CBoard() { board->Release(); }
  CDashboardControl* board;
  CDashboardWidgetArray initial;
};

// --- The peer: the same rules over a bitmap ---

class CBitmapGrid {
 public:
  explicit CBitmapGrid(const std::vector<CCellBlock>& blocks) : m_blocks(blocks) {
    for (const CCellBlock& b : m_blocks) Set(b, true);
  }
  bool Free(int32_t column, int32_t row, int32_t columns, int32_t rows) const {
    const uint64_t mask = ((uint64_t{1} << columns) - 1) << column;
    const int32_t last = std::min<int32_t>(row + rows, int32_t(m_rows.size()));
    for (int32_t r = row; r < last; ++r) {
      if (m_rows[size_t(r)] & mask) return false;
    }
    return true;
  }
  void Set(const CCellBlock& b, bool on) {
    if (size_t(b.row + b.rows) > m_rows.size()) m_rows.resize(size_t(b.row + b.rows), 0);
    const uint64_t mask = ((uint64_t{1} << b.columns) - 1) << b.column;
    for (int32_t r = b.row; r < b.row + b.rows; ++r) m_rows[size_t(r)] = on ? m_rows[size_t(r)] | mask : m_rows[size_t(r)] & ~mask;
  }
  // The first place of a block of that size, in cell order (a block wider than the
  // grid is clipped at column 0, as the dashboard places it).
  CCellBlock FindFreePlace(int32_t columns, int32_t rows) const {
    for (int32_t row = 0;; ++row) {
      for (int32_t column = 0; column < kColumns; ++column) {
        const int32_t span = column == 0 ? std::min(columns, kColumns) : columns;
        if (column + span > kColumns) break;
        if (Free(column, row, span, rows)) return {column, row, span, rows};
      }
    }
  }
  // The first free cell at or after a linear index.
  int32_t FirstFreeCell(int32_t from) const {
    const uint64_t full = (uint64_t{1} << kColumns) - 1;
    for (int32_t row = from / kColumns;; ++row) {
      uint64_t freeBits = row < int32_t(m_rows.size()) ? ~m_rows[size_t(row)] & full : full;
      if (row == from / kColumns) freeBits &= full << (from % kColumns);
      if (freeBits) return row * kColumns + std::countr_zero(freeBits);
    }
  }
  // Packs the blocks upward; the number of moves.
  int32_t Compact() {
    std::vector<int32_t> order(m_blocks.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(i);
    const auto before = [&](int32_t a, int32_t b) {
      const CCellBlock &x = m_blocks[size_t(a)], &y = m_blocks[size_t(b)];
      return x.row != y.row ? x.row < y.row : x.column != y.column ? x.column < y.column : a < b;
    };
    std::sort(order.begin(), order.end(), before);
    int32_t moves = 0, from = 0;
    for (;;) {
      const int32_t cell = FirstFreeCell(from);
      const int32_t row = cell / kColumns, column = cell % kColumns;
      auto it = std::lower_bound(order.begin(), order.end(), cell, [&](int32_t i, int32_t c) {
        const CCellBlock& x = m_blocks[size_t(i)];
        return x.row * kColumns + x.column < c;
      });
      bool moved = false;
      for (; it != order.end(); ++it) {
        CCellBlock& b = m_blocks[size_t(*it)];
        const int32_t span = column == 0 ? std::min(b.columns, kColumns) : b.columns;
        if (column + span > kColumns || !Free(column, row, span, b.rows)) continue;
        Set(b, false);
        const int32_t index = *it;
        from = std::min(cell + 1, b.row * kColumns + b.column);
        b = {column, row, span, b.rows};
        Set(b, true);
        order.erase(it);
        order.insert(std::lower_bound(order.begin(), order.end(), index, before), index);
        moved = true;
        ++moves;
        break;
      }
      if (!moved) return moves;
    }
  }

 private:
  std::vector<CCellBlock> m_blocks;
  std::vector<uint64_t> m_rows;
};

// Operations per timed turn (a turn of one operation would be mostly the clock's).
constexpr int32_t kFindsPerTurn = 32;
constexpr int32_t kCompactsPerTurn = 2;

// Both contenders in one run, turn by turn in a random order: speed_module is the
// module's time over the peer's.
void BM_DashboardFindFreePlacePair(benchmark::State& state) {
  CBoard board;
  int32_t w, h;
  board.board->GetCellSize(w, h);
  const std::vector<CCellBlock> blocks = RandomWidgets();
  std::vector<qzbench::Contender> contenders;
  contenders.push_back({"peer", [&] {
                          for (int32_t i = 0; i < kFindsPerTurn; ++i) {
                            CBitmapGrid grid(blocks);  // the peer reads the widgets each time, as the module does
                            CCellBlock b = grid.FindFreePlace(2, 2);
                            benchmark::DoNotOptimize(b);
                          }
                        }});
  contenders.push_back({"module", [&] {
                          for (int32_t i = 0; i < kFindsPerTurn; ++i) {
                            CDashboardPlacement p = board.board->FindFreePlace(2 * w, 2 * h);
                            benchmark::DoNotOptimize(p);
                          }
                        }});
  qzbench::RunInRandomOrder(state, contenders, kFindsPerTurn);
}
BENCHMARK(BM_DashboardFindFreePlacePair);

void BM_DashboardCompactPair(benchmark::State& state) {
  CBoard board;
  const std::vector<CCellBlock> blocks = RandomWidgets();
  int64_t moves = 0;
  std::vector<qzbench::Contender> contenders;
  contenders.push_back({"peer", [&] {
                          for (int32_t i = 0; i < kCompactsPerTurn; ++i) {
                            board.board->Widgets().CopyAllFrom(board.initial);  // the same copy of 200 records
                            CBitmapGrid grid(blocks);
                            moves += grid.Compact();
                          }
                        }});
  contenders.push_back({"module", [&] {
                          for (int32_t i = 0; i < kCompactsPerTurn; ++i) {
                            board.board->Widgets().CopyAllFrom(board.initial);
                            moves += board.board->Compact();
                          }
                        }});
  qzbench::RunInRandomOrder(state, contenders, kCompactsPerTurn);
  benchmark::DoNotOptimize(moves);
}
BENCHMARK(BM_DashboardCompactPair);

}  // namespace dashboard_bench
