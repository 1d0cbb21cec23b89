#pragma once
// How saved child lists make their children: by type code, under the container that
// loads the list, through the control-type registry's creators.
#include <cstdint>

#include "foundation/core/ModuleServices.h"

namespace qz {

class CContainerElement;
class CElement;


// The factory saved child lists use is the module services' savedChildFactory (null:
// the registry's creators); tests hand theirs in through a CScopedService.

// A new child of the saved type under the owner, with one reference; raises 310012
// naming the code when the type may not appear in a saved child list or cannot be made.
CElement* CreateSavedChild(int32_t typeCode, CContainerElement* owner);

}  // namespace qz
