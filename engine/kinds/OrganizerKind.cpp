/*
 * Writes an organizer as members for the browser's scripts and turns what the browser posts back
 * into changes. The client state works outwards: WriteStaticMembers gives view, labels and styles,
 * WriteStateMembers the appointments noted as changed. The event helper works inwards:
 * ParsePostedValue holds the posted members and the appointment they name, then ProcessEvent lets
 * Run apply them. Parsing must come first, as appointment events are refused without a posted
 * structure. Both sides name an appointment alike, by token in an AJAX exchange and otherwise by
 * its index plus one.
 */
#include "engine/kinds/OrganizerKind.h"

#include <algorithm>
#include <limits>
#include <string>

#include "controls/framework/element/PageSite.h"
#include "controls/framework/browser/BrowserServices.h"
#include "controls/rich/organizer/AppointmentToken.h"
#include "drawing/styles/StyleSets.h"
#include "engine/host/HostJsonContent.h"
#include "engine/host/PostedJson.h"
#include "engine/browser/PostedValues.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Colour.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

namespace {

// The step from one entry of m_tabJours to the next.
constexpr uint32_t kAgendaMsPerDay = 86400000u;
constexpr uint32_t kAgendaDayEnd = 86399000u;  // 23:59:59.000
// Page flags that end the helper's hold on what was posted after an event.
constexpr uint32_t kAgendaPageFlagOpen = 0x1;
constexpr uint32_t kAgendaPageFlag3 = 0x8;

// The array members end with "]", a comma unless last, and CR LF.
void AgendaEndArray(CJsObjectWriter& writer, bool last) {
  writer.AppendByte(']');
  if (!last) writer.AppendByte(',');
  writer.AppendText("\r\n");
}

// An hour as the time mask shows it ("H", "HH" for the hour, "MM" for the minutes,
// other characters as they stand).
std::u16string AgendaHourLabel(const std::u16string& mask, int32_t hour) {
  std::u16string out;
  for (size_t i = 0; i < mask.size();) {
    // The pair is tested before the single letter, or "HH" would be read as two separate hours. At
    // hour 9 the mask "HH:MM" gives "09:00" and "H:MM" gives "9:00"; at hour 14 both give "14:00".
    // An H at the very end of the mask fails this test and falls to the next one.
    if (mask.compare(i, 2, u"HH") == 0) {
      out += char16_t(u'0' + hour / 10);
      out += char16_t(u'0' + hour % 10);
      i += 2;
    } else if (mask[i] == u'H') {
      if (hour >= 10) out += char16_t(u'0' + hour / 10);
      out += char16_t(u'0' + hour % 10);
      ++i;
    } else if (mask.compare(i, 2, u"MM") == 0) {
      // The labels stand for full hours, so the minutes are fixed.
      out += u"00";
      i += 2;
    } else {
      out += mask[i++];
    }
  }
  return out;
}

// The day as eight digits, such as 20081201, the form that GetDayInfo and FormatDate are given
// here. The time digits that may follow are cut off.
std::u16string AgendaDayDigits(const CDateTime& day) {
  char16_t digits[kDateTimeDigitsChars] = {};
  day.FormatDigits(digits);
  return std::u16string(digits, 8);
}

// The mask of the days' labels.
constexpr std::u16string_view kAgendaDayMask = u"JJJJ J";
// The organizer's option of the month named on the first day's label.
constexpr uint32_t kAgendaFirstDayMonth = 0x200;

// Collects the members of a posted structure as texts.
class CAgendaPostedMembers final : public IPostedJsonVisitor {
 public:
  explicit CAgendaPostedMembers(std::vector<std::pair<std::string, std::u16string>>& out) : m_out(out) {}
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* /*error*/) override {
    std::u16string text;
    // A value that cannot be read as text is passed over and the visit goes on, so one odd member
    // does not cost the others.
    if (!value.ReadText(text)) return kPostedJsonGoOn;
    std::string narrow;
    for (char16_t c : name) {
      if (c > 0x7F) return kPostedJsonGoOn;  // no member of ours
      narrow.push_back(char(c));
    }
    // A name posted twice is stored twice, and CAgendaEventHelper::Member then finds the earlier
    // one.
    m_out.emplace_back(std::move(narrow), std::move(text));
    return kPostedJsonGoOn;
  }

 private:
  // Held by reference, so the caller's vector must outlive the visitor.
  std::vector<std::pair<std::string, std::u16string>>& m_out;
};

// One byte for each UTF-16 unit, with "?" for everything outside ASCII. A text with such
// characters keeps its length and cannot turn into a valid number or token by losing them.
std::string AgendaNarrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
  return out;
}

