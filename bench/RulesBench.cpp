// Rule-based appointments: the next occurrence of 500 appointments that started
// five years before a one-week view, with CRecurrence::NextOccurrence against the
// literal search that advances one occurrence at a time from the start.
// URL routes: 10,000 addresses matched against 200 route patterns (first route
// that matches the whole address wins), with CRegex over GNU regex against
// std::regex on the same patterns.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "foundation/time/Recurrence.h"
#include "foundation/regex/Regex.h"
#include "foundation/time/ScheduledTimeRule.h"

namespace rules_bench {

constexpr int kAppointments = 500;

// One appointment as both searches take it: the date-time it began and the recurrence that repeats
// it.
struct CRuleAppointment {
  qz::CDateTime start;
  qz::CRecurrence recurrence;
};

// The list is built once, on the first call, and handed by reference to both appointment
// benchmarks, so they search the same rules and the building stays out of their timed loops. The
// four rule shapes alternate with i % 4, 125 appointments of each.
std::vector<CRuleAppointment>& Appointments() {
  static std::vector<CRuleAppointment> list = [] {
    std::vector<CRuleAppointment> out(kAppointments);
    for (int i = 0; i < kAppointments; ++i) {
      auto rule = std::make_unique<qz::CScheduledTimeRule>();
      int code = 0;
      int pos = 0;
      static_cast<void>(rule->ParseMonths(u"*", code, pos));
      rule->m_nLocalTime = 1;
      switch (i % 4) {
        case 0: {  // one weekday, whole days
          // A one-digit, zero-terminated text. Since i goes up by 4 here, i % 7 passes through all
          // seven digits: i = 0, 4, 8 give "0", "4", "1".
          const char16_t day[2] = {static_cast<char16_t>(u'0' + i % 7), 0};
          static_cast<void>(rule->ParseDays(u"*", code, pos));
          static_cast<void>(rule->ParseWeekdays(day, code, pos));
          break;
        }
        case 1: {  // every day at one hour, on the hour and half past
          // The hour's text is i % 20 without a leading zero: i = 5 gives "5", i = 33 gives "1" +
          // "3". With i % 4 == 1, just the hours 1, 5, 9, 13 and 17 occur.
          const std::u16string hour = i % 20 < 10 ? std::u16string(1, static_cast<char16_t>(u'0' + i % 10))
                                                  : u"1" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
          static_cast<void>(rule->ParseDays(u"*", code, pos));
          static_cast<void>(rule->ParseWeekdays(u"*", code, pos));
          static_cast<void>(rule->ParseHours(hour, code, pos));
          static_cast<void>(rule->ParseMinutes(u"0,30", code, pos));
          break;
        }
        case 2:  // the 1st and the 15th, whole days
          static_cast<void>(rule->ParseDays(u"1,15", code, pos));
          static_cast<void>(rule->ParseWeekdays(u"*", code, pos));
          break;
        default:  // working days at 09:00
          static_cast<void>(rule->ParseDays(u"*", code, pos));
          static_cast<void>(rule->ParseWeekdays(u"1-5", code, pos));
          static_cast<void>(rule->ParseHours(u"9", code, pos));
          static_cast<void>(rule->ParseMinutes(u"0", code, pos));
          break;
      }
      // Each start is at 10:00, given in milliseconds, and i % 30 spreads the dates from 6 May to
      // 4 June 2019.
      out[i].start = qz::CDateTime(2019, 5, 6, 10 * 3600000u);
      qz::CDate date = out[i].start.m_date;
      static_cast<void>(date.AddDays(i % 30));
      out[i].start.m_date = date;
      out[i].recurrence.m_bActive = 1;
      out[i].recurrence.m_nKind = qz::kRecurByRule;
      out[i].recurrence.m_rule = std::move(rule);
    }
    return out;
  }();
  return list;
}

// The end is exclusive, as both benchmarks ask for Compare(kViewEnd) < 0. The days 6 to 12 May
// hold neither a 1st nor a 15th, so the rules on those two days add nothing to the count: their
// next date is 15 May.
const qz::CDateTime kViewStart(2024, 5, 6);
const qz::CDateTime kViewEnd(2024, 5, 13);

// An appointment counts as visible when it has a next occurrence from the view's start and that
// falls before the view's end; out is looked at only after a true answer.
void BM_RuleAppointments_NextOccurrence(benchmark::State& state) {
  auto& list = Appointments();
  for (auto _ : state) {
    int visible = 0;
    for (const auto& a : list) {
      qz::CDateTime out;
      if (a.recurrence.NextOccurrence(a.start, kViewStart, out) && out.Compare(kViewEnd) < 0) ++visible;
    }
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * kAppointments);
}
BENCHMARK(BM_RuleAppointments_NextOccurrence)->Unit(benchmark::kMicrosecond);

// The search as first written: from the start (whole-day rules) or the target,
// advancing one occurrence at a time.
bool SteppingNextOccurrence(const qz::CRecurrence& r, const qz::CDateTime& start, const qz::CDateTime& target,
                            qz::CDateTime& out) {
  // Only whole-day rules walk the 1,827 days between 6 May 2019 and the view; a rule with hours
  // begins at the target itself. The recurrence must hold a rule, as it is dereferenced unchecked.
  out = r.m_rule->HasTimeOfDay() ? target : start;
  // Both tests are needed: a start or target need not fit the rule, and a fitting date may still
  // lie before the target. A target that already matches is answered without any advance.
  while (!(out.Compare(target) >= 0 && r.m_rule->Matches(out))) {
    if (!r.Advance(out)) return false;
  }
  return true;
}

// Same list, view and visibility test as the benchmark above, and items are again appointments, so
// the two rates compare directly.
void BM_RuleAppointments_SteppingFromStart(benchmark::State& state) {
  auto& list = Appointments();
  for (auto _ : state) {
    int visible = 0;
    for (const auto& a : list) {
      qz::CDateTime out;
      if (SteppingNextOccurrence(a.recurrence, a.start, kViewStart, out) && out.Compare(kViewEnd) < 0) ++visible;
    }
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * kAppointments);
}
BENCHMARK(BM_RuleAppointments_SteppingFromStart)->Unit(benchmark::kMicrosecond);

constexpr int kRoutes = 200;
constexpr int kUrls = 10000;

struct CRouteData {
  std::vector<std::string> patterns;
  std::vector<std::string> urls;
};

// Built once and shared by both route benchmarks. The slash after the number keeps routes apart:
// "/shop4/" cannot match an address under "/shop40/". An address can therefore match only the
// route it was made from, and route i is reached after i failed tries.
const CRouteData& Routes() {
  static const CRouteData data = [] {
    CRouteData d;
    for (int i = 0; i < kRoutes; ++i) {
      const std::string n = std::to_string(i);
      switch (i % 4) {
        case 0: d.patterns.push_back("/shop" + n + "/([a-z]+)/([0-9]+)"); break;
        case 1: d.patterns.push_back("/blog" + n + "/([0-9]{4})/([0-9]{2})/([a-z-]+)"); break;
        case 2: d.patterns.push_back("/user" + n + "/([A-Za-z0-9_]+)(/(profile|settings))?"); break;
        default: d.patterns.push_back("/doc" + n + "/(.*)\\.html"); break;
      }
    }
    // The fixed seed, with raw draws reduced by %, gives the same addresses on every run.
    std::mt19937 random(42);
    for (int u = 0; u < kUrls; ++u) {
      const int i = static_cast<int>(random() % kRoutes);
      const std::string n = std::to_string(i);
      // About one address in ten is spoiled so that it fits no route and costs all 200 tries. The
      // blog addresses ignore this flag and always match.
      const bool miss = random() % 10 == 0;
      switch (i % 4) {
        case 0: d.urls.push_back("/shop" + n + "/shoes/" + (miss ? "x" : std::to_string(random() % 100000))); break;
        case 1: d.urls.push_back("/blog" + n + "/2024/0" + std::to_string(1 + random() % 9) + "/a-day-out"); break;
        case 2: d.urls.push_back("/user" + n + "/Jean_" + std::to_string(random() % 1000) + (miss ? "/x" : "/profile")); break;
        default: d.urls.push_back("/doc" + n + "/guide/part" + std::to_string(random() % 50) + (miss ? ".htm" : ".html")); break;
      }
    }
    return d;
  }();
  return data;
}

// Patterns are compiled before the timed loop, so only matching is measured.
void BM_UrlRoutes_CRegex(benchmark::State& state) {
  const CRouteData& data = Routes();
  std::vector<std::unique_ptr<qz::CRegex>> routes;
  for (const auto& p : data.patterns) {
    routes.push_back(std::make_unique<qz::CRegex>());
    static_cast<void>(routes.back()->CompileNarrow(p, true));
  }
  for (auto _ : state) {
    int matched = 0;
    for (const auto& url : data.urls) {
      for (auto& re : routes) {
        // A match of just the beginning is not enough: in "/user2/Jean_7/x" the pattern covers 13
        // of the 15 characters, so the route is refused.
        if (re->MatchAt(url, 0) == static_cast<int32_t>(url.size())) {
          ++matched;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(matched);
  }
  state.SetItemsProcessed(state.iterations() * kUrls);
}
BENCHMARK(BM_UrlRoutes_CRegex)->Unit(benchmark::kMillisecond);

void BM_UrlRoutes_StdRegex(benchmark::State& state) {
  const CRouteData& data = Routes();
  std::vector<std::regex> routes;
  // The POSIX extended grammar is chosen in place of the default ECMAScript one; the patterns use
  // only syntax that it accepts.
  for (const auto& p : data.patterns) routes.emplace_back(p, std::regex::extended);
  for (auto _ : state) {
    int matched = 0;
    // Declared outside the loops so its storage can be reused from one address to the next.
    std::smatch groups;
    for (const auto& url : data.urls) {
      for (const auto& re : routes) {
        // regex_match succeeds only on the whole address, so no length comparison is needed here.
        if (std::regex_match(url, groups, re)) {
          ++matched;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(matched);
  }
  state.SetItemsProcessed(state.iterations() * kUrls);
}
BENCHMARK(BM_UrlRoutes_StdRegex)->Unit(benchmark::kMillisecond);

}  // namespace rules_bench
