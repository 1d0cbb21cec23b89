#pragma once
// The module-wide refresh number of image addresses ("REFRESH=" in the image URLs of
// list and table columns): it starts at the clock's time in seconds since 1970, masked
// to 31 bits, and every image column of every list answer takes the next one. Request
// threads answer at the same time, so the counter is atomic: no two callers get the
// same number.
#include <cstdint>

namespace qz {

uint32_t NextImageRefreshNumber();

}  // namespace qz
