/*
 * Keeps one holiday list and its defined flag for the process, and splits text into patterns.
 */
#include "engine/proxy/ProxyHolidays.h"

namespace qz {
namespace {
bool gHolidaysDefined = false;
}  // namespace

CHolidayList& ManagerHolidays() {
  // Never deleted, so it stays usable during static destruction.
  static CHolidayList* list = new CHolidayList();
  return *list;
}

bool AreHolidaysDefined() { return gHolidaysDefined; }
void SetHolidaysDefined(bool defined) { gHolidaysDefined = defined; }

void AddHolidayLines(CHolidayList& list, std::u16string_view text) {
  size_t start = 0;
  while (true) {
    const size_t end = text.find(u"\r\n", start);
    // A closing CR LF leaves one last empty line, which is added too.
    const std::u16string_view line = text.substr(start, end == std::u16string_view::npos ? end : end - start);
    list.AddPattern(line);  // an equal pattern already there is not added again
    if (end == std::u16string_view::npos) break;
    start = end + 2;
  }
}

}  // namespace qz
