/*
 * Turns calls made with plain integers and UTF-16 pointers into operations on the calendar,
 * organizer and scheduler controls. The three facades form a chain, scheduler over organizer over
 * calendar, and each level keeps its own typed reference to the one control behind it. The
 * noexcept methods do their work on the control inside GuardedEntry, since an exception leaving
 * them would end the program. Dates parsed here are checked before the control is changed. Text
 * answers are mostly parked in m_sText, so such a pointer holds only until another text getter
 * runs.
 */
#include "controls/rich/scheduler/CalendarFamilyFacade.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls/rich/calendar/CalendarControl.h"
#include "controls/rich/organizer/OrganizerControl.h"
#include "controls/rich/scheduler/SchedulerControl.h"
#include "drawing/styles/StyleSets.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/errors/XError.h"
#include "foundation/time/DateTime.h"

namespace qz {

namespace {

// Building a view from a pointer reads up to the terminator, which is undefined for null; null
// therefore becomes an empty view.
std::u16string_view FamText(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// "HHMM" of a time of day.
std::u16string FamHhmm(const CDateTime& time) {
  // Whole minutes, wrapped at 1440. 34,200,000 ms gives 570 minutes, so h is 9, m is 30 and the
  // text is "0930"; seconds are cut off, not rounded. A full day, 86,400,000 ms, wraps to "0000".
  const uint32_t minutes = (time.m_nMilliseconds / 60000u) % (24u * 60u);
  const uint32_t h = minutes / 60u;
  const uint32_t m = minutes % 60u;
  // The wrap above keeps h within 23 and m within 59, so two digits are enough for both and the
  // result has four characters.
  return {char16_t(u'0' + h / 10), char16_t(u'0' + h % 10), char16_t(u'0' + m / 10), char16_t(u'0' + m % 10)};
}

}  // namespace

// ---- the calendar ------------------------------------------------------------------------

CElementFacade* CCalendarControl::CreateFacade() {
  // Each control class of the family overrides this to build the facade of its own level; an
  // inherited version would give a facade without the operations added further down. The pointer
  // returned is the same object that ReplaceFacade was given.
  auto* facade = new CCalendarFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// The control goes to the base as its base type and is also kept here under its own type, so the
// methods below need no cast.
CCalendarFacade::CCalendarFacade(CCalendarControl& calendar) : CExtendedControlFacade(calendar), m_calendar(calendar) {}

void CCalendarFacade::SetCalendarOptions(uint32_t bits, int32_t on) noexcept {
  // bits is a mask and may hold several options at once; options outside it keep their state. With
  // options 0101, switching on 0010 gives 0111, and switching off 0001 gives 0100.
  GuardedEntry([&] { m_calendar.SetOptions(on ? (m_calendar.GetOptions() | bits) : (m_calendar.GetOptions() & ~bits)); });
}
int32_t CCalendarFacade::TestCalendarOptions(uint32_t bits) noexcept {
  // Answers 1 only when all the bits asked for are set: options 01 tested with 11 gives 0. An
  // empty mask gives 1.
  return GuardedEntry([&]() -> int32_t { return (m_calendar.GetOptions() & bits) == bits ? 1 : 0; });
}
const char16_t* CCalendarFacade::GetTitleFormat() noexcept {
  // The text is copied into m_sText because the pointer must outlive this call. The other text
  // getters assign the same member, so a caller that needs two texts has to copy the first before
  // asking for the second.
  return GuardedEntry([&]() -> const char16_t* { return (m_sText = m_calendar.GetTitleFormat()).c_str(); });
}
void CCalendarFacade::SetTitleFormat(const char16_t* text) noexcept {
  GuardedEntry([&] { m_calendar.SetTitleFormat(FamText(text)); });
}
const char16_t* CCalendarFacade::GetWeekdayLetters() noexcept {
  return GuardedEntry([&]() -> const char16_t* { return (m_sText = m_calendar.GetWeekdayLettersText()).c_str(); });
}
void CCalendarFacade::SetWeekdayLetters(const char16_t* text) noexcept {
  GuardedEntry([&] { m_calendar.SetWeekdayLettersText(FamText(text)); });
}
const char16_t* CCalendarFacade::GetAuxCaption() noexcept {
  return GuardedEntry([&]() -> const char16_t* { return (m_sText = m_calendar.GetCaption()).c_str(); });
}
void CCalendarFacade::SetAuxCaption(const char16_t* text) noexcept {
  GuardedEntry([&] { m_calendar.SetCaption(FamText(text)); });
}
void CCalendarFacade::SetFirstDayOfWeek(int32_t day) noexcept {
  GuardedEntry([&] { m_calendar.SetFirstDayOfWeek(day); });
}
int32_t CCalendarFacade::GetFirstDayOfWeek() noexcept {
  return GuardedEntry([&] { return m_calendar.GetFirstDayOfWeek(); });
}
void CCalendarFacade::SetTodayOverride(const char16_t* date) noexcept {
  GuardedEntry([&] { m_calendar.SetTodayOverride(FamText(date)); });
}
void CCalendarFacade::SetDisplayedMonthOverride(const char16_t* date) noexcept {
  GuardedEntry([&] { m_calendar.SetMonthOverride(FamText(date)); });
}
void CCalendarFacade::SetRangeOverride(const char16_t* minimum, const char16_t* maximum) noexcept {
  // The two ends are converted separately, so one may be null and reach the control as an empty
  // text while the other holds a date.
  GuardedEntry([&] { m_calendar.SetRangeOverride(FamText(minimum), FamText(maximum)); });
}

// ---- the organizer -----------------------------------------------------------------------

CElementFacade* COrganizerControl::CreateFacade() {
  auto* facade = new COrganizerFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

COrganizerFacade::COrganizerFacade(COrganizerControl& organizer) : CCalendarFacade(organizer), m_organizer(organizer) {}

void COrganizerFacade::SetFlagBit(int32_t bit, int32_t on) noexcept {
  GuardedEntry([&] {
    // bit is a position, not a mask, and must lie in 0 to 31, as a longer shift of a 32-bit value
    // is undefined. Bit 3 gives mask 8, so flags 0001 become 1001 when switched on.
    const uint32_t mask = 1u << bit;
    m_organizer.SetFlags(on ? (m_organizer.GetFlags() | mask) : (m_organizer.GetFlags() & ~mask));
  });
}
int32_t COrganizerFacade::GetFlagBit(int32_t bit) noexcept {
  // The & binds tighter than the ?:, so the wanted bit is moved to the lowest place, isolated and
  // then turned into 1 or 0. Flags 1001 with bit 3 shift to 1 and answer 1.
  return GuardedEntry([&] { return (m_organizer.GetFlags() >> bit) & 1u ? 1 : 0; });
}

int32_t COrganizerFacade::AddAppointment(const char16_t* start, const char16_t* end, const char16_t* resource,
                                         int32_t extra) noexcept {
  return GuardedEntry(0, [&]() -> int32_t {
    // The organizer may have no planning object; the answer is then 0 and nothing is parsed or
    // added.
    IPlanning* planning = m_organizer.GetPlanning();
    if (!planning) return 0;
    CDateTime from;
    CDateTime to;
    // SetFromText answers 0 on success. An end before the start is refused, while an end equal to
    // the start is accepted. The test comes before Add, so a refused call leaves the planning as
    // it was.
    if (from.SetFromText(FamText(start)) != 0 || to.SetFromText(FamText(end)) != 0 || to.Compare(from) < 0) return 0;
    IPlanningAppointment* made = planning->Add(0, &from, &to, 0xFF000001u, extra, 0, 0, 0);
    if (!made) return 0;
    // The resource is written only when the text is not empty, and before AdoptResource below, so
    // that the scheduler receives an appointment that already carries its resource text.
    if (resource && *resource) made->SetText(kPlanningResource, resource);
    // This method also serves a plain organizer, for which the cast gives null and the step is
    // skipped.
    if (auto* scheduler = dynamic_cast<CSchedulerControl*>(&m_organizer)) scheduler->AdoptResource(*made);
    // Sent last, once the appointment is complete; the early returns above change nothing and so
    // notify nobody.
    m_organizer.PainterNotify(1, 0);
    return 1;
  });
}
void COrganizerFacade::ClearAppointments() noexcept { GuardedEntry([&] { m_organizer.ClearAppointments(); }); }
void COrganizerFacade::SetOptionWordA(int32_t value) noexcept {
  GuardedEntry([&] { m_organizer.SetOptionWordA(value); });
}
int32_t COrganizerFacade::GetOptionWordA() noexcept {
  return GuardedEntry([&] { return m_organizer.GetOptionWordA(); });
}
void COrganizerFacade::SetFlag0(int32_t on) noexcept {
  // The numbered flag pairs, 0 to 9 and 11 to 13, are fixed-position forms of SetFlagBit and
  // GetFlagBit. They share one flag word in the organizer, so changing one flag rewrites that word
  // with the other bits kept.
  GuardedEntry([&] { SetFlagBit(0, on); });
}
int32_t COrganizerFacade::GetFlag0() noexcept {
  return GuardedEntry([&] { return GetFlagBit(0); });
}
void COrganizerFacade::SetFlag1(int32_t on) noexcept {
  GuardedEntry([&] { SetFlagBit(1, on); });
}
int32_t COrganizerFacade::GetFlag1() noexcept {
  return GuardedEntry([&] { return GetFlagBit(1); });
}
void COrganizerFacade::SetPlanningFirstDay(int32_t day) noexcept {
  GuardedEntry([&] { m_organizer.SetFirstDayOfWeek(day); });
}
int32_t COrganizerFacade::GetPlanningFirstDay() noexcept {
  return GuardedEntry([&] { return m_organizer.GetFirstDayOfWeek(); });
}
void COrganizerFacade::SetFlag2(int32_t on) noexcept {
  GuardedEntry([&] { SetFlagBit(2, on); });
}
int32_t COrganizerFacade::GetFlag2() noexcept {
  return GuardedEntry([&] { return GetFlagBit(2); });
}
int32_t COrganizerFacade::GetPlanningMode() noexcept {
  return GuardedEntry([&] { return m_organizer.GetPlanningMode(); });
}
int32_t COrganizerFacade::GetPlanningOption() noexcept {
  // Without a planning object the answer is 0, which a caller cannot tell from an option whose
  // value is 0. The two getters that follow work the same way.
  return GuardedEntry([&] { return m_organizer.GetPlanning() ? m_organizer.GetPlanning()->GetOption() : 0; });
}
int32_t COrganizerFacade::GetPlanningRestriction() noexcept {
  return GuardedEntry([&] { return m_organizer.GetPlanning() ? m_organizer.GetPlanning()->IsRestricted() : 0; });
}
int32_t COrganizerFacade::GetPlanningAllDayZone() noexcept {
  return GuardedEntry([&] { return m_organizer.GetPlanning() ? m_organizer.GetPlanning()->HasAllDayZone() : 0; });
}
const char16_t* COrganizerFacade::GetDayRangeStart() noexcept {
  return GuardedEntry([&]() -> const char16_t* {
    CDateTime start;
    CDateTime end;
    // GetDayRange fills both ends, so both are passed although only one is returned. Without a
    // planning object, a default CDateTime is formatted instead.
    if (m_organizer.GetPlanning()) m_organizer.GetPlanning()->GetDayRange(&start, &end);
    return (m_sText = FamHhmm(start)).c_str();
  });
}
const char16_t* COrganizerFacade::GetDayRangeEnd() noexcept {
  return GuardedEntry([&]() -> const char16_t* {
    CDateTime start;
    CDateTime end;
    if (m_organizer.GetPlanning()) m_organizer.GetPlanning()->GetDayRange(&start, &end);
    return (m_sText = FamHhmm(end)).c_str();
  });
}
// Both view templates answer the same constant. It does not pass through m_sText, so later text
// getters leave this pointer's text alone.
const char16_t* COrganizerFacade::GetViewTemplate() noexcept { return kOrganizerViewText; }
const char16_t* COrganizerFacade::GetViewTemplate2() noexcept { return kOrganizerViewText; }
void COrganizerFacade::SetFlag3(int32_t on) noexcept {
  GuardedEntry([&] { SetFlagBit(3, on); });
}
int32_t COrganizerFacade::GetFlag3() noexcept {
  return GuardedEntry([&] { return GetFlagBit(3); });
}
void COrganizerFacade::SetFlag4(int32_t on) noexcept {
  GuardedEntry([&] { SetFlagBit(4, on); });
}
int32_t COrganizerFacade::GetFlag4() noexcept {
  return GuardedEntry([&] { return GetFlagBit(4); });
}
void COrganizerFacade::SetFlag5(int32_t on) noexcept {
  GuardedEntry([&] { SetFlagBit(5, on); });
}
int32_t COrganizerFacade::GetFlag5() noexcept {
  return GuardedEntry([&] { return GetFlagBit(5); });
}
void COrganizerFacade::ShowPeriodOf(const char16_t* date) noexcept {
  GuardedEntry([&] {
    CDateTime day;
    // A text that does not parse, null included if the empty text is refused, leaves the displayed
    // period unchanged.
    if (day.SetFromText(FamText(date)) == 0) m_organizer.SetFirstDate(day, 2);
  });
}
void COrganizerFacade::SetAttributeItem(int32_t attribute, const char16_t* item) noexcept {
  GuardedEntry([&] { m_organizer.Attributes().SetItem(attribute, item ? item : u"", 0); });
}
const char16_t* COrganizerFacade::GetAttributeItem(int32_t attribute) noexcept {
  return GuardedEntry([&]() -> const char16_t* {
    const char16_t* name = m_organizer.Attributes().GetItemName(attribute);
    // A string cannot be assigned from a null pointer, so an item without a name gives an empty
    // text.
    return (m_sText = name ? name : u"").c_str();
  });
}
void COrganizerFacade::SetFillMode(int32_t mode) noexcept {
  GuardedEntry([&] {
    // Property 67's rules, mode 1 taken as it comes.
    if (mode < 0 || mode > 3) return;
    // Read before the field is overwritten, because the refill below depends on whether the mode
    // really changed.
    const int32_t previous = m_organizer.GetFillMode();
    m_organizer.Attributes().m_nFillMode = mode;
    // kFillNone clears the appointments even when it was already the mode. Modes 2 and 3 fill at
    // once, but only on a change: going from 2 to 3 fills, setting 3 again does not.
    if (mode == kFillNone) {
      m_organizer.ClearAppointments();
    } else if (mode != previous && mode >= 2) {
      // This setter has no way to hand an error back, so the fill reports into a local record and
      // its result is dropped; the new mode stays set either way.
      CXError error;
      (void)m_organizer.FillFromBoundData(&error);
    }
  });
}
int32_t COrganizerFacade::GetFillMode() noexcept {
  return GuardedEntry([&] { return m_organizer.GetFillMode(); });
}
void COrganizerFacade::SetFacadeWords(int32_t first, int32_t second) noexcept {
  GuardedEntry([&] { m_organizer.FacadeWords() = {first, second}; });
}
void COrganizerFacade::GetFacadeWords(int32_t* first, int32_t* second) noexcept {
  GuardedEntry([&] {
    // Either pointer may be null when the caller wants only one of the two words.
    if (first) *first = m_organizer.FacadeWords()[0];
    if (second) *second = m_organizer.FacadeWords()[1];
  });
}
void COrganizerFacade::SetViewKind(int32_t kind) noexcept { GuardedEntry([&] { m_organizer.SetViewKind(kind); }); }
int32_t COrganizerFacade::GetViewKind() noexcept {
  return GuardedEntry([&] { return m_organizer.GetViewKind(); });
}
void COrganizerFacade::SetFlag6(int32_t on) noexcept {
  GuardedEntry([&] { SetFlagBit(6, on); });
}
int32_t COrganizerFacade::GetFlag6() noexcept {
  return GuardedEntry([&] { return GetFlagBit(6); });
}
int32_t COrganizerFacade::Fill(CXError* error) noexcept {
  return GuardedEntry(0, error, [&]() -> int32_t {
    // The bound source is reset before the fill, a step that SetFillMode does not take. Calling
    // this again therefore starts from a reset source each time.
    m_organizer.ResetBoundSource(kOrganizerFillReadAhead);
    return m_organizer.FillFromBoundData(error) ? 1 : 0;
  });
}
int32_t COrganizerFacade::HasNoAppointment() noexcept {
  // The sense is inverted: 1 means that the organizer holds no appointment.
  return GuardedEntry(1, [&]() -> int32_t { return m_organizer.GetCount() == 0 ? 1 : 0; });
}
IPlanning* COrganizerFacade::GetPlanningObject() noexcept {
  // The result can be null, as the null tests in the other planning getters show, and it is a
  // plain pointer that hands over no ownership.
  return GuardedEntry([&] { return m_organizer.GetPlanning(); });
}
int32_t COrganizerFacade::GetThirdPeriodWord() noexcept {
  return GuardedEntry([&] { return m_organizer.GetThirdPeriodWord(); });
}
void COrganizerFacade::SetThirdPeriodWord(int32_t value) noexcept {
  GuardedEntry([&] { m_organizer.SetThirdPeriodWord(value); });
}
int32_t COrganizerFacade::QueryPainter() noexcept {
  return GuardedEntry([&] { return 0; });
}
void COrganizerFacade::SetDayRowHeight(int32_t height) noexcept {
  GuardedEntry([&] {
    // The height lives in the style set, not in the control itself; without a style set the call
    // has no effect.
    if (COrganizerStyleSet* styles = m_organizer.GetOrganizerStyles()) styles->SetW(4, height);
  });
}
int32_t COrganizerFacade::GetDayRowHeight() noexcept {
  return GuardedEntry(20, [&] { return m_organizer.GetDayRowHeight(); });
}
void COrganizerFacade::SetTimeScaleSize(int32_t size) noexcept {
  GuardedEntry([&] { m_organizer.SetTimeScaleSizeWord(size); });
}
int32_t COrganizerFacade::GetTimeScaleSize() noexcept {
  return GuardedEntry(48, [&] { return m_organizer.GetTimeScaleSize(); });
}
void COrganizerFacade::SetFlag7(int32_t on) noexcept {
  GuardedEntry([&] { SetFlagBit(7, on); });
}
int32_t COrganizerFacade::GetFlag7() noexcept {
  return GuardedEntry([&] { return GetFlagBit(7); });
}
void COrganizerFacade::SetFlag8(int32_t on) noexcept {
  GuardedEntry([&] { SetFlagBit(8, on); });
}
int32_t COrganizerFacade::GetFlag8() noexcept {
  return GuardedEntry([&] { return GetFlagBit(8); });
}
void COrganizerFacade::SetFlag9(int32_t on) noexcept {
  GuardedEntry([&] { SetFlagBit(9, on); });
}
int32_t COrganizerFacade::GetFlag9() noexcept {
  return GuardedEntry([&] { return GetFlagBit(9); });
}
void COrganizerFacade::SetFlag11(int32_t on) noexcept {
  GuardedEntry([&] { SetFlagBit(11, on); });
}
int32_t COrganizerFacade::GetFlag11() noexcept {
  return GuardedEntry([&] { return GetFlagBit(11); });
}
void COrganizerFacade::SetFlag12(int32_t on) noexcept {
  GuardedEntry([&] { SetFlagBit(12, on); });
}
int32_t COrganizerFacade::GetFlag12() noexcept {
  return GuardedEntry([&] { return GetFlagBit(12); });
}
void COrganizerFacade::SetFlag13(int32_t on) noexcept {
  GuardedEntry([&] { SetFlagBit(13, on); });
}
int32_t COrganizerFacade::GetFlag13() noexcept {
  return GuardedEntry([&] { return GetFlagBit(13); });
}
void COrganizerFacade::SetViewRecords(int32_t on, int32_t count, const int32_t* records) noexcept {
  GuardedEntry([&] {
    std::vector<COrganizerControl::ViewRecord> views;
    // Switching off, a count of zero or less, or null records all leave the list empty, and that
    // empty list still goes to the control below in place of its records.
    if (on && count > 0 && records) {
      views.resize(size_t(count));
      // A record is five 32-bit integers, 20 bytes, laid end to end. Record 2 starts at element
      // 10, and a count of 3 reads 15 integers, so the caller must supply 5 * count of them.
      for (int32_t i = 0; i < count; ++i) std::memcpy(views[size_t(i)].data(), records + 5 * i, 20);
    }
    // Handed over only when fully built: if the resize above fails to allocate, this line is not
    // reached and the control keeps the records it had.
    m_organizer.SetViewRecords(std::move(views));
  });
}

// ---- the scheduler -----------------------------------------------------------------------

CElementFacade* CSchedulerControl::CreateFacade() {
  auto* facade = new CSchedulerFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

// The one scheduler is passed down the chain and ends up referenced three times, as calendar,
// organizer and scheduler. It has to outlive this facade.
CSchedulerFacade::CSchedulerFacade(CSchedulerControl& scheduler) : COrganizerFacade(scheduler), m_scheduler(scheduler) {}

int32_t CSchedulerFacade::AddResource(const char16_t* name) noexcept {
  return GuardedEntry(-1, [&] { return m_scheduler.AddResource(name ? name : u""); });
}
int32_t CSchedulerFacade::GetResourceCount() noexcept {
  return GuardedEntry([&] { return m_scheduler.GetResourceCount(); });
}
int32_t CSchedulerFacade::GetSizeWord1() noexcept {
  // The four size words are slots behind one getter and one setter of the control; the digit in
  // the method's name is the slot number passed.
  return GuardedEntry([&] { return m_scheduler.GetSizeWord(1); });
}
void CSchedulerFacade::SetSizeWord1(int32_t value) noexcept { GuardedEntry([&] { m_scheduler.SetSizeWord(1, value); }); }
int32_t CSchedulerFacade::GetSizeWord2() noexcept {
  return GuardedEntry([&] { return m_scheduler.GetSizeWord(2); });
}
void CSchedulerFacade::SetSizeWord2(int32_t value) noexcept { GuardedEntry([&] { m_scheduler.SetSizeWord(2, value); }); }
int32_t CSchedulerFacade::GetSizeWord3() noexcept {
  return GuardedEntry([&] { return m_scheduler.GetSizeWord(3); });
}
void CSchedulerFacade::SetSizeWord3(int32_t value) noexcept { GuardedEntry([&] { m_scheduler.SetSizeWord(3, value); }); }
int32_t CSchedulerFacade::AddAppointmentOnResource(const char16_t* start, const char16_t* end,
                                                   const char16_t* resource) noexcept {
  return GuardedEntry(0, [&]() -> int32_t {
    // Unlike AddAppointment, nothing is parsed or replaced here: the three pointers reach the
    // control as they came, null included.
    return m_scheduler.AddAppointmentFromTexts(start, end, resource) ? 1 : 0;
  });
}
int32_t CSchedulerFacade::GetResourceKind() noexcept {
  return GuardedEntry([&] { return m_scheduler.GetResourceKind(); });
}
int32_t CSchedulerFacade::GetResourceSwitch() noexcept {
  // Without a resource list the answer is 0, the same as for a switch that is off.
  return GuardedEntry([&] { return m_scheduler.GetResources() ? m_scheduler.GetResources()->GetSwitch() : 0; });
}
int32_t CSchedulerFacade::GetSizeWord4() noexcept {
  return GuardedEntry([&] { return m_scheduler.GetSizeWord(4); });
}
void CSchedulerFacade::SetSizeWord4(int32_t value) noexcept { GuardedEntry([&] { m_scheduler.SetSizeWord(4, value); }); }
int32_t CSchedulerFacade::GetResourceMode() noexcept {
  // Despite the name, this answers the control's planning mode and does not look at the resource
  // list.
  return GuardedEntry([&] { return m_scheduler.GetPlanningMode(); });
}
void CSchedulerFacade::BringResourceIntoView(int32_t resource) noexcept {
  GuardedEntry([&] {
    // The day is copied rather than referenced, so the scrolling calls below cannot change it
    // while it is in use. The view moves back to the first displayed day, then to the resource,
    // whose index is passed on unchecked.
    const CDateTime first = m_scheduler.GetFirstDisplayedDay();
    m_scheduler.SetFirstVisibleTime(first);
    m_scheduler.SetFirstVisibleResource(resource);
  });
}
const char16_t* CSchedulerFacade::GetResourceName(int32_t index) noexcept {
  // The second argument of GetResourceText picks the text: 0 here for the name, 1 in
  // GetResourceCaption.
  return GuardedEntry([&]() -> const char16_t* { return (m_sText = m_scheduler.GetResourceText(index, 0)).c_str(); });
}
const char16_t* CSchedulerFacade::GetResourceCaption(int32_t index) noexcept {
  return GuardedEntry([&]() -> const char16_t* { return (m_sText = m_scheduler.GetResourceText(index, 1)).c_str(); });
}
IResourceList* CSchedulerFacade::GetPainterResources() noexcept {
  // GetResourceList and GetPainterResources2 answer this same pointer. It may be null, and changes
  // made through one are seen through the others.
  return GuardedEntry([&] { return m_scheduler.GetResources(); });
}
void CSchedulerFacade::SetStartFromText(const char16_t* dateTime) noexcept {
  GuardedEntry([&] {
    CDateTime start;
    // A text that does not parse ends the call before the planning, the displayed start or the
    // painter is touched.
    if (start.SetFromText(FamText(dateTime)) != 0) return;
    const CDateTime& current = m_scheduler.GetDisplayedStart();
    // Worked out before SetDisplayedStart runs: current is a reference, and after that call the
    // new start could be compared with itself.
    const int32_t reason = start.m_nMilliseconds >= current.m_nMilliseconds ? 1 : 2;
    // The planning object is moved to the new period before the control records it. Without one,
    // the displayed start is still stored and the painter still notified.
    if (IPlanning* planning = m_scheduler.GetPlanning()) planning->ShowPeriod(&start, 1);
    m_scheduler.SetDisplayedStart(start, reason);
    m_scheduler.PainterNotify(1, 0);
  });
}
void CSchedulerFacade::SetAppointmentRange(const char16_t* resource, const char16_t* start,
                                           const char16_t* end) noexcept {
  GuardedEntry([&] {
    CDateTime from;
    CDateTime to;
    // Both texts must parse; otherwise the range marked before stays in place.
    if (from.SetFromText(FamText(start)) != 0 || to.SetFromText(FamText(end)) != 0) return;
    // The resource is given by name and looked up here; null is searched for as an empty name, and
    // the result of the search is passed on as it is.
    m_scheduler.SetMarkedResourceRange(from, to, m_scheduler.FindResource(resource ? resource : u""));
  });
}
int32_t CSchedulerFacade::IsVerticalTimed() noexcept {
  return GuardedEntry([&]() -> int32_t {
    // Both conditions must hold. The second reads GetPlanningObjectMode, a different call from the
    // GetPlanningMode behind GetResourceMode, so the two answers should not be exchanged.
    return m_scheduler.GetResourceKind() == 1 && m_scheduler.GetPlanningObjectMode() != kPlanningFullDay ? 1 : 0;
  });
}
const char16_t* CSchedulerFacade::GetLocaleTimeMask() noexcept {
  return GuardedEntry([&]() -> const char16_t* { return (m_sText = m_scheduler.GetLocaleTimeMask()).c_str(); });
}
void CSchedulerFacade::SetLocaleTimeMask(const char16_t* mask) noexcept {
  GuardedEntry([&] {
    m_scheduler.SetLocaleTimeMask(mask ? mask : u"");
    // The mask is stored first so that a repaint started by this notification finds the new one.
    m_scheduler.PainterNotify(1, 0);
  });
}
IResourceList* CSchedulerFacade::GetResourceList() noexcept {
  return GuardedEntry([&] { return m_scheduler.GetResources(); });
}
void CSchedulerFacade::SetOptionWordC(int32_t value) noexcept {
  GuardedEntry([&] { m_scheduler.SetOptionWordC(value); });
}
int32_t CSchedulerFacade::GetOptionWordC() noexcept {
  return GuardedEntry([&] { return m_scheduler.GetOptionWordC(); });
}
void CSchedulerFacade::SetOptionWordB(int32_t value) noexcept {
  GuardedEntry([&] { m_scheduler.SetOptionWordB(value); });
}
int32_t CSchedulerFacade::GetOptionWordB() noexcept {
  return GuardedEntry([&] { return m_scheduler.GetOptionWordB(); });
}
float CSchedulerFacade::MultiplyWords(int32_t a, int32_t b) noexcept {
  // Both factors are converted before the multiplication, so the product cannot overflow an
  // integer: 100000 by 100000 gives about 1e10, far above the 32-bit limit. The price is
  // precision, as a float holds 24 significant bits and 16777217 becomes 16777216.
  return GuardedEntry(0.0f, [&] { return static_cast<float>(a) * static_cast<float>(b); });
}
IResourceList* CSchedulerFacade::GetPainterResources2() noexcept {
  return GuardedEntry([&] { return m_scheduler.GetResources(); });
}

int32_t COrganizerFacade::GetAppointmentItem(const CValue& key, CValue& out, CXError* error) {
  // The same error record goes to GuardedEntry and to the lookup, as in Fill, so the caller has
  // one place to look after an answer of 0.
  return GuardedEntry<int32_t>(0, error, [&] { return m_organizer.GetAppointmentItem(key, out, error) ? 1 : 0; });
}

}  // namespace qz
