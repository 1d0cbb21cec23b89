#pragma once
// A module-wide count of the changes that can change what a search of an element tree
// by alias finds: children added, removed or moved, aliases set. A page's index of its
// tree holds only while the count stays the same.
#include <cstdint>

namespace qz {

uint64_t GetElementTreeGeneration();
void NoteElementTreeChange();

}  // namespace qz
