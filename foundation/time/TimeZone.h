#pragma once
// Conversion between UTC and the local wall clock under the computer's time-zone
// rules, read through the module's clock (Clock.h) so tests can install a zone.
// local = UTC - (bias + the standard or daylight bias in force at that instant),
// all biases in minutes.
#include "foundation/time/Clock.h"

namespace qz {

class CDateTime;

// False when the zone cannot be read or its transition dates are unusable (a
// transition missing, a week number outside 1..5, a day outside 1..31) or the
// result leaves the calendar; otherwise local holds the wall-clock time (the day
// of the week is filled in).
[[nodiscard]] bool UtcToLocalTime(const CSystemTime& utc, CSystemTime& local);
[[nodiscard]] bool UtcToLocalDateTime(const CDateTime& utc, CDateTime& local);

// The reverse: the UTC instant whose local time is `local`. In the hour repeated
// when daylight time ends the earlier (daylight) instant is taken; a local time
// that does not exist (the hour skipped when it starts) is read as standard time.
[[nodiscard]] bool LocalToUtcDateTime(const CDateTime& local, CDateTime& utc);

}  // namespace qz
