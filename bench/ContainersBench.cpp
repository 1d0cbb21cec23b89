// Containers against their standard-library peers: 10,000 names inserted into
// and looked up in CHashMap / std::unordered_map, and 100,000 records sorted by
// SortByCallbacks / std::sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/containers/HashMap.h"
#include "foundation/containers/SortByCallbacks.h"

namespace containers_bench {

constexpr int kNames = 10000;
constexpr int kRecords = 100000;

// Built on the first call and shared by both map benchmarks, which fetch it before their timed
// loops, so making the strings isn't counted.
const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    v.reserve(kNames);
    // 100003 is prime and larger than kNames, so no two names are equal, and the numbers come out
    // of order: i = 12 gives 95028, i = 13 gives 2944.
    for (int i = 0; i < kNames; ++i) v.push_back("PAGE_Form.Control" + std::to_string(i * 7919 % 100003));
    return v;
  }();
  return names;
}

void BM_HashMap_InsertLookup(benchmark::State& state) {
  const auto& names = Names();
  for (auto _ : state) {
    qz::CHashMap map;
    // Values run from 1 to 10,000, so no stored pointer is null. The key text belongs to the
    // static Names() and outlives the map.
    for (int i = 0; i < kNames; ++i) map.Insert(names[i].c_str(), reinterpret_cast<void*>(intptr_t{i} + 1));
    intptr_t sum = 0;
    // Dereferenced unchecked because every name looked up was inserted just above.
    for (const std::string& n : names) sum += reinterpret_cast<intptr_t>(*map.Find(n.c_str()));
    benchmark::DoNotOptimize(sum);
  }
  // Each name counts twice, once inserted and once looked up.
  state.SetItemsProcessed(state.iterations() * kNames * 2);
}
BENCHMARK(BM_HashMap_InsertLookup);

// The peer keyed like CHashMap: by the caller's text, not a copy of it.
void BM_UnorderedMap_InsertLookup(benchmark::State& state) {
  const auto& names = Names();
  for (auto _ : state) {
    std::unordered_map<std::string_view, void*> map;
    for (int i = 0; i < kNames; ++i) map.emplace(names[i], reinterpret_cast<void*>(intptr_t{i} + 1));
    intptr_t sum = 0;
    for (const std::string& n : names) sum += reinterpret_cast<intptr_t>(map.find(n)->second);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNames * 2);
}
BENCHMARK(BM_UnorderedMap_InsertLookup);

struct Record {
  int32_t key;
  int32_t payload[4];
};

const std::vector<Record>& Unsorted() {
  static const std::vector<Record> records = [] {
    // The fixed seed gives the same keys on every run.
    std::mt19937 rng(12345);
    std::vector<Record> v(kRecords);
    for (int i = 0; i < kRecords; ++i) v[static_cast<size_t>(i)] = Record{static_cast<int32_t>(rng()), {i, i, i, i}};
    return v;
  }();
  return records;
}

// Compares instead of subtracting because keys span the whole int32_t range: 2000000000 minus
// -2000000000 would overflow.
int CompareRecords(void* context, int32_t i, int32_t j) {
  const auto* r = static_cast<const Record*>(context);
  return r[i].key < r[j].key ? -1 : (r[i].key > r[j].key ? 1 : 0);
}

// Swaps whole records, so each payload stays with its key.
void SwapRecords(void* context, int32_t i, int32_t j) {
  auto* r = static_cast<Record*>(context);
  std::swap(r[i], r[j]);
}

void BM_SortByCallbacks_100k(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh copy each time, or later iterations would sort sorted data; BM_StdSort_100k times
    // the same copy.
    std::vector<Record> v = Unsorted();
    // The array itself is the context that both callbacks cast back to Record and index.
    qz::SortByCallbacks(v.data(), kRecords, CompareRecords, SwapRecords);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SortByCallbacks_100k)->Unit(benchmark::kMillisecond);

void BM_StdSort_100k(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Record> v = Unsorted();
    // Orders by key alone, as CompareRecords does.
    std::sort(v.begin(), v.end(), [](const Record& a, const Record& b) { return a.key < b.key; });
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_StdSort_100k)->Unit(benchmark::kMillisecond);

}  // namespace containers_bench