// A style of the control as the browser's scripts read it: its background, whether it
// is the control's own, its vertical border and its CSS classes.
void AgendaWriteStyle(CJsObjectWriter& writer, const char* name, const CFrameStyle& style, uint32_t controlBack) {
  writer.AddMemberName(name);
  writer.AppendByte('{');
  const uint32_t back = style.GetBackColour();
  writer.AddColourMember("m_cFond", false, 0, false, back, 255);
  // Written only when it holds; the scripts get no member at all for a background that differs
  // from the control's.
  if (back == controlBack) writer.WriteBoolean("m_bFondAssorti", false, true);
  const uint32_t border = style.GetBorderColour();
  // A border needs both a width and a plain RGB colour. Values above 0xFFFFFF are not plain RGB,
  // and for them both border members are left out.
  if (style.GetBorderWidth() > 0 && border <= 0xFFFFFFu) {
    writer.AddIntegerMember("m_nBordureV", false, style.GetBorderWidth());
    writer.AddColourMember("m_cBordureV", false, 0, true, border, 255);
  }
  const CRefBuffer& classes = style.GetStyleNames();
  writer.AddEscapedMember("m_sClasses", true, classes.GetText() ? classes.GetText() : "",
                          classes.GetText() ? classes.GetLength() : 0);
  // WriteStaticMembers writes further members after the styles, so a style is not the last member
  // of its object.
  writer.EndObject(false);
}

// The style members, each the base day style (S1) overridden by a member of the
// organizer's style set. The day kinds take the calendar's day styles; the labels,
// appointments and band the organizer's: O1 the hour scale, O2 and O3 the appointment
// and the selected one, O4 and O5 their contents, O6 the resources' labels, O7 the
// all-day band, O8 the week row, O9 the month names, O10 and O11 the titles, S12 the
// weekdays.
enum EAgendaStyleWhen : int32_t { kAgendaStyleAlways, kAgendaStylePeriodButtons, kAgendaStyleGeneration23 };
// One row of the table below: the member's name for the scripts, the style it is taken from and
// the condition for writing it. nMember is an index into the O styles or the S styles, depending
// on bOrganizer.
struct CAgendaStyleMember {
  const char* szName;
  bool bOrganizer;  // O members, else S
  int32_t nMember;
  EAgendaStyleWhen eWhen;
};
// The rows are written in this order. For the row of the period buttons bOrganizer and nMember are
// not read, because the loop takes the buttons' own frame instead.
constexpr CAgendaStyleMember kAgendaStyleMembers[] = {
    {"m_oStyleNormal", false, CCalendarStyleSet::kBaseDay, kAgendaStyleAlways},
    {"m_oStyleSelection", false, CCalendarStyleSet::kSelectedDay, kAgendaStyleAlways},
    {"m_oStyleAujourdhui", false, CCalendarStyleSet::kToday, kAgendaStyleAlways},
    {"m_oStyleSamedi", false, CCalendarStyleSet::kSaturday, kAgendaStyleAlways},
    {"m_oStyleDimanche", false, CCalendarStyleSet::kSunday, kAgendaStyleAlways},
    {"m_oStyleHorsBornes", false, CCalendarStyleSet::kOutOfRangeDay, kAgendaStyleAlways},
    {"m_oStyleHorsMois", false, CCalendarStyleSet::kOtherMonthDay, kAgendaStyleAlways},
    {"m_oStyleLibRessource", true, 6, kAgendaStyleAlways},
    {"m_oStyleLibJourSemaine", false, CCalendarStyleSet::kWeekdayHeader, kAgendaStyleAlways},
    {"m_oStyleLibNumeroSemaine", true, 8, kAgendaStyleAlways},
    {"m_oStyleLibNomMois", true, 9, kAgendaStyleAlways},
    {"m_oStyleJourneeComplete", true, 7, kAgendaStyleAlways},
    {"m_oStyleBtnSuivPrec", false, 0, kAgendaStylePeriodButtons},  // the buttons' frame
    {"m_oStyleFerie", false, CCalendarStyleSet::kHoliday, kAgendaStyleAlways},
    {"m_oStyleLibHeure", true, 1, kAgendaStyleAlways},
    {"m_oStyleRendezVous", true, 2, kAgendaStyleAlways},
    {"m_oStyleRendezVousSelect", true, 3, kAgendaStyleAlways},
    {"m_oStyleLibContenu", true, 4, kAgendaStyleAlways},
    {"m_oStyleLibContenuSelect", true, 5, kAgendaStyleAlways},
    {"m_oStyleLibTitre", true, 10, kAgendaStyleGeneration23},
    {"m_oStyleLibTitreSelect", true, 11, kAgendaStyleGeneration23},
};

}  // namespace

// ---- client state ----------------------------------------------------------------------

CAgendaClientState::CAgendaClientState(COrganizerControl& organizer)
    : CClientState(&organizer), m_organizer(organizer) {}

// The key counts from 1 so that 0 can mean an appointment the organizer does not hold: index 0
// gives key 1, index 4 gives key 5. ParsePostedValue undoes this by subtracting 1.
int32_t CAgendaClientState::KeyOf(COrganizerControl& organizer, IPlanningAppointment* appointment) {
  const int32_t index = organizer.IndexOf(appointment);
  return index < 0 ? 0 : index + 1;
}

// A position of 0 or more counts as a change of the whole view. The second number is passed on for
// property -1 and replaced by 0 for every other property.
int32_t CAgendaClientState::UpdatePosition(int32_t property, int32_t a, int32_t b) {
  if (a >= 0) NoteAllChanged();
  return CClientState::UpdatePosition(property, a, property == -1 ? b : 0);
}

// Notes one appointment for the next WriteStateMembers. A negative index names no appointment, so
// everything is noted as changed instead. Once that is so, single notes add nothing and are
// dropped.
void CAgendaClientState::NoteChanged(int32_t index) {
  if (m_bAllChanged) return;
  if (index < 0) {
    NoteAllChanged();
    return;
  }
  const int32_t key = index + 1;
  // Stored as a key, not an index, because WriteStateMembers compares with KeyOf. The search keeps
  // each key in the list once.
  if (std::find(m_changed.begin(), m_changed.end(), key) == m_changed.end()) m_changed.push_back(key);
}

