/*
 * Describes a scheduler to the browser's scripts and reads back the resource index they post. The
 * client state extends the agenda's: its static writer appends scheduler members after the base
 * ones, and its state writer puts the resource list before them. Which members appear depends on
 * the orientation, the page format and whether the page run mode is 0. Resources travel by
 * position in the list, so the event helper turns a posted index back into the resource's text.
 */
#include "engine/kinds/SchedulerKind.h"

#include <string>

#include "controls/framework/browser/BrowserServices.h"
#include "engine/browser/PostedValues.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/KindCreator.h"
#include "engine/page/Page.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

namespace {

// Page-description formats that changed what the client state carries.
constexpr uint32_t kSchFormatResourcesAlways = 7116;
constexpr uint32_t kSchFormatResourceIndex = 7117;

// The number of '|' in a title-line format.
int32_t SchBarsOf(const std::u16string& format) {
  int32_t n = 0;
  for (char16_t c : format) n += c == u'|' ? 1 : 0;
  return n;
}

// Non-ASCII characters become '?' instead of being cut to a byte. A plain cut would turn U+0131
// into '1' and let the integer parser accept it as a digit.
std::string SchNarrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
  return out;
}

}  // namespace

// ---- client state ----------------------------------------------------------------------

CSchedulerClientState::CSchedulerClientState(CSchedulerControl& scheduler)
    : CAgendaClientState(scheduler), m_scheduler(scheduler) {}

int32_t CSchedulerClientState::GetHourHeight() {
  const std::u16string& mask = m_scheduler.GetTimeMask();
  const int32_t own = m_scheduler.GetTimeScaleSizeWord();
  // Zero or a negative size word counts as not set and falls through to the size derived from the
  // time mask.
  if (own > 0) return own;
  return mask.find(u"MM") != std::u16string::npos ? 60 : 48;
}

void CSchedulerClientState::GetViewRange(CDateTime& start, CDateTime& end) {
  m_scheduler.GetDisplayedRange(start, end);
}

void CSchedulerClientState::GetTitleSizes(int32_t& minimumSide, int32_t& topHeight, int32_t& sideWidth) {
  minimumSide = 0;
  const bool timeScale = !m_scheduler.ShowsWholeDays();
  if (IsVertical()) {
    sideWidth = timeScale ? GetHourHeight() : 144;
    topHeight = m_scheduler.GetSizeWord(1);
  } else {
    sideWidth = m_scheduler.GetSizeWord(1);
    // Two day rows are reserved here whichever title lines WriteStaticMembers announces.
    topHeight = 2 * m_scheduler.GetDayRowHeight();
  }
}

// The answer is 2 when the appointment's resource is in the list and 3 when it is not; in the
// latter case the resource output is left negative and must not be used as an index.
int32_t CSchedulerClientState::GetAppointmentKind(IPlanningAppointment& appointment, int32_t& resource) {
  resource = m_scheduler.FindResource(appointment.GetText(kPlanningResource));
  return resource < 0 ? 3 : 2;
}

