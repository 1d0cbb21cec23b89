// The order of 10,000 appointments of an organizer, for each of the five flag sets the
// painters and the client state sort by, against std::sort with the same comparison,
// in one run (PairTiming.h). The peers are used at their best: each appointment's keys
// are read once before sorting, as the module does, and the ICU peer compares the
// resources by collation keys made once per appointment (a collator that ignores case,
// the locale's form of the module's folded comparison), never pair by pair.
// Counters: ns per appointment of each contender and their speeds against the module.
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
#include "bench/PairTiming.h"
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

// The keys of every appointment, read once.
std::vector<CAppointmentKeys> ReadKeys(const std::vector<IPlanningAppointment*>& list) {
  std::vector<CAppointmentKeys> keys;
  keys.reserve(list.size());
  for (IPlanningAppointment* a : list) keys.push_back(ReadAppointmentKeys(*a));
  return keys;
}

// The resources' collation keys (case ignored) replace the folded resources: the same
// comparison then orders them by the locale.
void CollateResources(icu::Collator& collator, std::vector<CAppointmentKeys>& keys) {
  std::vector<uint8_t> bytes(256);
  for (CAppointmentKeys& k : keys) {
    const char16_t* text = k.pAppointment->GetText(kPlanningResource);
    const icu::UnicodeString resource(text);
    int32_t n = collator.getSortKey(resource, bytes.data(), int32_t(bytes.size()));
    if (n > int32_t(bytes.size())) {
      bytes.resize(size_t(n));
      n = collator.getSortKey(resource, bytes.data(), int32_t(bytes.size()));
    }
    // Bytes 1..255 kept as code units, so that the code-unit order is the byte order.
    k.sResource.assign(bytes.begin(), bytes.begin() + std::max(n - 1, 0));
  }
}

void BM_AppointmentOrder_Pair(benchmark::State& state) {
  if (!qzbench::BindRuntime()) {
    state.SkipWithError("no stand-in runtime");
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getFrench(), status));
  if (U_FAILURE(status)) {
    state.SkipWithError("no collator");
    return;
  }
  collator->setStrength(icu::Collator::SECONDARY);  // case ignored
  const uint32_t flags = kOrderSets[state.range(0)];
  std::vector<qzbench::Contender> contenders;
  contenders.push_back({"module", [&] {
                          std::vector<IPlanningAppointment*> list = List();
                          SortAppointments(list, flags);
                          benchmark::DoNotOptimize(list.data());
                        }});
  const auto stdSort = [flags](std::vector<CAppointmentKeys>& keys) {
    std::sort(keys.begin(), keys.end(), [flags](const CAppointmentKeys& a, const CAppointmentKeys& b) {
      return CompareAppointmentKeys(flags, a, b) < 0;
    });
    std::vector<IPlanningAppointment*> list;
    list.reserve(keys.size());
    for (const CAppointmentKeys& k : keys) list.push_back(k.pAppointment);
    benchmark::DoNotOptimize(list.data());
  };
  contenders.push_back({"std_sort", [&] {
                          std::vector<CAppointmentKeys> keys = ReadKeys(List());
                          stdSort(keys);
                        }});
  contenders.push_back({"std_sort_icu", [&] {
                          std::vector<CAppointmentKeys> keys = ReadKeys(List());
                          if (!(flags & kOrderNoResource)) CollateResources(*collator, keys);
                          stdSort(keys);
                        }});
  qzbench::RunInRandomOrder(state, contenders, kCount);
  state.SetLabel("flags " + std::to_string(flags));
}

BENCHMARK(BM_AppointmentOrder_Pair)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace appointment_order_bench
