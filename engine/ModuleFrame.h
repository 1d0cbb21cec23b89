#pragma once
// The module frame: the module-wide state the host's calls build up, the frame object
// that owns the module's reference to the page-engine manager, and the module
// protocol the host drives through Execution.
#include <cstddef>
#include <cstdint>

#include "engine/host/HostInterfaces.h"
#include "foundation/host/ModuleState.h"
#include "platform/Module.h"

namespace qz {

class IHostAllocator;

// The attach block of Execution 3985, from the host. Shared record: the handle and the
// main object are pointer-sized.
struct CAttachBlock {
  uint32_t nLevel;        // word 0: the block's level number
  void* hHostModule;      // word 1: the host module (a handle from LoadModule)
  uint32_t nValue2;       // word 2: handed to SetAttachValues
  uint32_t nValue3;       // word 3: handed to SetAttachValues
  void* pHostMainObject;  // word 4: read only when nLevel >= 12
};
#if defined(QZ_M32_CHECK)
static_assert(sizeof(CAttachBlock) == 20);
static_assert(offsetof(CAttachBlock, hHostModule) == 4);
static_assert(offsetof(CAttachBlock, nValue2) == 8);
static_assert(offsetof(CAttachBlock, nValue3) == 12);
static_assert(offsetof(CAttachBlock, pHostMainObject) == 16);
#endif

inline constexpr uint32_t kAttachLevelWithMainObject = 12;
inline constexpr uint32_t kElementIdentifierBase = 0x20000000;

// Module protocol commands of Execution.
enum ModuleCommand : unsigned int {
  kCommandAttach = 3985,
  kCommandDetach = 4875,
  kCommandStringService = 4878,
  kCommand4879 = 4879,
  kCommandRuntimeTypes = 4963,
  kCommandMemoryReport = 5238,
  kCommand5684 = 5684,
  kCommand5864 = 5864,
};

class CBaseExecutionDLL {
 public:
  virtual ~CBaseExecutionDLL() = default;
  virtual int CreateManager() { return 1; }
  virtual void SetAttachValues(uint32_t /*value2*/, uint32_t /*value3*/) {}
  virtual void ReleaseManager() {}
  virtual void OnCommand4879() {}
  virtual void OnCommand5684() {}
  virtual void OnCommand5864() {}
  virtual int DeclareRuntimeTypes(void* /*hostBlock*/) { return 1; }
  virtual int ReportMemory(IHostMemoryReport* /*visitor*/) { return 0; }
};

class CPageExecutionDLL final : public CBaseExecutionDLL {
 public:
  // Makes the page-engine manager; 1 when the process-wide manager is then set.
  int CreateManager() override;
  // Drops the frame's reference of the manager, when it holds one.
  void ReleaseManager() override;
  // Resolves the three runtime types in order, stopping at the first that fails.
  int DeclareRuntimeTypes(void* hostBlock) override;
  // Reports the open pages and their controls to the host's visitor.
  int ReportMemory(IHostMemoryReport* visitor) override;

  platform::ModuleHandle m_hHostModule = nullptr;
  HostExecutionFn m_pfnHostExecution = nullptr;

 private:
  // Whether this frame's CreateManager made the manager it now holds a reference of.
  bool m_bHoldsManager = false;
};


// The module protocol: answers Execution's command (0 for unknown commands). May throw;
// the export guards it.
int RunModuleCommand(unsigned int command, void* block);

// bExternalInitLibrary and ExternalTermLibrary.
int InitLibrary(platform::ModuleHandle module);
void TermLibrary();

}  // namespace qz
