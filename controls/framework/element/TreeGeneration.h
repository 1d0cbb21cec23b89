#pragma once
// A module-wide count of the changes that can change what a search of an element tree
// by alias finds: children added, removed or moved, aliases set. A page's index of its
// tree holds only while the count stays the same.
#include <cstdint>

namespace qz {

uint64_t GetElementTreeGeneration();
void NoteElementTreeChange();

// While one lives on this thread, the changes this thread notes count as one change,
// counted when the outermost batch ends or, before that, when this thread reads the
// count: a page load changes its tree once per control, and no other thread searches
// that tree while it is being made, so every search still meets a new count after a
// change.
class CElementTreeChangeBatch {
 public:
  CElementTreeChangeBatch();
  ~CElementTreeChangeBatch();
  CElementTreeChangeBatch(const CElementTreeChangeBatch&) = delete;
  CElementTreeChangeBatch& operator=(const CElementTreeChangeBatch&) = delete;
};

}  // namespace qz