void CAgendaClientState::NoteAllChanged() {
  m_bAllChanged = true;
  // The single keys are covered by the flag from here on.
  m_changed.clear();
}

// The period widened to whole days, from 00:00:00 on the first to 23:59:59 on the last. Both
// writers take the view from here, so the days and the appointments sent belong to the same range.
// Without a planning the dates keep their default value and only the times are set.
void CAgendaClientState::GetViewRange(CDateTime& start, CDateTime& end) {
  IPlanning* planning = m_organizer.GetPlanning();
  if (planning) planning->GetPeriod(&start, &end);
  start.m_nMilliseconds = 0;
  start.m_nSubMillis = 0;
  end.m_nMilliseconds = kAgendaDayEnd;
  end.m_nSubMillis = 0;
}

// Writes the members that describe the view. Each member but the closing m_eModeZoom is written as
// not the last, and that one takes the caller's last, so a new member has to go before it. A
// missing planning gives resolutions of 0 and default dates rather than a failure.
int32_t CAgendaClientState::WriteStaticMembers(bool last, CJsObjectWriter& writer) {
  IPlanning* planning = m_organizer.GetPlanning();
  CDateTime start;
  CDateTime end;
  GetViewRange(start, end);
  writer.AddDateMember("m_oDateDebut", false, start);
  writer.AddDateMember("m_oDateFin", false, end);
  static constexpr const char* kResolutions[] = {"m_nResolution", "m_nResolutionGrille", "m_nResolutionDeplacement",
                                                 "m_nResolutionTaille"};
  // Paired by position with the names above: m_nResolution takes parameter 3, m_nResolutionGrille
  // 2, m_nResolutionDeplacement 0 and m_nResolutionTaille 1. Changing the order of one array
  // requires the same change in the other.
  static constexpr int32_t kResolutionKinds[] = {3, 2, 0, 1};
  for (int i = 0; i < 4; ++i) {
    writer.AddIntegerMember(kResolutions[i], false, planning ? planning->GetParameter(kResolutionKinds[i]) : 0);
  }
  if (IPlanningAppointment* selected = m_organizer.GetSelectedAppointment()) {
    // Written in the same form as m_sID in WriteAppointment, so that the scripts can match the
    // selection with an entry of the list.
    WriteIdentifier(writer, "m_sIDSelection", *selected, false);
    writer.WriteBoolean("m_bEditTitreRDVSelection", false, selected == m_pEditTitle);
  }
  CDateTime dayStart;
  CDateTime dayEnd;
  if (planning) planning->GetDayRange(&dayStart, &dayEnd);
  writer.AddIntegerMember("m_nHeureOuvrableMin", false, dayStart.m_nMilliseconds);
  writer.AddIntegerMember("m_nHeureOuvrableMax", false, dayEnd.m_nMilliseconds);
  // The displayed hours are the same range as the working hours above; both are sent in
  // milliseconds from midnight.
  writer.AddIntegerMember("m_nHeureAfficheMin", false, dayStart.m_nMilliseconds);
  writer.AddIntegerMember("m_nHeureAfficheMax", false, dayEnd.m_nMilliseconds);
  writer.AddIntegerMember("m_nPremierJourSemaine", false, m_organizer.GetFirstDayOfWeek());
  const bool active = m_organizer.TestState0() != 0;
  const uint32_t flags = m_organizer.GetFlags();
  writer.WriteBoolean("m_bActif", false, active);
  // What the user may do needs an active organizer as well as its flag, while showing the titles
  // further down depends on the flag alone. Title editing is the reverse case: its flag forbids
  // it.
  writer.WriteBoolean("m_bDeplacementRendezVous", false, active && (flags & kOrganizerEditable));
  writer.WriteBoolean("m_bRedimensionnementRendezVous", false, active && (flags & kOrganizerResize));
  writer.WriteBoolean("m_bEditionRendezVous", false, active && !(flags & kOrganizerNoTitleEdit));
  writer.WriteBoolean("m_bSelectionPeriode", false, active && (flags & kOrganizerCreate));
  writer.WriteBoolean("m_bSupprimeParUtilisateur", false, active && (flags & 0x40));
  writer.WriteBoolean("m_bAfficherTitreRendezVous", false, (flags & kOrganizerShowTitles) != 0);
  // The organizer always shows its period buttons.
  const bool periodButtons = !m_organizer.TestState4();
  COrganizerStyleSet* styles = m_organizer.GetOrganizerStyles();
  if (periodButtons) {
    CDateTime previous;
    CDateTime next;
    if (planning) planning->GetAdjacentPeriods(&previous, &next);
    writer.AddDateMember("m_oDateDebutPrecedente", false, previous);
    writer.AddDateMember("m_oDateDebutSuivante", false, next);
    // A missing image name is sent as an empty text, so both image members are present whenever
    // the buttons are.
    const auto image = [](const COwnedString& name) { return name.Get() ? name.Get() : u""; };
    writer.AddWideStringMember("m_sImageBtnPeriodePrecedente", false, kJsEscaped,
                               styles ? image(styles->GetPreviousImage()) : u"");
    writer.AddWideStringMember("m_sImageBtnPeriodeSuivante", false, kJsEscaped,
                               styles ? image(styles->GetNextImage()) : u"");
  }
  writer.AddIntegerMember("m_eModeSuperposition", false, m_organizer.GetOptionWordA());
  const std::u16string& mask = m_organizer.GetTimeMask();
  writer.AddMemberName("m_tabFormatHeure");
  writer.AppendByte('[');
  for (int32_t hour = 0; hour < 24; ++hour) {
    const std::u16string label = AgendaHourLabel(mask, hour);
    writer.AddWideStringMember(nullptr, hour == 23, kJsEscaped, label.c_str());
  }
  AgendaEndArray(writer, false);
  writer.AddMemberName("m_tabJours");
  writer.AppendByte('[');
  CDateTime day = start;
  // The view starts at midnight and ends at 23:59:59, so the last day still passes the comparison:
  // for Monday to Sunday, Sunday 00:00 lies before the end and the next Monday 00:00 after it. The
  // list holds 42 days, six weeks, at most.
  for (int32_t n = 0; n < 42 && day.Compare(end) <= 0; ++n) {
    CDateTime next = day;
    // Worked out before the entry is written, because it decides the comma after it. A step that
    // fails to add a day also ends the list.
    const bool more = next.AddMilliseconds(kAgendaMsPerDay) && next.Compare(end) <= 0;
    writer.AppendByte('{');
    // Date words are compared, so the time of day plays no part in finding today.
    if (day.m_date.Word() == [] {
          CSystemTime now{};
          GetClock().GetLocalTime(now);
          return CDate(now.wYear, now.wMonth, now.wDay).Word();
        }()) {
      writer.WriteBoolean("m_bAujourdhui", false, true);
    }
    CCalendarDay info;
    const std::u16string digits = AgendaDayDigits(day);
    m_organizer.GetDayInfo(info, digits);
    if (info.nFlags & kDayHoliday) writer.WriteBoolean("m_bFerie", false, true);
    if (m_organizer.GetPlanningMode() == 2 && (info.nFlags & kDayOtherMonth)) {
      writer.WriteBoolean("m_bHorsPeriode", false, true);
    }
    std::u16string label = FormatDayLabel(day, n == 0);
    // The label has two parts, the day's and the week's. The bar is written even when
    // FormatDayLabel gives an empty text, so the week's part can still be told apart.
    label += u"|";
    label += m_organizer.FormatWeekLabel(day);
    writer.AddWideStringMember("m_sLibelle", true, kJsEscaped, label.c_str());
    writer.AppendByte('}');
    if (more) writer.AppendByte(',');
    if (!more) break;
    day = next;
  }
  AgendaEndArray(writer, false);
  // Without a style set none of the style members are written, nor m_bMargeFixes.
  if (styles) {
    IPageSite* page = m_organizer.GetPage();
    // Without a page the newer title styles are left out, as for a creator version of 22 or less.
    const bool generation23 = page && page->GetCreatorVersion() > 22;
    const uint32_t controlBack = m_organizer.PaintView().GetBackgroundColour();
    for (const CAgendaStyleMember& member : kAgendaStyleMembers) {
      if ((member.eWhen == kAgendaStylePeriodButtons && !periodButtons) ||
          (member.eWhen == kAgendaStyleGeneration23 && !generation23)) {
        continue;
      }
      if (member.eWhen == kAgendaStylePeriodButtons) {
        // The buttons' frame is sent as it is, without the base day style beneath it.
        AgendaWriteStyle(writer, member.szName, styles->Buttons(), controlBack);
        continue;
      }
      CElementStyle merged;
      // Merging into a local copy lets the base day style show through where the member overrides
      // nothing, and leaves the style set itself unchanged for the next row. The base day row has
      // nothing to override and skips the merge.
      merged.CopyFrom(styles->S(CCalendarStyleSet::kBaseDay));
      if (member.bOrganizer || member.nMember != CCalendarStyleSet::kBaseDay) {
        CElementStyle::MergeOverride(merged, member.bOrganizer ? styles->O(member.nMember) : styles->S(member.nMember));
      }
      AgendaWriteStyle(writer, member.szName, merged, controlBack);
    }
    if (generation23) writer.WriteBoolean("m_bMargeFixes", false, (flags & 0x2000) != 0);
  }
  int32_t minimumSide = 0;
  int32_t topHeight = 0;
  int32_t sideWidth = 0;
  GetTitleSizes(minimumSide, topHeight, sideWidth);
  writer.AddIntegerMember("m_nDimensionLateralePxConteneurMin", false, minimumSide);
  if (m_organizer.HasAllDayZone()) {
    writer.AddIntegerMember("m_nHauteurZoneJourneeComplete", false, AllDayZoneHeight(start, end));
  }
  writer.AddIntegerMember("m_nHauteurTitresHorizontal", false, topHeight);
  writer.AddIntegerMember("m_nLargeurTitresVertical", false, sideWidth);
  const int32_t planningMode = m_organizer.GetPlanningMode();
  // Modes 0 and 1 send the number of days and the week's title line, mode 2 the names of the
  // weekdays. Another mode sends neither.
  if (planningMode == 0 || planningMode == 1) {
    writer.AddIntegerMember("m_nNbJoursSemaine", false, m_organizer.GetDisplayedDayCount());
    writer.WriteBoolean("m_bLigneTitreSemaine", false, m_organizer.HasWeekTitleLine());
  } else if (planningMode == 2) {
    // The names of the weekdays from the first day of the week, taken from the week
    // that starts on Monday 1 December 2008.
    writer.AddMemberName("m_tabNomJoursSemaine");
    writer.AppendByte('[');
    const int32_t first = m_organizer.GetFirstDayOfWeek();  // 0 Sunday ... 6 Saturday
    for (int32_t i = 0; i < 7; ++i) {
      static constexpr const char16_t* kWeekOf20081201[] = {u"20081201", u"20081202", u"20081203", u"20081204",
                                                            u"20081205", u"20081206", u"20081207"};
      // The table starts on Monday while the first day counts from Sunday, hence the 6. With first
      // at 1 (Monday), i = 0 gives 7 % 7 = 0, Monday 1 December; with first at 0 (Sunday) it gives
      // 6, Sunday 7 December.
      const std::u16string name = m_organizer.FormatDate(kWeekOf20081201[(first + i + 6) % 7], u"JJJJ");
      writer.AddWideStringMember(nullptr, i == 6, kJsEscaped, name.c_str());
    }
    AgendaEndArray(writer, false);
  }
  writer.WriteBoolean("m_bAccesAuxHeuresNonAffichees", false, (flags & 0x100) != 0);
  writer.AddIntegerMember("m_eModeZoom", last, m_organizer.GetPlanningMode());
  // The wish to edit a title holds for one writing; left in place, it would open the editor again
  // at the next one.
  m_pEditTitle = nullptr;
  return 1;
}

