#pragma once
// CXPropNomImplemente: thrown by every property accessor that an element kind does
// not implement. It carries no data; the catcher turns it into a numbered error
// (310225, or 310020 during initialisation, or ignores it).
namespace qz {

class CXPropNomImplemente {};

}  // namespace qz
