// The order of 10,000 appointments of an organizer, for each of the five flag sets the
// painters and the client state sort by: the module's sort (each appointment's keys
// read once, resources folded once) against std::sort with the same comparison made
// pair by pair through the appointments, resources compared by an ICU collator that
// ignores case (the peer of the module's folded comparison).
#include <benchmark/benchmark.h>
#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BoundRuntime.h"
#include "controls/rich/organizer/AppointmentOrder.h"
#include "foundation/host/PlanningModel.h"
#include "foundation/time/DateTime.h"

namespace appointment_order_bench {

using namespace qz;

// An appointment as a planning object holds it.
class CBenchAppointment final : public IPlanningAppointment {
 public:
  void AddRef() override {}
  void Release() override {}
  int32_t IsValid() override { return 1; }
  const char16_t* GetText(int32_t which) override { return texts[which].c_str(); }
  void SetText(int32_t which, const char16_t* text) override { texts[which] = text; }
  int32_t GetWord(int32_t which) override { return words[which]; }
  void SetWord(int32_t which, int32_t value) override { words[which] = value; }
  void* GetRowObject() override { return nullptr; }
  void SetRowObject(void*) override {}
  void GetRange(CDateTime* s, CDateTime* e) override {
    *s = start;
    *e = end;
  }
  void SetRange(const CDateTime* s, const CDateTime* e) override {
    start = *s;
    end = *e;
  }
  int32_t IsRepeated() override { return 0; }
  IPlanningAppointment* GetMaster() override { return nullptr; }
  IPlanningAppointment* Clone() override { return nullptr; }
  void RestoreFrom(IPlanningAppointment*) override {}

  std::u16string texts[kPlanningTextCount];
  int32_t words[kPlanningWordCount] = {};
  CDateTime start;
  CDateTime end;
};

constexpr int kCount = 10000;

std::vector<std::unique_ptr<CBenchAppointment>>& Appointments() {
  static auto* made = [] {
    auto* list = new std::vector<std::unique_ptr<CBenchAppointment>>();
    std::mt19937 random(88);
    const char16_t* resources[] = {u"Salle A", u"salle a", u"Salle B", u"Bureau", u"bureau 2", u"Atelier"};
    for (int i = 0; i < kCount; ++i) {
      auto a = std::make_unique<CBenchAppointment>();
      a->texts[kPlanningResource] = resources[random() % 6];
      a->texts[kPlanningTitle] = u"Rendez-vous " + std::u16string(1, char16_t(u'A' + random() % 26)) +
                                 std::u16string(1, char16_t(u'a' + random() % 26));
      a->start.m_date = CDate(2024, 3, int(1 + random() % 28));
      a->start.m_nMilliseconds = uint32_t(random() % 48) * 1800000u;
      a->end = a->start;
      (void)a->end.AddMilliseconds(int64_t(1 + random() % 8) * 1800000);
      a->words[kPlanningAllDay] = random() % 7 == 0;
      a->words[kPlanningSortKey] = int32_t(random() % 5);
      list->push_back(std::move(a));
    }
    return list;
  }();
  return *made;
}

std::vector<IPlanningAppointment*> List() {
  std::vector<IPlanningAppointment*> list;
  for (auto& a : Appointments()) list.push_back(a.get());
  return list;
}

// The general order through the appointments, pair by pair, resources by the collator.
int32_t ComparePair(uint32_t flags, icu::Collator& collator, IPlanningAppointment& a, IPlanningAppointment& b) {
  const auto sign = [](int64_t x, int64_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (!(flags & kOrderNoResource)) {
    const std::u16string ra = a.GetText(kPlanningResource);
    const std::u16string rb = b.GetText(kPlanningResource);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = collator.compare(ra.data(), int32_t(ra.size()), rb.data(), int32_t(rb.size()), status);
    if (r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
  }
  const auto keys = [&] {
    const int32_t o = sign(a.GetWord(kPlanningSortKey), b.GetWord(kPlanningSortKey));
    return (flags & kOrderSortKeyDescending) ? -o : o;
  };
  CDateTime sa, ea, sb, eb;
  a.GetRange(&sa, &ea);
  b.GetRange(&sb, &eb);
  int32_t c = 0;
  if ((flags & kOrderSortKeyFirst) && (c = keys()) != 0) return c;
  if (!(flags & kOrderNoStart) && (c = sign(sa.ToUnixMilliseconds(), sb.ToUnixMilliseconds())) != 0) return c;
  if ((flags & kOrderSortKeyAfterStart) && (c = keys()) != 0) return c;
  const bool da = a.GetWord(kPlanningAllDay) != 0, db = b.GetWord(kPlanningAllDay) != 0;
  if (!(flags & kOrderNoAllDay) && da != db) return da ? -1 : 1;
  if (!(flags & kOrderNoMasterStart) && (c = sign(sa.ToUnixMilliseconds(), sb.ToUnixMilliseconds())) != 0) return c;
  if (!(flags & kOrderNoEnd) && (c = sign(eb.ToUnixMilliseconds(), ea.ToUnixMilliseconds())) != 0) return c;
  if (!(flags & kOrderNoMasterEnd) && (c = sign(eb.ToUnixMilliseconds(), ea.ToUnixMilliseconds())) != 0) return c;
  if (!(flags & kOrderNoTitle)) {
    const int r = std::u16string(a.GetText(kPlanningTitle)).compare(b.GetText(kPlanningTitle));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
  return 0;
}

void BM_AppointmentOrder_Module(benchmark::State& state) {
  if (!qzbench::BindRuntime()) {
    state.SkipWithError("no stand-in runtime");
    return;
  }
  const uint32_t flags = kOrderSets[state.range(0)];
  for (auto _ : state) {
    std::vector<IPlanningAppointment*> list = List();
    SortAppointments(list, flags);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  state.SetLabel("flags " + std::to_string(flags));
}

void BM_AppointmentOrder_StdSortIcu(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getFrench(), status));
  if (U_FAILURE(status)) {
    state.SkipWithError("no collator");
    return;
  }
  collator->setStrength(icu::Collator::SECONDARY);  // case ignored
  const uint32_t flags = kOrderSets[state.range(0)];
  for (auto _ : state) {
    std::vector<IPlanningAppointment*> list = List();
    std::sort(list.begin(), list.end(), [&](IPlanningAppointment* a, IPlanningAppointment* b) {
      return ComparePair(flags, *collator, *a, *b) < 0;
    });
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  state.SetLabel("flags " + std::to_string(flags));
}

BENCHMARK(BM_AppointmentOrder_Module)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppointmentOrder_StdSortIcu)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace appointment_order_bench
