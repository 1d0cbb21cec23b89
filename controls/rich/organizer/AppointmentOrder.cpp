/*
 * Puts appointments in order in two ways that have to agree: comparing two sets of keys read
 * beforehand, and sorting a whole list through packed integers. ReadAppointmentKeys takes the
 * values of one appointment, and CompareAppointmentKeys or CompareKeysForDisplay goes through them
 * until a step differs. SortAppointments lists the same steps, reads the values itself, ranks the
 * resources, packs the fields and lets OrderPacked sort them. A step added, dropped or moved in a
 * comparer must change in SortAppointments too, or the two ways give different orders.
 */
#include "controls/rich/organizer/AppointmentOrder.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "foundation/host/PlanningModel.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextCompare.h"
#include "foundation/time/DateTime.h"
#include "foundation/values/EscFormatting.h"

namespace qz {

namespace {

// Compares rather than subtracts, since a difference could overflow, above all with the INT64_MIN
// of an unset time.
int32_t OrderSign(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Only the sign of compare's result is defined, so it is brought to -1, 0 or 1. The order is that
// of the code units, not of a language.
int32_t OrderCompareUnits(const std::u16string& a, const std::u16string& b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// An unset time becomes the least value: it comes first in an ascending step and last in a
// descending one, such as the end.
int64_t OrderMilliseconds(const CDateTime& t) { return t.IsSet() ? t.ToUnixMilliseconds() : INT64_MIN; }

}  // namespace

// Gives the text by which resources are matched: the key section if the text holds kEsc and a key
// can be taken out, else the whole text, then case-folded. Null and empty text give the same
// result.
std::u16string FoldResource(const char16_t* resource) {
  std::u16string text = resource ? resource : u"";
  if (text.find(kEsc) != std::u16string::npos) {
    CRefString key;
    if (ExtractEscKeySectionText(text.c_str(), key) && key.GetText()) {
      text.assign(key.GetText(), size_t(key.GetLength()));
    }
  }
  FoldCaseInPlace(text.data());
  return text;
}

// The flags are not known here, so everything either comparer may read is fetched, the master's
// times included.
CAppointmentKeys ReadAppointmentKeys(IPlanningAppointment& appointment) {
  CAppointmentKeys keys;
  keys.pAppointment = &appointment;
  keys.sResource = FoldResource(appointment.GetText(kPlanningResource));
  const char16_t* title = appointment.GetText(kPlanningTitle);
  keys.sTitle = title ? title : u"";
  CDateTime start;
  CDateTime end;
  appointment.GetRange(&start, &end);
  keys.nStart = OrderMilliseconds(start);
  keys.nEnd = OrderMilliseconds(end);
  // An appointment without a master counts as its own, so the master steps then compare its own
  // times.
  keys.nMasterStart = keys.nStart;
  keys.nMasterEnd = keys.nEnd;
  if (IPlanningAppointment* master = appointment.GetMaster()) {
    CDateTime masterStart;
    CDateTime masterEnd;
    master->GetRange(&masterStart, &masterEnd);
    keys.nMasterStart = OrderMilliseconds(masterStart);
    keys.nMasterEnd = OrderMilliseconds(masterEnd);
    // Gives back the reference from GetMaster; the times are already in the keys.
    master->Release();
  }
  keys.nSortKey = appointment.GetWord(kPlanningSortKey);
  keys.nLane = appointment.GetWord(kPlanningLane);
  keys.bAllDay = appointment.GetWord(kPlanningAllDay) != 0;
  keys.bDeferred = appointment.GetWord(kPlanningDeferred) != 0;
  return keys;
}

// The first step that differs decides, and a negative result puts a before b. The kOrderNo flags
// each take a step out, while the sort key takes part only when a flag asks for it, before or
// after the place of the start. A result of 0 means only that the steps in use agree.
int32_t CompareAppointmentKeys(uint32_t flags, const CAppointmentKeys& a, const CAppointmentKeys& b) {
  int32_t c = 0;
  const auto sortKeys = [&] {
    const int32_t order = OrderSign(a.nSortKey, b.nSortKey);
    return (flags & kOrderSortKeyDescending) ? -order : order;
  };
  if (!(flags & kOrderNoResource) && (c = OrderCompareUnits(a.sResource, b.sResource)) != 0) return c;
  if ((flags & kOrderSortKeyFirst) && (c = sortKeys()) != 0) return c;
  if (!(flags & kOrderNoStart) && (c = OrderSign(a.nStart, b.nStart)) != 0) return c;
  if ((flags & kOrderSortKeyAfterStart) && (c = sortKeys()) != 0) return c;
  // All-day appointments go before the others.
  if (!(flags & kOrderNoAllDay) && a.bAllDay != b.bAllDay) return a.bAllDay ? -1 : 1;
  if (!(flags & kOrderNoMasterStart) && (c = OrderSign(a.nMasterStart, b.nMasterStart)) != 0) return c;
  // The operands are swapped so that the later end comes first: with equal starts, 9 to 12 goes
  // before 9 to 10.
  if (!(flags & kOrderNoEnd) && (c = OrderSign(b.nEnd, a.nEnd)) != 0) return c;
  if (!(flags & kOrderNoMasterEnd) && (c = OrderSign(b.nMasterEnd, a.nMasterEnd)) != 0) return c;
  if (!(flags & kOrderNoTitle)) return OrderCompareUnits(a.sTitle, b.sTitle);
  return 0;
}

// Deferred appointments go last, whatever their sort key. No flags are read, so the sort key is
// ascending even where kOrderSortKeyDescending is in use elsewhere.
int32_t CompareKeysForDisplay(const CAppointmentKeys& a, const CAppointmentKeys& b) {
  if (a.bDeferred != b.bDeferred) return a.bDeferred ? 1 : -1;
  int32_t c = OrderSign(a.nSortKey, b.nSortKey);
  if (c == 0) c = OrderSign(a.nStart, b.nStart);
  if (c == 0) c = OrderSign(a.nLane, b.nLane);
  if (c == 0) c = OrderCompareUnits(a.sTitle, b.sTitle);
  return c;
}

// ---- sorting many --------------------------------------------------------------------
//
// Sorting reads each appointment once and turns the steps of the order into fields of
// one or a few 64-bit words, compared as plain integers: every field holds its value
// less the smallest of the list (or the largest less it, for a descending step) in as
// few bits as the list's spread needs, the first step in the highest bits. Resources
// become their rank among the list's distinct folded resources; a step over which the
// whole list agrees takes no bits. The title, when the order reads it, and then the
// place in the list decide the appointments left equal, so that the sort is stable.

namespace {

// These are indexes into COrderValues::field; the order of the steps comes from SortAppointments,
// not from this list. A Down field holds the complement of its value, so that one ascending
// compare serves both directions.
enum EOrderField : int32_t {
  kOrderFieldResource,
  kOrderFieldSortKey,
  kOrderFieldSortKeyDown,
  kOrderFieldStart,
  kOrderFieldAllDayLast,
  kOrderFieldMasterStart,
  kOrderFieldEndDown,
  kOrderFieldMasterEndDown,
  kOrderFieldLane,
  kOrderFieldDeferred,
  kOrderFieldCount
};

// One appointment's values, read once; `title` is kept as the appointment's own text (it
// is read last, and nothing is asked of the appointment while the list is sorted).
struct COrderValues {
  uint64_t field[kOrderFieldCount];
  std::u16string_view title;
};

// Flips the sign bit so that unsigned order equals signed order: INT64_MIN becomes 0, and -1 lands
// just below 0.
uint64_t OrderUnsigned(int64_t v) { return uint64_t(v) ^ (uint64_t(1) << 63); }

// The bits needed to hold 0 to spread: 0 needs none, 5 needs 3. The test against 64 comes first
// because shifting a 64-bit value by 64 is undefined.
uint32_t OrderBitsFor(uint64_t spread) {
  uint32_t bits = 0;
  while (bits < 64 && (spread >> bits) != 0) ++bits;
  return bits;
}

// Distinct resources, folded, each given its rank in the code-unit order.
class COrderResources {
 public:
  // Slots are numbered in order of first appearance and say nothing about order until Ranks is
  // applied. Raw texts that fold to the same text share a slot, and each distinct raw text is
  // folded once.
  uint32_t SlotOf(const char16_t* raw) {
    const std::u16string_view text = raw ? std::u16string_view(raw) : std::u16string_view();
    // Answers a run of equal resources without a map lookup; UINT32_MAX marks that there is no
    // last text yet.
    if (m_nLast != UINT32_MAX && text == m_sLast) return m_nLast;
    auto found = m_byRaw.find(text);
    if (found == m_byRaw.end()) {
      m_raw.emplace_back(text);
      std::u16string folded = FoldResource(m_raw.back().c_str());
      auto known = m_byFolded.find(folded);
      uint32_t slot = 0;
      if (known == m_byFolded.end()) {
        slot = uint32_t(m_folded.size());
        // This copy must come before the next line moves the text into the map.
        m_folded.push_back(folded);
        m_byFolded.emplace(std::move(folded), slot);
      } else {
        slot = known->second;
      }
      // The key has to view the copy in m_raw, not the caller's text, which may be gone by the
      // next call.
      found = m_byRaw.emplace(std::u16string_view(m_raw.back()), slot).first;
    }
    m_sLast = found->first;
    m_nLast = found->second;
    return m_nLast;
  }
  size_t Count() const { return m_folded.size(); }
  // rank[slot], in the code-unit order of the folded texts.
  std::vector<uint32_t> Ranks() const {
    std::vector<uint32_t> slots(m_folded.size());
    for (uint32_t i = 0; i < slots.size(); ++i) slots[i] = i;
    std::sort(slots.begin(), slots.end(), [&](uint32_t a, uint32_t b) { return m_folded[a] < m_folded[b]; });
    std::vector<uint32_t> rank(slots.size());
    // Turns the sorted slots around: if slot 0 is "b" and slot 1 is "a", slots is {1, 0} and the
    // ranks are 1 for slot 0 and 0 for slot 1.
    for (uint32_t r = 0; r < slots.size(); ++r) rank[slots[r]] = r;
    return rank;
  }

 private:
  std::deque<std::u16string> m_raw;  // the keys' storage: a deque never moves them
  std::unordered_map<std::u16string_view, uint32_t> m_byRaw;
  std::vector<std::u16string> m_folded;
  std::unordered_map<std::u16string, uint32_t> m_byFolded;
  std::u16string_view m_sLast;
  uint32_t m_nLast = UINT32_MAX;
};

// The words lie in the record itself, so the sort compares them without going back to the values.
// An array cannot have no elements, hence one unused word when N is 0.
template <size_t N>
struct COrderRecord {
  uint64_t k[N > 0 ? N : 1];
  uint32_t index;
};

// Expects words to hold N entries per appointment and order to have the size of values already;
// order[i] becomes the old place of the appointment that goes to i.
template <size_t N>
void OrderPacked(const std::vector<uint64_t>& words, const std::vector<COrderValues>& values, bool titles,
                 std::vector<uint32_t>& order) {
  const size_t count = values.size();
  std::vector<COrderRecord<N>> records(count);
  for (size_t i = 0; i < count; ++i) {
    if constexpr (N > 0) {
      for (size_t w = 0; w < N; ++w) records[i].k[w] = words[i * N + w];
    } else {
      records[i].k[0] = 0;
    }
    records[i].index = uint32_t(i);
  }
  std::sort(records.begin(), records.end(), [&](const COrderRecord<N>& a, const COrderRecord<N>& b) {
    if constexpr (N > 0) {
      for (size_t w = 0; w < N; ++w) {
        if (a.k[w] != b.k[w]) return a.k[w] < b.k[w];
      }
    }
    if (titles) {
      const int c = values[a.index].title.compare(values[b.index].title);
      if (c != 0) return c < 0;
    }
    // No two records share an index, so the comparison never ties and std::sort, which is not
    // stable, still has just one possible result.
    return a.index < b.index;
  });
  for (size_t i = 0; i < count; ++i) order[i] = records[i].index;
}

}  // namespace

// Reorders the list in place and drops its null entries, so it may come back shorter. With display
// set the flags are not used and the steps are those of CompareKeysForDisplay.
void SortAppointments(std::vector<IPlanningAppointment*>& list, uint32_t flags, bool display) {
  // The steps of the order, in their order.
  EOrderField steps[kOrderFieldCount];
  int32_t stepCount = 0;
  const auto step = [&](EOrderField f) { steps[stepCount++] = f; };
  const EOrderField sortKey = (flags & kOrderSortKeyDescending) ? kOrderFieldSortKeyDown : kOrderFieldSortKey;
  bool titles = true;
  if (display) {
    step(kOrderFieldDeferred);
    step(kOrderFieldSortKey);
    step(kOrderFieldStart);
    step(kOrderFieldLane);
  } else {
    if (!(flags & kOrderNoResource)) step(kOrderFieldResource);
    if (flags & kOrderSortKeyFirst) step(sortKey);
    if (!(flags & kOrderNoStart)) step(kOrderFieldStart);
    if (flags & kOrderSortKeyAfterStart) step(sortKey);
    if (!(flags & kOrderNoAllDay)) step(kOrderFieldAllDayLast);
    if (!(flags & kOrderNoMasterStart)) step(kOrderFieldMasterStart);
    if (!(flags & kOrderNoEnd)) step(kOrderFieldEndDown);
    if (!(flags & kOrderNoMasterEnd)) step(kOrderFieldMasterEndDown);
    titles = !(flags & kOrderNoTitle);
  }
  bool wants[kOrderFieldCount] = {};
  for (int32_t i = 0; i < stepCount; ++i) wants[steps[i]] = true;

  // Each appointment read once.
  std::vector<IPlanningAppointment*> kept;
  kept.reserve(list.size());
  for (IPlanningAppointment* appointment : list) {
    if (appointment) kept.push_back(appointment);
  }
  const size_t count = kept.size();
  std::vector<COrderValues> values(count);
  COrderResources resources;
  // The master is asked for only when a step reads its times; otherwise those fields get the
  // appointment's own times and are not read.
  const bool masters = wants[kOrderFieldMasterStart] || wants[kOrderFieldMasterEndDown];
  for (size_t i = 0; i < count; ++i) {
    IPlanningAppointment& a = *kept[i];
    uint64_t* f = values[i].field;
    const int32_t key = a.GetWord(kPlanningSortKey);
    f[kOrderFieldSortKey] = OrderUnsigned(key);
    // The complement turns the order around and keeps the distances: for 10 and 30, the fields
    // less their least are 20 and 0.
    f[kOrderFieldSortKeyDown] = ~OrderUnsigned(key);
    f[kOrderFieldAllDayLast] = a.GetWord(kPlanningAllDay) != 0 ? 0 : 1;
    if (display) {
      f[kOrderFieldLane] = OrderUnsigned(a.GetWord(kPlanningLane));
      f[kOrderFieldDeferred] = a.GetWord(kPlanningDeferred) != 0 ? 1 : 0;
    }
    CDateTime start;
    CDateTime end;
    a.GetRange(&start, &end);
    const int64_t s = OrderMilliseconds(start);
    const int64_t e = OrderMilliseconds(end);
    int64_t ms = s;
    int64_t me = e;
    if (masters) {
      if (IPlanningAppointment* master = a.GetMaster()) {
        CDateTime masterStart;
        CDateTime masterEnd;
        master->GetRange(&masterStart, &masterEnd);
        master->Release();
        ms = OrderMilliseconds(masterStart);
        me = OrderMilliseconds(masterEnd);
      }
    }
    f[kOrderFieldStart] = OrderUnsigned(s);
    f[kOrderFieldMasterStart] = OrderUnsigned(ms);
    f[kOrderFieldEndDown] = ~OrderUnsigned(e);
    f[kOrderFieldMasterEndDown] = ~OrderUnsigned(me);
    if (wants[kOrderFieldResource]) f[kOrderFieldResource] = resources.SlotOf(a.GetText(kPlanningResource));
    if (titles) {
      const char16_t* title = a.GetText(kPlanningTitle);
      values[i].title = title ? std::u16string_view(title) : std::u16string_view();
    }
  }
  if (wants[kOrderFieldResource]) {
    const std::vector<uint32_t> rank = resources.Ranks();
    // Until here the field holds a slot; ranks can be given only once the whole list has been
    // seen.
    for (COrderValues& v : values) v.field[kOrderFieldResource] = rank[v.field[kOrderFieldResource]];
  }

  // Each step's least value and the bits of its spread; steps of no spread are dropped.
  uint64_t least[kOrderFieldCount] = {};
  uint32_t bits[kOrderFieldCount] = {};
  for (int32_t i = 0; i < stepCount; ++i) {
    const EOrderField f = steps[i];
    uint64_t lo = UINT64_MAX;
    uint64_t hi = 0;
    for (const COrderValues& v : values) {
      lo = std::min(lo, v.field[f]);
      hi = std::max(hi, v.field[f]);
    }
    least[f] = lo;
    // With an empty list lo and hi still have their starting values and hi - lo would mean
    // nothing, hence the test of count.
    bits[f] = count ? OrderBitsFor(hi - lo) : 0;
  }
  // The layout: fields packed from the first step on, a field never split over words.
  struct CPlace {
    EOrderField field;
    uint32_t word;
    uint32_t shift;
  };
  std::vector<CPlace> places;
  uint32_t words = 0;
  // Starting at a full word makes the first field open word 0.
  uint32_t used = 64;
  for (int32_t i = 0; i < stepCount; ++i) {
    const EOrderField f = steps[i];
    if (bits[f] == 0) continue;
    // Fields of 40, 20 and 10 bits give word 0 at shift 24, word 0 at shift 4, then word 1 at
    // shift 54, as the 4 bits left are too few.
    if (used + bits[f] > 64) {
      ++words;
      used = 0;
    }
    used += bits[f];
    places.push_back({f, words - 1, 64 - used});
  }
  // The words start at zero, which the OR below relies on.
  std::vector<uint64_t> packed(count * words);
  for (size_t i = 0; i < count; ++i) {
    for (const CPlace& p : places) {
      // Taking off the least value makes the field fit its bits: starts of 1000, 1005 and 1003
      // become 0, 5 and 3 in three bits.
      packed[i * words + p.word] |= (values[i].field[p.field] - least[p.field]) << p.shift;
    }
  }
  std::vector<uint32_t> order(count);
  switch (words) {
    case 0: OrderPacked<0>(packed, values, titles, order); break;
    case 1: OrderPacked<1>(packed, values, titles, order); break;
    case 2: OrderPacked<2>(packed, values, titles, order); break;
    case 3: OrderPacked<3>(packed, values, titles, order); break;
    case 4: OrderPacked<4>(packed, values, titles, order); break;
    case 5: OrderPacked<5>(packed, values, titles, order); break;
    case 6: OrderPacked<6>(packed, values, titles, order); break;
    case 7: OrderPacked<7>(packed, values, titles, order); break;
    // There are at most eight steps and each opens at most one word, so this case means exactly
    // eight.
    default: OrderPacked<8>(packed, values, titles, order); break;
  }
  // The list is untouched up to here, so a failed allocation above leaves it as it was. clear
  // keeps the capacity, so the pushes below need no new memory.
  list.clear();
  for (uint32_t i : order) list.push_back(kept[i]);
}

}  // namespace qz
