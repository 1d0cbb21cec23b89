// URL routes read from a route file and matched with MatchRoute (CRegex over GNU
// regex: the whole address must match, groups, parameter names and option sets go
// to a sink), against RE2 on the same patterns (full match with every group
// captured), in the same run.
//
// Table: 200 routes (shop, blog, user and document addresses with named, numbered
// and option-list parameters), 10,000 addresses of which about one in ten matches
// no route or only a prefix.
//
// Hostile cases: patterns chosen to make a backtracking engine work hard, on
// addresses of growing length up to the default address limit (2048 bytes): the
// time of one match for each engine. The route reader refuses patterns with a
// back-reference (RE2 has none either): the engine's time on them is measured
// through CRegex alone (BM_Hostile_GnuEngine), at lengths where one match still
// ends in seconds, to show why.
#include <benchmark/benchmark.h>
#include <re2/re2.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/routes/UrlRoutes.h"
#include "engine/routes/tests/RouteFileBuilder.h"
#include "foundation/serial/SerialStream.h"

namespace routes_bench {

using qz::test::RouteSegmentSpec;
using qz::test::RouteSpec;

constexpr int kTableRoutes = 200;
constexpr int kTableAddresses = 10000;

class CCountingSink final : public qz::IUrlRouteSink {
 public:
  void Reset() override {}
  void SetRouteName(const char16_t*, int32_t) override { ++routes; }
  void SetGroupCount(int32_t count) override { groups += count; }
  void SetGroupSpan(int32_t, int32_t start, int32_t length) override { bytes += start + length; }
  void SetGroupName(int32_t, const char16_t* name) override { names += name != nullptr; }
  void SetOptions(uint32_t w0, uint32_t, uint32_t) override { options ^= w0; }
  void Reserved6() override {}
  void SetSeparatorCount(int32_t count) override { slashes += count; }
  int64_t routes = 0, groups = 0, bytes = 0, names = 0, slashes = 0;
  uint32_t options = 0;
};

struct CRouteTable {
  std::vector<RouteSpec> routes;
  std::vector<std::string> addresses;
};

const CRouteTable& Table() {
  static const CRouteTable table = [] {
    CRouteTable t;
    const RouteSegmentSpec size{0, 0, "", {{"small\r\npetit", 1}, {"medium", 2}, {"large\r\ngrand", 3}}};
    for (int i = 0; i < kTableRoutes; ++i) {
      const std::string n = std::to_string(i);
      switch (i % 4) {
        case 0:
          t.routes.push_back({"shop" + n, {{3, 0, "category", {}}, size, {1, 0, "", {}}},
                              "/shop" + n + "/([a-z]+)/([a-z]+)/([0-9]+)"});
          break;
        case 1:
          t.routes.push_back({"blog" + n, {{1, 0, "", {}}, {1, 1, "", {}}, {3, 0, "slug", {}}},
                              "/blog" + n + "/([0-9]{4})/([0-9]{2})/([a-z-]+)"});
          break;
        case 2:
          t.routes.push_back({"user" + n, {{3, 0, "login", {}}, {1, 1, "", {}}, {3, 0, "tab", {}}},
                              "/user" + n + "/([A-Za-z0-9_]+)(/(profile|settings))?"});
          break;
        default:
          t.routes.push_back({"doc" + n, {{2, 0, "path", {}}}, "/doc" + n + "/(.*)\\.html"});
          break;
      }
    }
    std::mt19937 random(42);
    for (int u = 0; u < kTableAddresses; ++u) {
      const int i = int(random() % kTableRoutes);
      const std::string n = std::to_string(i);
      const bool miss = random() % 10 == 0;
      switch (i % 4) {
        case 0:
          t.addresses.push_back("/shop" + n + "/shoes/" + (random() % 2 ? "petit/" : "large/") +
                                (miss ? "x" : std::to_string(random() % 100000)));
          break;
        case 1:
          t.addresses.push_back("/blog" + n + "/2024/0" + std::to_string(1 + random() % 9) +
                                (miss ? "/a-day-out/more" : "/a-day-out"));
          break;
        case 2:
          t.addresses.push_back("/user" + n + "/Jean_" + std::to_string(random() % 1000) + (miss ? "/x" : "/profile"));
          break;
        default:
          t.addresses.push_back("/doc" + n + "/guide/part" + std::to_string(random() % 50) + (miss ? ".htm" : ".html"));
          break;
      }
    }
    return t;
  }();
  return table;
}

std::unique_ptr<qz::CUrlRouteSet> LoadSet(const std::vector<RouteSpec>& routes) {
  const std::vector<uint8_t> bytes = qz::test::RouteFile('/', routes);
  qz::CSerialStream stream;
  stream.Write(bytes.data(), uint32_t(bytes.size()));
  stream.Rewind();
  auto set = std::make_unique<qz::CUrlRouteSet>();
  if (!set->Load(stream)) set.reset();
  return set;
}

// The first route of the set that matches the whole address, as MatchUrlRoute
// tries them (the file is read once, outside the timing).
bool MatchSet(qz::CUrlRouteSet& set, const std::string& address, CCountingSink& sink) {
  for (qz::CUrlRoute* route : set.m_routes) {
    if (qz::MatchRoute(*route, address, set.m_bySeparator, sink)) return true;
  }
  return false;
}

void BM_RouteTable_GnuRegex(benchmark::State& state) {
  const CRouteTable& table = Table();
  auto set = LoadSet(table.routes);
  if (!set) return state.SkipWithError("route file not read");
  CCountingSink sink;
  int64_t matched = 0;
  for (auto _ : state) {
    for (const std::string& address : table.addresses) matched += MatchSet(*set, address, sink);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["matched"] = double(matched) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * kTableAddresses);
}
BENCHMARK(BM_RouteTable_GnuRegex)->Unit(benchmark::kMillisecond);

void BM_RouteTable_RE2(benchmark::State& state) {
  const CRouteTable& table = Table();
  std::vector<std::unique_ptr<re2::RE2>> routes;
  for (const RouteSpec& r : table.routes) {
    re2::RE2::Options options;
    options.set_posix_syntax(true);
    options.set_longest_match(true);
    options.set_encoding(re2::RE2::Options::EncodingLatin1);
    routes.push_back(std::make_unique<re2::RE2>(r.pattern, options));
    if (!routes.back()->ok()) return state.SkipWithError("pattern refused");
  }
  std::vector<re2::StringPiece> groups(16);
  int64_t matched = 0;
  for (auto _ : state) {
    for (const std::string& address : table.addresses) {
      for (const auto& re : routes) {
        const int n = re->NumberOfCapturingGroups();
        if (re->Match(address, 0, address.size(), re2::RE2::ANCHOR_BOTH, groups.data(), n + 1)) {
          ++matched;
          break;
        }
      }
    }
  }
  benchmark::DoNotOptimize(groups);
  state.counters["matched"] = double(matched) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * kTableAddresses);
}
BENCHMARK(BM_RouteTable_RE2)->Unit(benchmark::kMillisecond);