std::u16string CAgendaClientState::FormatDayLabel(const CDateTime& day, bool first) {
  const std::u16string digits = AgendaDayDigits(day);
  const int32_t mode = m_organizer.GetPlanningMode();
  // In modes 1 and 2 a label is the day's number alone. The first of a month also names month and
  // year, but not when that day belongs to another month than the one shown. With the hiding
  // option on, days of another month get an empty label.
  if (mode == 1 || mode == 2) {
    CCalendarDay info;
    m_organizer.GetDayInfo(info, digits);
    const bool otherMonth = (info.nFlags & kDayOtherMonth) != 0;
    if (otherMonth && (m_organizer.GetOptions() & kCalendarHideOtherMonth)) return {};
    if (!otherMonth && day.m_date.m_nDay == 1) return m_organizer.FormatDate(digits, u"(MMM. AAAA) J");
    return m_organizer.FormatDate(digits, u"J");
  }
  std::u16string mask(kAgendaDayMask);
  // Applies to the first day of the view only, and the search for "M" keeps a mask that already
  // names the month from naming it twice.
  if (first && (m_organizer.GetFlags() & kAgendaFirstDayMonth) && mask.find(u'M') == std::u16string::npos) {
    mask += u" (MMM)";
  }
  return m_organizer.FormatDate(digits, mask);
}