int32_t CSchedulerClientState::WriteStaticMembers(bool last, CJsObjectWriter& writer) {
  // The base is told it is not last, because m_eModeAffichage at the end of this method is written
  // in every case and carries the caller's flag. Optional members in between pass false for the
  // same reason.
  CAgendaClientState::WriteStaticMembers(false, writer);
  IPlanning* planning = m_scheduler.GetPlanning();
  const bool timeScale = !m_scheduler.ShowsWholeDays();
  CDateTime first;
  const bool changed = m_scheduler.TakeFirstVisible(first);
  const bool fullWrite = BrowserServicesOf(m_scheduler).GetPageRunMode(m_scheduler) == 0;
  // The first visible time is sent when it changed, and also in run mode 0 even without a change.
  // Only a changed time is fitted to the planning's day below.
  if (changed || fullWrite) {
    if (changed && planning) {
      // The time is brought into the planning object's day.
      CDateTime dayStart;
      CDateTime dayEnd;
      planning->GetDayRange(&dayStart, &dayEnd);
      // Only the milliseconds are compared and replaced, so the date part stays. With a day
      // starting at 28800000, a time of 23400000 is raised to 28800000.
      if (first.m_nMilliseconds < dayStart.m_nMilliseconds) first.m_nMilliseconds = dayStart.m_nMilliseconds;
      if (first.m_nMilliseconds > dayEnd.m_nMilliseconds) first.m_nMilliseconds = dayEnd.m_nMilliseconds;
    }
    writer.AddDateMember("m_oDateDateHeure1erLigneVisible", false, first);
  }
  const int32_t resource = m_scheduler.TakeFirstVisibleResource();
  // -1 means there is no resource position to send, and the member is then left out.
  if (resource != -1) writer.AddIntegerMember("m_n1erRessourceVisible", false, resource);
  const int32_t graduation = m_scheduler.GetSizeWord(4);
  writer.AddIntegerMember("m_nDimensionPxGraduation", false, graduation);
  if (IsVertical()) {
    writer.AddIntegerMember("m_nHauteurLibJour", false, m_scheduler.GetSizeWord(2));
  } else {
    // The number of bars selects the title lines: none gives neither, one gives the month line,
    // two or more give the month line and the double day line.
    const int32_t bars = SchBarsOf(m_scheduler.GetDayHeaderFormat());
    writer.WriteBoolean("m_bLigneTitreMois", false, bars >= 1);
    writer.WriteBoolean("m_bLigneTitreSemaine", false, (m_scheduler.GetFlags() & 0x1000) != 0);
    writer.WriteBoolean("m_bLigneTitreHeure", false, timeScale);
    writer.WriteBoolean("m_bLigneTitreJourDouble", false, bars >= 2);
    if (timeScale) {
      const int32_t height = GetHourHeight();
      // Rounds up so that a partly filled graduation counts: 60 pixels at 25 each give (60 + 24) /
      // 25 = 3. A graduation of zero or less would break the division, so the height itself is
      // used.
      writer.AddIntegerMember("m_nNbGraduationParHeureAffichee", false,
                              graduation > 0 ? (height + graduation - 1) / graduation : height);
    }
  }
  // Page descriptions before 7117 place the resources with a size of their own.
  if (CPage::IsPageFormatBefore(&m_scheduler, kSchFormatResourceIndex)) {
    writer.AddIntegerMember("m_nDimensionLateralePxRessource", false,
                            IsVertical() ? m_scheduler.GetLayoutResourceSize() : m_scheduler.GetSizeWord(1));
  }
  writer.AddIntegerMember("m_eModeAffichage", last, m_scheduler.GetDisplayMode());
  return 1;
}

int32_t CSchedulerClientState::WriteStateMembers(bool last, CJsObjectWriter& writer) {
  // Page descriptions before 7116 take the resources with every state, before 7117
  // with their index.
  if (m_bAllChanged || CPage::IsPageFormatBefore(&m_scheduler, kSchFormatResourcesAlways) ||
      BrowserServicesOf(m_scheduler).GetPageRunMode(m_scheduler) == 0) {
    // Formats before 7116 meet both tests. Format 7116 itself writes the list only after a full
    // change or in run mode 0, but still with the index.
    const bool indexed = CPage::IsPageFormatBefore(&m_scheduler, kSchFormatResourceIndex);
    writer.AddMemberName("m_tabRessources");
    writer.AppendByte('[');
    const int32_t count = m_scheduler.GetResourceCount();
    for (int32_t i = 0; i < count; ++i) {
      // Text 1 is the caption shown to the user; ReadResource takes text 0 of the same row when an
      // index comes back. Both sides therefore rely on the same row order.
      const std::u16string caption = m_scheduler.GetResourceText(i, 1);
      writer.AppendByte('{');
      if (indexed) writer.AddIntegerMember("m_nRessource", false, i);
      writer.AddWideStringMember("m_sNomAffiche", true, kJsEscaped, caption.c_str());
      writer.AppendByte('}');
      if (i + 1 < count) writer.AppendByte(',');
    }
    writer.AppendText("],\r\n");
  }
  // The base writes last and receives the caller's flag, so the resource array above has to end
  // with its own comma.
  return CAgendaClientState::WriteStateMembers(last, writer);
}

// ---- browser events --------------------------------------------------------------------

bool CSchedulerEventHelper::ReadResource(std::u16string& resource, bool& given) {
  // Both outputs are reset first, so a missing member, a text that is not a number or an index
  // outside the list leaves an empty resource and given false.
  given = false;
  resource.clear();
  const std::u16string* text = Member("m_nRessource");
  int32_t index = -1;
  if (!text || !ParsePostedInteger(SchNarrow(*text).c_str(), false, index)) return false;
  // With 3 resources, 0 to 2 pass; -1 and 3 are refused before the list is read.
  if (index < 0 || index >= m_scheduler.GetResourceCount()) return false;
  resource = m_scheduler.GetResourceText(index, 0);
  given = true;
  return true;
}

// Row 80 of the kind catalogue.
int32_t CreateScheduler(CElement** out, CElement* parent) { return CreateKind<CSchedulerKind>(out, parent); }

}  // namespace qz
