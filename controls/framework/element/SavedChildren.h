#pragma once
// How saved child lists make their children: by type code, under the container that
// loads the list, through the control-type registry's creators.
#include <cstdint>

namespace qz {

class CContainerElement;
class CElement;


// Makes an element of the type under the owner (creation flag 0), with the one
// reference the caller drops; null when the type cannot be made.
using SavedChildFactory = CElement* (*)(int32_t typeCode, CContainerElement* owner);

// Installs the factory saved child lists use (null: the registry's).
void SetSavedChildFactory(SavedChildFactory factory);

// A new child of the saved type under the owner, with one reference; raises 310012
// naming the code when the type may not appear in a saved child list or cannot be made.
CElement* CreateSavedChild(int32_t typeCode, CContainerElement* owner);

}  // namespace qz
