// The operations of the facades of this folder that change their element, swept by the
// kind checklist (engine/kinds/tests/KindChecklistTest.cpp) with each allocation failing.
// Each level's rows apply to the kinds below it too (the organizer's and the scheduler's
// facades take the calendar's). Texts go as the host may hand them: null, empty, not a
// date, or a date and time cut short.
#include "controls/framework/facades/tests/FacadeCalls.h"

#include <cstdint>

#include "controls/framework/registry/ControlTypeList.h"
#include "controls/rich/scheduler/CalendarFamilyFacade.h"

namespace qz::test {

// clang-format off
QZ_KIND_ROWS(CFacadeCall, CalendarFacadeCalls, kTypeCalendar,
    QZ_CALL(CCalendarFacade, SetCalendarOptions, c.SetCalendarOptions(0xFFFFFFFFu, 1); c.SetCalendarOptions(0x1u, 0)),
    QZ_CALL(CCalendarFacade, SetTitleFormat, c.SetTitleFormat(u"%B %Y %%"); c.SetTitleFormat(nullptr)),
    QZ_CALL(CCalendarFacade, SetWeekdayLetters, c.SetWeekdayLetters(u"LMMJVSDX"); c.SetWeekdayLetters(u"")),
    QZ_CALL(CCalendarFacade, SetAuxCaption, c.SetAuxCaption(u"<b>\"caption\"</b>"); c.SetAuxCaption(nullptr)),
    QZ_CALL(CCalendarFacade, SetFirstDayOfWeek, c.SetFirstDayOfWeek(-1); c.SetFirstDayOfWeek(INT32_MAX)),
    QZ_CALL(CCalendarFacade, SetTodayOverride, c.SetTodayOverride(u"20240230"); c.SetTodayOverride(u"2024")),
    QZ_CALL(CCalendarFacade, SetDisplayedMonthOverride,
            c.SetDisplayedMonthOverride(u"99999999"); c.SetDisplayedMonthOverride(nullptr)),
    QZ_CALL(CCalendarFacade, SetRangeOverride,
            c.SetRangeOverride(u"20241231", u"20240101"); c.SetRangeOverride(nullptr, u"x")))

QZ_KIND_ROWS(CFacadeCall, OrganizerFacadeCalls, kTypeOrganizer,
    QZ_CALL(COrganizerFacade, AddAppointment,
            c.AddAppointment(u"202403041000", u"202403041130", u"Room", 7);
            c.AddAppointment(u"20240305", u"20240304", nullptr, 0);
            c.AddAppointment(nullptr, u"", u"", -1)),
    QZ_CALL(COrganizerFacade, ClearAppointments,
            c.AddAppointment(u"202403041000", u"202403041130", u"Room", 0); c.ClearAppointments()),
    QZ_CALL(COrganizerFacade, Fill, CXError error; c.Fill(&error); c.Fill(nullptr)),
    QZ_CALL(COrganizerFacade, SetAttributeItem,
            c.SetAttributeItem(0, u"ITEM"); c.SetAttributeItem(-1, u"x"); c.SetAttributeItem(INT32_MAX, nullptr)),
    QZ_CALL(COrganizerFacade, SetDayRowHeight, c.SetDayRowHeight(-5); c.SetDayRowHeight(INT32_MAX)),
    QZ_CALL(COrganizerFacade, SetFacadeWords, c.SetFacadeWords(INT32_MIN, INT32_MAX)),
    QZ_CALL(COrganizerFacade, SetFillMode, c.SetFillMode(0); c.SetFillMode(3); c.SetFillMode(4); c.SetFillMode(-1)),
    QZ_CALL(COrganizerFacade, SetFlag0, c.SetFlag0(1); c.SetFlag0(0)),
    QZ_CALL(COrganizerFacade, SetFlag1, c.SetFlag1(1)),
    QZ_CALL(COrganizerFacade, SetFlag2, c.SetFlag2(1)),
    QZ_CALL(COrganizerFacade, SetFlag3, c.SetFlag3(1)),
    QZ_CALL(COrganizerFacade, SetFlag4, c.SetFlag4(1)),
    QZ_CALL(COrganizerFacade, SetFlag5, c.SetFlag5(1)),
    QZ_CALL(COrganizerFacade, SetFlag6, c.SetFlag6(1)),
    QZ_CALL(COrganizerFacade, SetFlag7, c.SetFlag7(1)),
    QZ_CALL(COrganizerFacade, SetFlag8, c.SetFlag8(1)),
    QZ_CALL(COrganizerFacade, SetFlag9, c.SetFlag9(1)),
    QZ_CALL(COrganizerFacade, SetFlag11, c.SetFlag11(1)),
    QZ_CALL(COrganizerFacade, SetFlag12, c.SetFlag12(1)),
    QZ_CALL(COrganizerFacade, SetFlag13, c.SetFlag13(1)),
    QZ_CALL(COrganizerFacade, SetOptionWordA, c.SetOptionWordA(-1); c.SetOptionWordA(0)),
    QZ_CALL(COrganizerFacade, SetPlanningFirstDay, c.SetPlanningFirstDay(8); c.SetPlanningFirstDay(-8)),
    QZ_CALL(COrganizerFacade, SetThirdPeriodWord, c.SetThirdPeriodWord(INT32_MIN)),
    QZ_CALL(COrganizerFacade, SetTimeScaleSize, c.SetTimeScaleSize(0); c.SetTimeScaleSize(-1)),
    QZ_CALL(COrganizerFacade, SetViewKind, c.SetViewKind(99); c.SetViewKind(-1); c.SetViewKind(1)),
    QZ_CALL(COrganizerFacade, SetViewRecords,
            const int32_t records[10] = {1, 2, 3, 4, 5, -1, -2, -3, -4, -5};
            c.SetViewRecords(1, 2, records); c.SetViewRecords(1, 3, nullptr); c.SetViewRecords(0, 2, records)))

QZ_KIND_ROWS(CFacadeCall, SchedulerFacadeCalls, kTypeScheduler,
    QZ_CALL(CSchedulerFacade, AddResource, c.AddResource(u"Room <1>"); c.AddResource(nullptr); c.AddResource(u"")),
    QZ_CALL(CSchedulerFacade, AddAppointmentOnResource,
            c.AddResource(u"Room");
            c.AddAppointmentOnResource(u"202403041000", u"202403041130", u"Room");
            c.AddAppointmentOnResource(u"2024030410", u"2024", u"Elsewhere");
            c.AddAppointmentOnResource(nullptr, nullptr, nullptr)),
    QZ_CALL(CSchedulerFacade, SetAppointmentRange,
            c.AddResource(u"Room");
            c.SetAppointmentRange(u"Room", u"20240304100000000", u"20240304113000000");
            c.SetAppointmentRange(nullptr, u"2024", nullptr)),
    QZ_CALL(CSchedulerFacade, SetLocaleTimeMask, c.SetLocaleTimeMask(u"HH:mm'</script>'"); c.SetLocaleTimeMask(nullptr)),
    QZ_CALL(CSchedulerFacade, SetOptionWordB, c.SetOptionWordB(-1)),
    QZ_CALL(CSchedulerFacade, SetOptionWordC, c.SetOptionWordC(INT32_MAX)),
    QZ_CALL(CSchedulerFacade, SetSizeWord1, c.SetSizeWord1(-1); c.SetSizeWord1(INT32_MAX)),
    QZ_CALL(CSchedulerFacade, SetSizeWord2, c.SetSizeWord2(-1); c.SetSizeWord2(INT32_MAX)),
    QZ_CALL(CSchedulerFacade, SetSizeWord3, c.SetSizeWord3(-1); c.SetSizeWord3(INT32_MAX)),
    QZ_CALL(CSchedulerFacade, SetSizeWord4, c.SetSizeWord4(0); c.SetSizeWord4(INT32_MAX)),
    QZ_CALL(CSchedulerFacade, SetStartFromText,
            c.SetStartFromText(u"20240304120000000"); c.SetStartFromText(u"nonsense"); c.SetStartFromText(nullptr)))
// clang-format on

}  // namespace qz::test