void CAgendaClientState::GetTitleSizes(int32_t& minimumSide, int32_t& topHeight, int32_t& sideWidth) {
  // The organizer's day headers across the top and its hour scale down the side.
  minimumSide = 0;
  topHeight = m_organizer.GetHeaderRowHeight();
  sideWidth = m_organizer.GetTimeScaleSize();
}

int32_t CAgendaClientState::AllDayZoneHeight(const CDateTime& start, const CDateTime& end) {
  // As many rows as all-day appointments meet on one day of the view, one at least.
  const CListedAppointments list = m_organizer.ListPeriod(start, end);
  std::vector<std::pair<uint32_t, uint32_t>> days;  // first and last day words
  for (IPlanningAppointment* appointment : list) {
    if (appointment->GetWord(kPlanningAllDay) != 0) {
      CDateTime from;
      CDateTime to;
      appointment->GetRange(&from, &to);
      days.emplace_back(from.m_date.Word(), to.m_date.Word());
    }
  }
  int32_t rows = 1;
  for (const auto& day : days) {
    int32_t meeting = 0;
    // The greatest overlap of ranges is reached on the first day of one of them, so only first
    // days are tried. For days 1-3, 2-4 and 4-5, day 1 meets one range, day 2 two (1-3 and 2-4)
    // and day 4 two (2-4 and 4-5), which gives 2 rows. Both ends of a range count as part of it.
    for (const auto& other : days) {
      if (other.first <= day.first && day.first <= other.second) ++meeting;
    }
    rows = std::max(rows, meeting);
  }
  return rows * m_organizer.GetDayRowHeight();
}

// An ordinary page gets the key as a number, an AJAX answer the token as text. ParsePostedValue
// looks the appointment up by the same two forms, so a change here needs one there.
void CAgendaClientState::WriteIdentifier(CJsObjectWriter& writer, const char* name, IPlanningAppointment& appointment,
                                         bool last) {
  if (!IsAjaxAnswer()) {
    writer.AddIntegerMember(name, last, KeyOf(m_organizer, &appointment));
    return;
  }
  const std::string token = AppointmentTokenText(m_organizer, appointment);
  writer.AddEscapedMember(name, last, token.c_str(), int32_t(token.size()));
}