// MatchUrlRoute reads the route file given with each address: reading the 200
// routes (and compiling their patterns) against compiling them with RE2.
void BM_RouteTableRead_GnuRegex(benchmark::State& state) {
  const std::vector<uint8_t> bytes = qz::test::RouteFile('/', Table().routes);
  for (auto _ : state) {
    qz::CSerialStream stream;
    stream.Write(bytes.data(), uint32_t(bytes.size()));
    stream.Rewind();
    qz::CUrlRouteSet set;
    if (!set.Load(stream)) return state.SkipWithError("route file not read");
    benchmark::DoNotOptimize(set.m_routes.Count());
  }
  state.SetItemsProcessed(state.iterations() * kTableRoutes);
}
BENCHMARK(BM_RouteTableRead_GnuRegex)->Unit(benchmark::kMillisecond);

void BM_RouteTableRead_RE2(benchmark::State& state) {
  const CRouteTable& table = Table();
  re2::RE2::Options options;
  options.set_posix_syntax(true);
  options.set_longest_match(true);
  options.set_encoding(re2::RE2::Options::EncodingLatin1);
  for (auto _ : state) {
    std::vector<std::unique_ptr<re2::RE2>> routes;
    for (const RouteSpec& r : table.routes) routes.push_back(std::make_unique<re2::RE2>(r.pattern, options));
    benchmark::DoNotOptimize(routes.back()->ok());
  }
  state.SetItemsProcessed(state.iterations() * kTableRoutes);
}
BENCHMARK(BM_RouteTableRead_RE2)->Unit(benchmark::kMillisecond);

// ---- Hostile patterns and addresses ----

struct CHostileCase {
  const char* pattern;
  const char* unit;  // the address is the unit repeated, then the tail
  const char* tail;
};

