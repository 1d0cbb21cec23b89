#pragma once
// A module-wide count of the changes that can change what a search of an element tree
// by alias finds: children added, removed or moved, aliases set. A page's index of its
// tree holds only while the count stays the same.
#include <cstdint>

namespace qz {

uint64_t GetElementTreeGeneration();
void NoteElementTreeChange();

// While one lives on this thread, the changes this thread notes are counted once, when
// the outermost one ends or when the count is read on this thread before, whichever
// comes first: a page load changes its tree once per control, and nothing searches the
// tree by its index from another thread while it is being made. The count still changes
// before anyone can see the tree as changed.
class CElementTreeChangeBatch {
 public:
  CElementTreeChangeBatch();
  ~CElementTreeChangeBatch();
  CElementTreeChangeBatch(const CElementTreeChangeBatch&) = delete;
  CElementTreeChangeBatch& operator=(const CElementTreeChangeBatch&) = delete;
};

}  // namespace qz
