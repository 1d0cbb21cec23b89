/*
 * Makes and deletes font handles, each a heap copy of its LOGFONTW, while an atomic count of live
 * handles lets tests detect leaks.
 */
#include "drawing/fonts/GdiFont.h"

#include <atomic>
#include <new>

namespace qz {
namespace {

std::atomic<int32_t> g_liveFonts{0};

}  // namespace

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  HFONT handle = new (std::nothrow) CGdiFont{*font};
  if (handle) ++g_liveFonts;
  return handle;
}

bool DeleteObject(HFONT font) {
  if (!font) return false;
  delete font;
  --g_liveFonts;
  return true;
}

int32_t LiveFontHandles() { return g_liveFonts.load(); }

}  // namespace qz