void CAgendaClientState::WriteAppointment(CJsObjectWriter& writer, IPlanningAppointment& appointment, bool last) {
  int32_t resource = -1;
  const int32_t kind = GetAppointmentKind(appointment, resource);
  writer.AppendByte('{');
  // Only kind 2 belongs to a resource; for other kinds the member is absent.
  if (kind == 2) writer.AddIntegerMember("m_nRessource", false, resource);
  writer.AddWideStringMember("m_sTitre", false, kJsEscaped, appointment.GetText(kPlanningTitle));
  // The colour of the content, and a darker shade of it behind the title.
  const uint32_t colour = m_organizer.GetAppointmentColour(appointment, false);
  writer.AddColourMember("m_cFondContenu", false, 0, true, colour, 255);
  // Special colour values are turned into RGB first, since the darkening works on the colour's
  // parts. The same shade then serves the title and, if asked for, the border.
  const uint32_t shade = COrganizerPainter::DarkenColour(SpecialColourToRgb(colour), 2);
  writer.AddColourMember("m_cFondTitre", false, 0, true, shade, 255);
  if (m_nAppointmentOptions & kAppointmentBorders) writer.AddColourMember("m_cBord", false, 0, true, shade, 255);
  CDateTime start;
  CDateTime end;
  appointment.GetRange(&start, &end);
  writer.AddDateMember("m_oDateDebut", false, start);
  writer.AddDateMember("m_oDateFin", false, end);
  writer.AddWideStringMember("m_sContenu", false, kJsEscaped, appointment.GetText(kPlanningContent));
  writer.AddWideStringMember("m_sCategorie", false, kJsEscaped, appointment.GetText(kPlanningCategory));
  writer.AddWideStringMember("m_sIDUtilisateur", false, kJsEscaped, appointment.GetText(kPlanningUser));
  writer.AddIntegerMember("m_nImportance", false, appointment.GetWord(kPlanningImportance));
  writer.AddWideStringMember("m_sImage", false, kJsEscaped, appointment.GetText(kPlanningImage));
  writer.WriteBoolean("m_bRepetee", false, appointment.IsRepeated() != 0);
  writer.AddWideStringMember("m_sBulle", false, kJsEscaped, appointment.GetText(kPlanningTooltip));
  if (!(m_nAppointmentOptions & kAppointmentNoIndex)) {
    // This index counts from 0, unlike the key: key 1 is sent as 0, and an appointment the
    // organizer does not hold as -1.
    writer.AddIntegerMember("m_nIndice", false, KeyOf(m_organizer, &appointment) - 1);
  }
  writer.WriteBoolean("m_bJourneeEntiere", false, appointment.GetWord(kPlanningAllDay) != 0);
  // An appointment is shown over its own range: both of its ends may be stretched.
  writer.WriteBoolean("m_bSansRedimDebut", false, false);
  writer.WriteBoolean("m_bSansRedimFin", false, false);
  // The identifier closes the object, so members added later belong before it.
  WriteIdentifier(writer, "m_sID", appointment, true);
  writer.AppendByte('}');
  if (!last) writer.AppendByte(',');
  writer.AppendText("\r\n");
}

// Sends the appointments of the view that were noted as changed, or all of them after
// NoteAllChanged, and then forgets the notes. A second call with no change in between writes an
// empty list with m_bToutModifie false.
int32_t CAgendaClientState::WriteStateMembers(bool last, CJsObjectWriter& writer) {
  writer.WriteBoolean("m_bToutModifie", false, m_bAllChanged);
  CDateTime start;
  CDateTime end;
  GetViewRange(start, end);
  const CListedAppointments list = m_organizer.ListPeriod(start, end);
  std::vector<IPlanningAppointment*> written;
  for (IPlanningAppointment* appointment : list) {
    int32_t resource = -1;
    // Appointments of kind 3 are left out even when everything has changed.
    if (GetAppointmentKind(*appointment, resource) == 3) continue;
    if (m_bAllChanged || std::find(m_changed.begin(), m_changed.end(), KeyOf(m_organizer, appointment)) !=
                             m_changed.end()) {
      written.push_back(appointment);
    }
  }
  writer.AddMemberName("m_tabRendezVous");
  writer.AppendByte('[');
  // They are gathered first because the comma after each entry depends on whether another follows,
  // which is not known while the list is still being filtered.
  for (size_t i = 0; i < written.size(); ++i) WriteAppointment(writer, *written[i], i + 1 == written.size());
  AgendaEndArray(writer, last);
  // Cleared after the writing, so an exception on the way leaves the notes for the next attempt.
  m_bAllChanged = false;
  m_changed.clear();
  return 1;
}

// ---- browser events --------------------------------------------------------------------

CAgendaEventHelper::CAgendaEventHelper(COrganizerControl& organizer, bool ownedByHandler)
    : CControlEventHelper(&organizer, ownedByHandler), m_organizer(organizer) {}

// Gives back the reference to the appointment that the helper may still hold.
CAgendaEventHelper::~CAgendaEventHelper() { Reset(); }

// Drops everything taken from the last post. The pointer is cleared after the release, so calling
// this twice releases the appointment once.
void CAgendaEventHelper::Reset() {
  m_bPosted = false;
  m_members.clear();
  if (m_pAppointment) m_pAppointment->Release();
  m_pAppointment = nullptr;
  m_nAppointment = -1;
  m_oFirstDate = CDateTime();
}

