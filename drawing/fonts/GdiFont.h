#pragma once
// The system's font objects in place of GDI's: a font handle made from a LOGFONTW
// and deleted by its owner. The handle keeps the description it was made from.
#include <cstdint>

#include "drawing/fonts/LogFont.h"

namespace qz {

struct CGdiFont {
  LOGFONTW logFont;
};
using HFONT = CGdiFont*;

// A new handle (null when the description is missing).
HFONT CreateFontIndirectW(const LOGFONTW* font);
// Deletes a handle made above; false for null.
bool DeleteObject(HFONT font);
// Handles made and not yet deleted in the process.
int32_t LiveFontHandles();

}  // namespace qz
