#pragma once
// The module-wide state the host's calls build up: the module's own handle, the
// attach count, the frame, and the host objects and flags the first attach binds.
// Every layer may read it; the module frame (engine/ModuleFrame.h) fills it.
#include <cstdint>

#include "platform/Module.h"

namespace qz {

class CPageExecutionDLL;
class IHostDescriptorNames;
class IHostMainObject;
class IHostRuntime;
class IHostStringService;

// Module-wide state: plain values, no lock (the host calls one thread at a time).
struct ModuleState {
  platform::ModuleHandle hModule = nullptr;  // from the first bExternalInitLibrary
  uint32_t nElementIdentifierBase = 0;
  int32_t nLibraryInitCount = 0;
  uint32_t nAttachCount = 0;
  CPageExecutionDLL* pFrame = nullptr;
  // Borrowed from the host, never released. (The allocator is kept by the string layer.)
  IHostRuntime* pHostRuntime = nullptr;
  IHostStringService* pHostStringService = nullptr;
  IHostDescriptorNames* pHostDescriptorNames = nullptr;
  IHostMainObject* pHostMainObject = nullptr;
  uint32_t nHostFlags = 0;
  // Runtime types resolved by Execution 4963.
  void* hTypeGeoPosition = nullptr;
  void* hTypeAddress = nullptr;
  void* hTypeMapMarker = nullptr;
};

ModuleState& Module();

}  // namespace qz
