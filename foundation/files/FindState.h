#pragma once
// CFindState: a directory listing in progress. FindFirst starts it over a pattern
// ("dir\*.txt"), FindNext moves to the next accepted entry and closes the search at
// the end, FindClose ends it early. "." and ".." are never accepted, nor entries
// whose attributes lack a bit of the must-have mask or carry one of the must-not
// mask. The dates are local wall-clock parts (year, month, day, hour, minute,
// second, millisecond).
#include <cstdint>

#include "platform/FileSystem.h"

namespace qz {

class CXError;

struct CFindState {
  platform::FileHandle hSearch = platform::kInvalidFileHandle;
  uint32_t nMustHave = 0;
  uint32_t nMustNotHave = 0;
  char16_t szName[261] = {};
  uint32_t nAttributes = 0;
  uint64_t nSize = 0;
  uint16_t wLastWrite[7] = {};
  uint16_t wCreation[7] = {};
};

// A search starts with the given masks (both 0: every entry but "." and "..").
// Failures other than "no such file" are reported only into a given error object.
bool FindFirst(const char16_t* pattern, CFindState& state, uint32_t mustHave = 0, uint32_t mustNotHave = 0,
               CXError* error = nullptr);
bool FindNext(CFindState& state, CXError* error = nullptr);
// True when already closed.
bool FindClose(CFindState& state, CXError* error = nullptr);

}  // namespace qz
