#pragma once
// The holiday list the host fills through the control proxy (SetHolidays,
// ClearHolidays) and the date functions read. It belongs to the page-engine manager's
// services; until the manager carries it, one list serves the process.
#include <string_view>

#include "foundation/time/HolidayList.h"

namespace qz {

CHolidayList& ManagerHolidays();
// Whether the host defined the holidays (ClearHolidays sets it).
bool AreHolidaysDefined();
void SetHolidaysDefined(bool defined);
// Adds each CR LF-separated line of the text unless already present, empty lines
// included.
void AddHolidayLines(CHolidayList& list, std::u16string_view text);

}  // namespace qz
