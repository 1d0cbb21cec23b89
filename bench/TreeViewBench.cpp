// Showing a window of 50 rows of a tree-view table: the display index of the first
// row, the row at that index, then the next visible row 49 times, as the table's
// writer walks a window. Trees of 10,000, 100,000 and 1,000,000 nodes, built as
// groups of one top-level node with 9 children, with every other top-level node
// collapsed (half of the groups' rows are hidden). The time per window should stay
// flat across the sizes.
//
// The peer is what a user would write without a Fenwick tree: the visible flags in a
// prefix-sum array, display index = prefix[row], row at index = binary search,
// next visible row = the row at the next index. At its best (no change between
// windows) it answers in O(1)/O(log n) too; a change (one node expanded or collapsed)
// makes it rebuild the whole array, where the tree updates the changed subtree only.
// The "Toggle" pair measures a window after one such change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "controls/tables/treeview/TreeNode.h"

namespace tree_view_bench {

constexpr int64_t kWindow = 50;
constexpr int64_t kGroup = 10;

std::unique_ptr<qz::CTreeRows> BuildTree(int64_t nodes) {
  auto rows = std::make_unique<qz::CTreeRows>();
  for (int64_t top = 0; top < nodes; top += kGroup) {
    static_cast<void>(rows->AppendNode(-1, true));
    for (int64_t child = 1; child < kGroup && top + child < nodes; ++child) static_cast<void>(rows->AppendNode(top, true));
  }
  for (int64_t top = 0; top < nodes; top += 2 * kGroup) rows->Collapse(top);
  return rows;
}

// The peer: visible flags kept as prefix sums, rebuilt after a change.
struct CPrefixPeer {
  std::vector<int32_t> parent;  // parent row, -1 for top level
  std::vector<uint8_t> expanded;
  std::vector<int64_t> prefix;  // prefix[r] = visible rows before r
  std::vector<int64_t> visibleRows;
  std::vector<uint8_t> visible;  // kept from rebuild to rebuild

  explicit CPrefixPeer(int64_t nodes) {
    parent.reserve(size_t(nodes));
    for (int64_t top = 0; top < nodes; top += kGroup) {
      parent.push_back(-1);
      for (int64_t child = 1; child < kGroup && top + child < nodes; ++child) parent.push_back(int32_t(top));
    }
    expanded.assign(parent.size(), 1);
    for (int64_t top = 0; top < nodes; top += 2 * kGroup) expanded[size_t(top)] = 0;
    prefix.reserve(parent.size() + 1);
    visibleRows.reserve(parent.size());
    Rebuild();
  }
  void Rebuild() {
    prefix.assign(1, 0);
    visibleRows.clear();
    visible.resize(parent.size());
    for (size_t r = 0; r < parent.size(); ++r) {
      const int32_t p = parent[r];
      visible[r] = p < 0 || (expanded[size_t(p)] && visible[size_t(p)]);
      if (visible[r]) visibleRows.push_back(int64_t(r));
      prefix.push_back(prefix.back() + visible[r]);
    }
  }
  int64_t DisplayIndex(int64_t row) const { return prefix[size_t(row)]; }
  int64_t RowAt(int64_t index) const {
    return index < int64_t(visibleRows.size()) ? visibleRows[size_t(index)] : -1;
  }
  int64_t NextVisible(int64_t row) const { return RowAt(prefix[size_t(row) + 1]); }
};

std::vector<int64_t> Starts(int64_t visible) {
  std::mt19937_64 random(42);
  std::vector<int64_t> starts(1024);
  for (int64_t& start : starts) start = int64_t(random() % uint64_t(std::max<int64_t>(1, visible - kWindow)));
  return starts;
}

void Window(benchmark::State& state) {
  const auto rows = BuildTree(state.range(0));
  const std::vector<int64_t> starts = Starts(rows->VisibleCount());
  size_t i = 0;
  for (auto _ : state) {
    int64_t row = rows->RowAtDisplayIndex(starts[i++ & 1023]);
    int64_t sum = rows->DisplayIndex(row);
    for (int64_t n = 1; n < kWindow && row >= 0; ++n) {
      row = rows->NextVisible(row);
      sum += row;
    }
    benchmark::DoNotOptimize(sum);
  }
}

void PeerWindow(benchmark::State& state) {
  const CPrefixPeer peer(state.range(0));
  const std::vector<int64_t> starts = Starts(int64_t(peer.visibleRows.size()));
  size_t i = 0;
  for (auto _ : state) {
    int64_t row = peer.RowAt(starts[i++ & 1023]);
    int64_t sum = peer.DisplayIndex(row);
    for (int64_t n = 1; n < kWindow && row >= 0; ++n) {
      row = peer.NextVisible(row);
      sum += row;
    }
    benchmark::DoNotOptimize(sum);
  }
}

// One group toggled, then a window.
void ToggleWindow(benchmark::State& state) {
  const auto rows = BuildTree(state.range(0));
  const std::vector<int64_t> starts = Starts(rows->VisibleCount() / 2);
  size_t i = 0;
  for (auto _ : state) {
    const int64_t start = starts[i++ & 1023];
    const int64_t group = (start / kGroup) * kGroup;
    if (rows->Node(group)->IsExpanded()) rows->Collapse(group);
    else rows->Expand(group);
    int64_t row = rows->RowAtDisplayIndex(start / 2);
    for (int64_t n = 1; n < kWindow && row >= 0; ++n) row = rows->NextVisible(row);
    benchmark::DoNotOptimize(row);
  }
}

void PeerToggleWindow(benchmark::State& state) {
  CPrefixPeer peer(state.range(0));
  const std::vector<int64_t> starts = Starts(int64_t(peer.visibleRows.size()) / 2);
  size_t i = 0;
  for (auto _ : state) {
    const int64_t start = starts[i++ & 1023];
    const int64_t group = (start / kGroup) * kGroup;
    peer.expanded[size_t(group)] ^= 1;
    peer.Rebuild();
    int64_t row = peer.RowAt(start / 2);
    for (int64_t n = 1; n < kWindow && row >= 0; ++n) row = peer.NextVisible(row);
    benchmark::DoNotOptimize(row);
  }
}

}  // namespace tree_view_bench

BENCHMARK(tree_view_bench::Window)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(tree_view_bench::PeerWindow)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(tree_view_bench::ToggleWindow)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(tree_view_bench::PeerToggleWindow)->Arg(10000)->Arg(100000)->Arg(1000000);