// Null means the member was not posted, which callers tell apart from an empty text. The pointer
// is into m_members and holds until that list next changes, for instance in Reset.
const std::u16string* CAgendaEventHelper::Member(const char* name) const {
  for (const auto& [key, value] : m_members) {
    if (key == name) return &value;
  }
  return nullptr;
}

// False both for a missing member and for a text that is no date, so Run can refuse the event in
// either case.
bool CAgendaEventHelper::ReadDate(const char* name, CDateTime& out) const {
  const std::u16string* text = Member(name);
  if (!text) return false;
  const std::string narrow = AgendaNarrow(*text);
  return ParsePostedDate(narrow.c_str(), out);
}

// "true" and any whole number from 1 to the largest int32 count as set, so "1" is set and "0" is
// not. A missing member counts as not set.
bool CAgendaEventHelper::ReadFlag(const char* name) const {
  const std::u16string* text = Member(name);
  if (!text) return false;
  if (*text == u"true") return true;
  int64_t n = 0;
  return ParsePostedIntegerInRange(AgendaNarrow(*text), 0, std::numeric_limits<int32_t>::max(), n) && n != 0;
}

// Reads a post of up to three fields: a date, a second date and a JSON object. Null or empty text
// is handed back at once and leaves what an earlier post brought; any other text first resets the
// helper and ends in a null return. An unknown appointment is therefore reported through error,
// not through the result.
const char* CAgendaEventHelper::ParsePostedValue(const char* text, CXError* error) {
  if (!text || !*text) return text;
  Reset();
  const char* cursor = text;
  CRefBuffer field;
  bool more = TakeUpToComma(cursor, field);
  if (field.GetLength() > 0 && ParsePostedDate(field.GetText(), m_oFirstDate)) {
    if (!m_organizer.TestState4() && !IsAjax()) {
      // An ordinary post shows the period at event 15.
    } else if (!m_organizer.TestState4()) {
      // An AJAX exchange moves the view at once. ProcessEvent leaves the date alone in that case,
      // so it is not set twice.
      m_organizer.SetFirstDate(m_oFirstDate, 1);
    }
  }
  // A post with nothing after the first date leaves m_bPosted false, and ProcessEvent then accepts
  // only the period event from it.
  if (!more) return nullptr;
  more = TakeUpToComma(cursor, field);  // the second date: the scheduler's
  CDateTime second;
  if (field.GetLength() > 0 && ParsePostedDate(field.GetText(), second)) ApplySecondDate(second);
  if (!more || !cursor || !*cursor) return nullptr;
  // The structure is the last field: it runs to the end of the text, commas included.
  m_bPosted = true;
  CAgendaPostedMembers visitor(m_members);
  if (!ReadPostedJson(BrowserServicesOf(m_organizer), cursor, kHostJsonObject, visitor, error)) {
    // A structure that fails partway leaves no members at all, so Run does not work with half of
    // them.
    m_members.clear();
  }
  const std::u16string* id = Member("m_sID");
  // A post without an identifier is no error: creating an appointment needs the members but names
  // no present one.
  if (!id || id->empty()) return nullptr;
  // An AJAX exchange names the appointment by its token, an ordinary post by its key.
  IPlanningAppointment* found = nullptr;
  int32_t index = -1;
  if (IsAjax()) {
    found = FindAppointmentByToken(m_organizer, AgendaNarrow(*id).c_str(), index);
  } else {
    // The key counts from 1: a text that is not exactly one of them finds nothing.
    int64_t key = 0;
    // Key 3 becomes index 2. The lower bound of 1 also turns away 0, which KeyOf gives for an
    // appointment the organizer does not hold.
    if (ParsePostedIntegerInRange(AgendaNarrow(*id), 1, m_organizer.GetCount(), key)) {
      index = static_cast<int32_t>(key - 1);
      found = m_organizer.GetAt(index);
    }
  }
  if (!found) {
    if (error) error->SetError(IsAjax() ? errors::kErrNoAppointmentMatchesAjax : errors::kErrNoAppointmentMatches);
    return nullptr;
  }
  // The helper's own reference, kept until Reset. It keeps the appointment alive between the post
  // and its event, and also while Run deletes or changes it.
  found->AddRef();
  m_pAppointment = found;
  m_nAppointment = index;
  // The delete event works on the organizer's selection and not on m_pAppointment, so the posted
  // appointment has to be the selected one before Run. One that is already selected is not
  // selected again.
  if (!m_organizer.IsSelectedAppointment(found)) m_organizer.SelectAppointment(found, m_nAppointment, kSelectByBrowser);
  return nullptr;
}

int32_t CAgendaEventHelper::CheckEvent(int32_t event, int32_t mode, CXError* error) {
  // Events from moved to created are checked for state 0 only, whatever mode the caller gives. The
  // title and period events keep the caller's mode, and any other number is refused with an error
  // naming the control.
  if (event >= kAgendaEventMoved && event <= kAgendaEventCreated) {
    return CControlEventHelper::CheckEvent(event, kCheckState0Only, error);
  }
  if (event == kAgendaEventTitle || event == kAgendaEventPeriod) return CControlEventHelper::CheckEvent(event, mode, error);
  if (error) error->SetError(errors::kErrEventRefused, event, m_organizer.GetName());
  return kEventRefused;
}

