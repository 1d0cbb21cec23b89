#pragma once
// The module-wide state the host's calls build up: the module's own handle, the
// attach count, the frame, and the host objects and flags the first attach binds.
// Every layer may read it; the module frame (engine/ModuleFrame.h) fills it.
#include <atomic>
#include <cstdint>

#include "platform/Module.h"

namespace qz {

class CPageExecutionDLL;
class IHostDescriptorNames;
class IHostMainObject;
class IHostRuntime;

// The host calls the module's commands one at a time, but request threads and the
// host's other threads read the host objects and flags while a later attach, detach
// or replacement command runs: those fields and the attach count are atomic. The rest
// is read and written by the host's commands only.
struct ModuleState {
  platform::ModuleHandle hModule = nullptr;  // from the first bExternalInitLibrary
  uint32_t nElementIdentifierBase = 0;
  int32_t nLibraryInitCount = 0;
  std::atomic<uint32_t> nAttachCount{0};
  CPageExecutionDLL* pFrame = nullptr;
  // Borrowed from the host, never released. (The allocator and the string service are
  // kept by the string layer, in the module's services.) The runtime stays after the
  // last detach; only the bindings' view of it (ModuleServices) goes with the frame.
  std::atomic<IHostRuntime*> pHostRuntime{nullptr};
  // The functions' and the properties' names.
  std::atomic<IHostDescriptorNames*> pHostDescriptorNames{nullptr};
  std::atomic<IHostMainObject*> pHostMainObject{nullptr};
  std::atomic<uint32_t> nHostFlags{0};
  // The default text colour the painters give a text whose colour is unset: set at run
  // time, black until then.
  std::atomic<uint32_t> nDefaultTextColour{0};
  // Runtime types resolved by Execution 4963.
  void* hTypeGeoPosition = nullptr;
  void* hTypeAddress = nullptr;
  void* hTypeMapMarker = nullptr;
};

ModuleState& Module();
// Puts every field of the module state back to its start value (tests that run the
// host's protocol again from the start).
void ResetModuleStateForTesting();

}  // namespace qz
