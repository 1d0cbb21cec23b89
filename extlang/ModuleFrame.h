#pragma once
// qz240le's side of the module protocol: the module frame, the binding to the host's
// own "Execution" export (or to the virtual machine's, when the command worker binds
// it as host), and the host objects the rest of the module uses.
#include <cstdint>

#include "extlang/VmInterface.h"
#include "platform/Module.h"

namespace qz::le {

class CInformationModule {
 public:
  virtual ~CInformationModule() = default;
};

class CInformationDLL : public CInformationModule {};

// The module frame. In qz240le its operations only answer.
class CBaseExecutionDLL : public CInformationDLL {
 public:
  virtual int32_t Initialise() { return 1; }                           // 1
  virtual void OnAttach(uint32_t /*value2*/, uint32_t /*value3*/) {}   // 2
  virtual void OnRelease() {}                                          // 3
  virtual void Notify4879() {}                                         // 4
  virtual void Notify5684() {}                                         // 5
  virtual void Notify5864() {}                                         // 6
  virtual int32_t ResolveRuntimeTypes(void* /*block*/) { return 1; }   // 7
  virtual int32_t AcceptVisitor(void* /*block*/) { return 0; }         // 8

  platform::ModuleHandle HostModule() const { return m_hHostModule; }
  PFN_HostExecution HostExecution() const { return m_pfnHostExecution; }

 private:
  friend int32_t BindHost(CBaseExecutionDLL&, platform::ModuleHandle, void*, bool);
  platform::ModuleHandle m_hHostModule = nullptr;
  PFN_HostExecution m_pfnHostExecution = nullptr;
};

// Module protocol commands.
inline constexpr unsigned int kCmdAttach = 3985;
inline constexpr unsigned int kCmdDetach = 4875;
inline constexpr unsigned int kCmdStringService = 4878;
inline constexpr unsigned int kCmdNotify4879 = 4879;
inline constexpr unsigned int kCmdResolveTypes = 4963;
inline constexpr unsigned int kCmdVisit = 5238;
inline constexpr unsigned int kCmdNotify5684 = 5684;
inline constexpr unsigned int kCmdNotify5864 = 5864;

// The module's Execution export, as a plain function.
int32_t ModuleExecution(unsigned int command, void* block);

// Binding the virtual machine as host, once qz240le loaded it: creates the frame when
// none exists and asks the virtual machine's own "Execution" for the runtime object and
// the string service. Answers 1, or 0 when the export is missing.
int32_t BindVmAsHost(platform::ModuleHandle vmModule);
// Undoes BindVmAsHost before the virtual machine is unloaded: the frame bound to it
// (and no host that attached since) is released with the objects it got from it.
void ReleaseVmAsHost(platform::ModuleHandle vmModule);

// Host objects and values kept from the binding (null / 0 when unknown).
IHostRuntime* GetHostRuntime();
IHostStringService* GetHostStringService();
intptr_t GetHostVersion();
uint32_t GetAttachCount();
CBaseExecutionDLL* GetModuleFrame();

}  // namespace qz::le