// Carries out one appointment event with the members ParsePostedValue stored. Each case checks
// permission and reads its members before it touches the organizer, so a refused event has changed
// nothing.
int32_t CAgendaEventHelper::Run(int32_t event) {
  IPlanningAppointment* appointment = m_pAppointment;
  switch (event) {
    case kAgendaEventMoved: {
      if (!m_organizer.CanMoveAppointment(appointment)) return kEventRefused;
      CDateTime start;
      if (!ReadDate("m_oDateDebut", start)) return kEventRefused;
      // Mode 2 moves an appointment by whole days, so it keeps its present time: one at 14:30
      // dropped on another day still starts at 14:30 there.
      if (m_organizer.GetPlanningMode() == 2) {
        CDateTime present;
        CDateTime presentEnd;
        appointment->GetRange(&present, &presentEnd);
        start.m_nMilliseconds = present.m_nMilliseconds;
        start.m_nSubMillis = 0;
      }
      std::u16string resource;
      bool given = false;
      if (!ReadResource(resource, given)) return kEventRefused;
      // A null resource tells the organizer that none was posted, which differs from one posted
      // with an empty name.
      m_organizer.MoveAppointmentTo(appointment, start, given ? &resource : nullptr);
      return kEventGoOn;
    }
    case kAgendaEventResized: {
      if (!m_organizer.CanResizeAppointment(appointment)) return kEventRefused;
      CDateTime start;
      CDateTime end;
      if (!ReadDate("m_oDateDebut", start) || !ReadDate("m_oDateFin", end)) return kEventRefused;
      CDateTime present;
      CDateTime presentEnd;
      appointment->GetRange(&present, &presentEnd);
      // An end that was not stretched takes the appointment's present value in place of the posted
      // one. Both dates must still be readable, even the one that is replaced here.
      if (ReadFlag("m_bSansRedimDebut")) start = present;
      if (ReadFlag("m_bSansRedimFin")) end = presentEnd;
      m_organizer.ChangeAppointmentRange(appointment, start, end);
      return kEventGoOn;
    }
    case kAgendaEventDelete:
      if (!m_organizer.TestState0()) return kEventRefused;
      m_organizer.DeleteSelectedAppointment();
      return kEventGoOn;
    case kAgendaEventCreated: {
      if (!m_organizer.CanCreateAppointment()) return kEventRefused;
      CDateTime start;
      CDateTime end;
      if (!ReadDate("m_oDateDebut", start) || !ReadDate("m_oDateFin", end)) return kEventRefused;
      const std::u16string* title = Member("m_sTitre");
      std::u16string resource;
      bool given = false;
      if (!ReadResource(resource, given)) return kEventRefused;
      // In mode 2 a new appointment lasts all day whatever was posted; in the other modes the
      // posted flag decides.
      const bool allDay = m_organizer.GetPlanningMode() == 2 || ReadFlag("m_bJourneeEntiere");
      m_organizer.CreateAppointment(allDay, title ? *title : std::u16string(), start, end, 0xFF000001u,
                                    given ? &resource : nullptr);
      return kEventGoOn;
    }
    case kAgendaEventTitle: {
      if (!m_organizer.CanRenameAppointment(appointment)) return kEventRefused;
      const std::u16string* title = Member("m_sTitre");
      // A post without a title clears the title, just as one with an empty title does.
      m_organizer.RenameAppointment(appointment, title ? *title : std::u16string());
      return kEventGoOn;
    }
    default:
      break;
  }
  return kEventRefused;
}

int32_t CAgendaEventHelper::ProcessEvent(int32_t event, CValue* data, CXError* error) {
  // An event outside the organizer's own range drops the held post before the base class handles
  // it.
  if (event < kAgendaEventMoved || event > kAgendaEventPeriod) {
    Reset();
    return CControlEventHelper::ProcessEvent(event, data, error);
  }
  // The period event needs just the first date, so it is let through without a posted structure.
  if (event != kAgendaEventPeriod && !m_bPosted) return kEventRefused;
  // Running the event may lead to the organizer being let go elsewhere. This reference keeps it
  // alive until the page has been asked for its flags, and each way out below, the exception
  // included, gives it back.
  m_organizer.AddRef();
  int32_t answer = kEventRefused;
  try {
    if (event == kAgendaEventPeriod) {
      if (!m_organizer.TestState4()) {
        // The ordinary post's date, held back by ParsePostedValue, takes effect here. An unset
        // date leaves the view where it is, and the event still counts as handled.
        if (!IsAjax() && m_oFirstDate.IsSet()) m_organizer.SetFirstDate(m_oFirstDate, 1);
        answer = kEventGoOn;
      }
    } else {
      answer = Run(event);
    }
  } catch (...) {
    m_organizer.Release();
    throw;
  }
  IPageSite* page = m_organizer.GetPage();
  // With a page that has neither flag, the post and its appointment stay held for a later event;
  // the next post, an event of another kind or the destructor then drops them. Without a page
  // there is nothing to wait for. This also runs after a refused event.
  if (!page || (page->GetFlagsWord() & (kAgendaPageFlag3 | kAgendaPageFlagOpen))) Reset();
  m_organizer.Release();
  return answer;
}

// Row 76 of the kind catalogue.
int32_t CreateOrganizer(CElement** out, CElement* parent) { return CreateKind<COrganizerKind>(out, parent); }

}  // namespace qz
