#include "controls/rich/organizer/AppointmentOrder.h"

#include <algorithm>

#include "foundation/host/PlanningModel.h"
#include "foundation/strings/RefString.h"
#include "foundation/text/TextCompare.h"
#include "foundation/time/DateTime.h"
#include "foundation/values/EscFormatting.h"

namespace qz {

namespace {

int32_t OrderSign(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int32_t OrderCompareUnits(const std::u16string& a, const std::u16string& b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int64_t OrderMilliseconds(const CDateTime& t) { return t.IsSet() ? t.ToUnixMilliseconds() : INT64_MIN; }

}  // namespace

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
  keys.nMasterStart = keys.nStart;
  keys.nMasterEnd = keys.nEnd;
  if (IPlanningAppointment* master = appointment.GetMaster()) {
    CDateTime masterStart;
    CDateTime masterEnd;
    master->GetRange(&masterStart, &masterEnd);
    keys.nMasterStart = OrderMilliseconds(masterStart);
    keys.nMasterEnd = OrderMilliseconds(masterEnd);
    master->Release();
  }
  keys.nSortKey = appointment.GetWord(kPlanningSortKey);
  keys.nLane = appointment.GetWord(kPlanningLane);
  keys.bAllDay = appointment.GetWord(kPlanningAllDay) != 0;
  keys.bDeferred = appointment.GetWord(kPlanningDeferred) != 0;
  return keys;
}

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
  if (!(flags & kOrderNoAllDay) && a.bAllDay != b.bAllDay) return a.bAllDay ? -1 : 1;
  if (!(flags & kOrderNoMasterStart) && (c = OrderSign(a.nMasterStart, b.nMasterStart)) != 0) return c;
  if (!(flags & kOrderNoEnd) && (c = OrderSign(b.nEnd, a.nEnd)) != 0) return c;
  if (!(flags & kOrderNoMasterEnd) && (c = OrderSign(b.nMasterEnd, a.nMasterEnd)) != 0) return c;
  if (!(flags & kOrderNoTitle)) return OrderCompareUnits(a.sTitle, b.sTitle);
  return 0;
}

int32_t CompareKeysForDisplay(const CAppointmentKeys& a, const CAppointmentKeys& b) {
  if (a.bDeferred != b.bDeferred) return a.bDeferred ? 1 : -1;
  int32_t c = OrderSign(a.nSortKey, b.nSortKey);
  if (c == 0) c = OrderSign(a.nStart, b.nStart);
  if (c == 0) c = OrderSign(a.nLane, b.nLane);
  if (c == 0) c = OrderCompareUnits(a.sTitle, b.sTitle);
  return c;
}

void SortAppointments(std::vector<IPlanningAppointment*>& list, uint32_t flags, bool display) {
  std::vector<CAppointmentKeys> keys;
  keys.reserve(list.size());
  for (IPlanningAppointment* appointment : list) {
    if (appointment) keys.push_back(ReadAppointmentKeys(*appointment));
  }
  // Records are moved as indexes, so that the texts are never copied while sorting.
  std::vector<uint32_t> order(keys.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  if (display) {
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t x, uint32_t y) { return CompareKeysForDisplay(keys[x], keys[y]) < 0; });
  } else {
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t x, uint32_t y) { return CompareAppointmentKeys(flags, keys[x], keys[y]) < 0; });
  }
  list.clear();
  for (uint32_t i : order) list.push_back(keys[i].pAppointment);
}

}  // namespace qz
