/*
 * Holds the single module state that the whole process shares by reference.
 */
#include "foundation/host/ModuleState.h"

namespace qz {
namespace {

ModuleState g_module;

}  // namespace

ModuleState& Module() { return g_module; }

void ResetModuleStateForTesting() {
  // Pointers are cleared without releasing what they refer to, and the fields change one by one,
  // not as a unit.
  ModuleState& m = g_module;
  m.hModule = nullptr;
  m.nElementIdentifierBase = 0;
  m.nLibraryInitCount = 0;
  m.nAttachCount.store(0);
  m.pFrame = nullptr;
  m.pHostRuntime.store(nullptr);
  m.pHostDescriptorNames.store(nullptr);
  m.pHostMainObject.store(nullptr);
  m.nHostFlags.store(0);
  m.nDefaultTextColour.store(0);
  m.hTypeGeoPosition = nullptr;
  m.hTypeAddress = nullptr;
  m.hTypeMapMarker = nullptr;
}

}  // namespace qz