// Index by the benchmark's first argument.
constexpr CHostileCase kHostile[] = {
    {"/(a|aa)*c", "a", ""},                                 // 0: nested alternatives, no match
    {"/(.*)(.*)(.*)(.*)(.*)(.*)(.*)(.*)x", "a", "x"},       // 1: many greedy groups
    {"/(([a-z]+/)*)*x\\.html", "a/", "x.htm"},              // 2: nested repetitions, fails at the end
    {"/([^/]*/)*([^/]*)\\.html", "ab/", ".html"},           // 3: a directory route, long path
    {"/(a*)\\1", "a", ""},                                  // 4: back-reference
    {"/(a*)*\\1", "a", ""},                                 // 5: repeated group and back-reference
    {"/([a-z]{1,16}){1,30}", "a", "0"},                     // 6: about the largest intervals the reader takes
    {nullptr, "a", ""},                                     // 7: "/(a|a|...|a)*", 500 alternatives
};

const char* HostilePattern(int64_t index) {
  static const std::string wide = [] {
    std::string p = "/(a";
    for (int i = 1; i < 500; ++i) p += "|a";
    return p + ")*";
  }();
  return kHostile[index].pattern != nullptr ? kHostile[index].pattern : wide.c_str();
}

std::string HostileAddress(const CHostileCase& c, int64_t length) {
  std::string address = "/";
  while (address.size() + std::strlen(c.unit) + std::strlen(c.tail) <= size_t(length)) address += c.unit;
  address += c.tail;
  return address;
}

void BM_Hostile_GnuRegex(benchmark::State& state) {
  const CHostileCase& c = kHostile[state.range(0)];
  const std::string address = HostileAddress(c, state.range(1));
  auto set = LoadSet({{"hostile", {}, HostilePattern(state.range(0))}});
  if (!set) return state.SkipWithError("route file not read");
  CCountingSink sink;
  bool matched = false;
  for (auto _ : state) matched = MatchSet(*set, address, sink);
  state.counters["address_bytes"] = double(address.size());
  state.counters["matched"] = matched;
}

void BM_Hostile_RE2(benchmark::State& state) {
  const CHostileCase& c = kHostile[state.range(0)];
  const std::string address = HostileAddress(c, state.range(1));
  re2::RE2::Options options;
  options.set_posix_syntax(true);
  options.set_longest_match(true);
  options.set_encoding(re2::RE2::Options::EncodingLatin1);
  options.set_log_errors(false);
  re2::RE2 re(HostilePattern(state.range(0)), options);
  if (!re.ok()) return state.SkipWithError("RE2 has no back-references");
  std::vector<re2::StringPiece> groups(size_t(re.NumberOfCapturingGroups()) + 1);
  bool matched = false;
  for (auto _ : state) {
    matched = re.Match(address, 0, address.size(), re2::RE2::ANCHOR_BOTH, groups.data(), int(groups.size()));
  }
  state.counters["address_bytes"] = double(address.size());
  state.counters["matched"] = matched;
}

// The engine alone, for patterns the route reader refuses.
void BM_Hostile_GnuEngine(benchmark::State& state) {
  const CHostileCase& c = kHostile[state.range(0)];
  const std::string address = HostileAddress(c, state.range(1));
  qz::CRegex regex;
  if (regex.CompileNarrow(HostilePattern(state.range(0)), true) != 1) return state.SkipWithError("pattern refused");
  bool matched = false;
  for (auto _ : state) matched = regex.MatchAt(address, 0) == int32_t(address.size());
  state.counters["address_bytes"] = double(address.size());
  state.counters["matched"] = matched;
}

void HostileArguments(benchmark::internal::Benchmark* b) {
  for (int64_t c : {0, 1, 2, 3, 6, 7}) {
    for (int64_t length : {256, 1024, 2048}) b->Args({c, length});
  }
}

BENCHMARK(BM_Hostile_GnuRegex)->Apply(HostileArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hostile_RE2)->Apply(HostileArguments)->Unit(benchmark::kMicrosecond);

// Back-references: GNU regex only (the route reader and RE2 refuse the patterns).
BENCHMARK(BM_Hostile_GnuEngine)
    ->Args({4, 256})->Args({4, 512})->Args({4, 1024})->Args({4, 2048})
    ->Args({5, 32})->Args({5, 64})->Args({5, 128})->Args({5, 192})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace routes_bench
