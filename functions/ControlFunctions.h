#pragma once
// The control and page functions (ControlFunctions.cpp): values moved between the
// controls of a page and their bound variables, pending values applied, the holiday
// list, the automatic colour, the calendar's date text, and the reports of functions
// that are not available here.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

QZ_STUB_WORK(ReadPageValues0)
QZ_STUB_WORK(ReadPageValues1)
QZ_STUB_WORK(ReadPageValues2)
QZ_STUB_WORK(WritePageValues0)
QZ_STUB_WORK(WritePageValues1)
QZ_STUB_WORK(WritePageValues2)
QZ_STUB_WORK(ApplyPageValues0)
QZ_STUB_WORK(ApplyPageValues1)
QZ_STUB_WORK(ApplyElementValues1)
QZ_STUB_WORK(ApplyElementValues2)
QZ_STUB_WORK(CalendarDateText1)
QZ_STUB_WORK(CalendarDateText2)
QZ_STUB_WORK(IsHolidayFunction)
QZ_STUB_WORK(AddHolidaysFunction)
QZ_STUB_WORK(ListHolidaysFunction)
QZ_STUB_WORK(PresentEmptyHolidays)
QZ_STUB_WORK(AutomaticColour0)
QZ_STUB_WORK(AutomaticColour1)
QZ_STUB_WORK(AutomaticColour2)
QZ_STUB_WORK(WriteRunningControlValue)
QZ_STUB_WORK(WriteControlValueFunction)
QZ_STUB_WORK(ReportNotAvailableFunction)
QZ_STUB_WORK(ReportPageFunctionNotAvailable0)
QZ_STUB_WORK(ReportPageFunctionNotAvailable1)

// The automatic-colour counter back to 0 (test fixtures).
void ResetAutomaticColourCounter();

// Functions 162, 163 and 212 to 215 share the stubs of functions 2 and 3; 361 those of 360.
inline constexpr CBuiltStub kControlStubs[] = {
    {2, 1, &ReadPageValues0},
    {2, 2, &ReadPageValues1},
    {2, 3, &ReadPageValues2},
    {3, 1, &WritePageValues0},
    {3, 2, &WritePageValues1},
    {3, 3, &WritePageValues2},
    {4, 1, &ApplyPageValues0},
    {4, 2, &ApplyPageValues1},
    {4, 3, &ApplyElementValues1},
    {4, 4, &ApplyElementValues2},
    {200, 1, &CalendarDateText1},
    {200, 2, &CalendarDateText2},
    {204, 1, &IsHolidayFunction},
    {205, 1, &AddHolidaysFunction},
    {206, 1, &ListHolidaysFunction},
    {207, 1, &PresentEmptyHolidays},
    {217, 1, &AutomaticColour0},
    {217, 2, &AutomaticColour1},
    {217, 3, &AutomaticColour2},
    {342, 1, &WriteRunningControlValue},
    {342, 2, &WriteControlValueFunction},
    {357, 1, &ReportNotAvailableFunction},
    {357, 2, &ReportNotAvailableFunction},
    {360, 1, &ReportPageFunctionNotAvailable1},
    {360, 2, &ReportPageFunctionNotAvailable0},
};

}  // namespace qz
