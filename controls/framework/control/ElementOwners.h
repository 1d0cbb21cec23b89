#pragma once
// What an element finds up its owner chain: the nearest control and, in host mode 4,
// the nearest resource context.

namespace qz {

class CElement;
class CElementFacade;
class IHostCountedObject;

// The facade, with a reference on its element, of the nearest owner that is a
// control; null when none.
CElementFacade* GetParentControlFacade(CElement& element);

// In host mode 4 only: the resource context of the element or of the nearest visual
// element up the owner chain that has one (not counted); null otherwise.
IHostCountedObject* FindResourceContext(CElement& element);

}  // namespace qz
