#include "extlang/ModuleFrame.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "extlang/LeServices.h"
#include "extlang/LeSettings.h"

namespace qz::le {
namespace {

// Module-wide values. The host calls Execution on its thread and the command worker
// may bind the virtual machine on its own, so the pointers are atomic; the protocol
// itself is not locked.
std::atomic<CBaseExecutionDLL*> gFrame{nullptr};
std::atomic<IHostRuntime*> gHostRuntime{nullptr};
std::atomic<IHostStringService*> gHostStringService{nullptr};
std::atomic<intptr_t> gHostVersion{0};
// Attaches not yet matched by a detach (the host's thread and the worker's read it).
std::atomic<uint32_t> gAttachCount{0};

// Sub-codes asked of every host, in this order; 9 and 12 are kept.
constexpr intptr_t kFirstSubcodes[] = {9, 10, 12, 13, 15, 14, 17};
// Asked of a host that attaches (after 7 when it gave no main object); 8 last.
constexpr intptr_t kLaterSubcodes[] = {1, 5, 2, 3, 4};

void AskFirstSubcodes(PFN_HostExecution execution) {
  for (intptr_t subcode : kFirstSubcodes) {
    intptr_t answer = execution(kHostCommand, subcode);
    if (subcode == kHostRuntimeObject) gHostRuntime = reinterpret_cast<IHostRuntime*>(answer);
    if (subcode == kHostStringService) gHostStringService = reinterpret_cast<IHostStringService*>(answer);
  }
}

CBaseExecutionDLL* CreateFrame() { return new (std::nothrow) CBaseExecutionDLL(); }

void DestroyFrame() {
  CBaseExecutionDLL* frame = gFrame.exchange(nullptr);
  if (!frame) return;
  frame->OnRelease();
  delete frame;
}

}  // namespace

// Binds the host H (steps of the first attach, or of the virtual machine's binding
// when `attaching` is false). Answers 0 when H lacks its Execution export.
int32_t BindHost(CBaseExecutionDLL& frame, platform::ModuleHandle host, void* hostMain, bool attaching) {
  if (host) {
    frame.m_hHostModule = host;
    auto execution = platform::GetModuleFunction<PFN_HostExecution>(host, "Execution");
    if (!execution) return 0;
    AskFirstSubcodes(execution);
    frame.m_pfnHostExecution = execution;
    if (attaching) {
      if (!hostMain) execution(kHostCommand, kHostMainObject);
      for (intptr_t subcode : kLaterSubcodes) execution(kHostCommand, subcode);
      intptr_t version = execution(kHostCommand, kHostVersion);
      intptr_t current = gHostVersion.load();
      gHostVersion = std::max(current, version);
    }
  }
  return frame.Initialise();
}

int32_t ModuleExecution(unsigned int command, void* block) {
  CBaseExecutionDLL* frame = gFrame.load();
  switch (command) {
    case kCmdAttach: {
      const auto* attach = static_cast<const LeAttachBlock*>(block);
      if (!frame) {
        if (!ConfigureLeSettings()) return 0;
        frame = CreateFrame();
        if (!frame) return 0;
        void* host = attach ? attach->m_hHostModule : nullptr;
        void* hostMain = attach && attach->m_dwSize >= 12 ? attach->m_pHostMain : nullptr;
        if (BindHost(*frame, host, hostMain, true) == 0) {
          delete frame;
          return 0;
        }
        gFrame = frame;
      }
      frame->OnAttach(attach ? attach->m_dwValue2 : 0, attach ? attach->m_dwValue3 : 0);
      ++gAttachCount;
      return 1;
    }
    case kCmdDetach:
      // One detach per attach; the last one destroys the frame.
      for (uint32_t count = gAttachCount.load(); count > 1;) {
        if (gAttachCount.compare_exchange_weak(count, count - 1)) return 1;
      }
      gAttachCount.store(0);
      DestroyFrame();
      return 1;
    case kCmdStringService:
      gHostStringService = static_cast<IHostStringService*>(block);
      return 1;
    case kCmdNotify4879:
      if (frame) frame->Notify4879();
      return 1;
    case kCmdResolveTypes: {
      IHostRuntime* runtime = gHostRuntime.load();
      if (runtime && runtime->GetLevel() > 1) {
        if (!frame || frame->ResolveRuntimeTypes(block) == 0) return 2;
      }
      return 1;
    }
    case kCmdVisit:
      return frame && frame->AcceptVisitor(block) != 0 ? 1 : 0;
    case kCmdNotify5684:
      if (frame) frame->Notify5684();
      return 1;
    case kCmdNotify5864:
      if (frame) frame->Notify5864();
      return 1;
    default:
      return 0;
  }
}

int32_t BindVmAsHost(platform::ModuleHandle vmModule) {
  if (gFrame.load()) return 1;
  CBaseExecutionDLL* frame = CreateFrame();
  if (!frame) return 0;
  if (BindHost(*frame, vmModule, nullptr, false) == 0) {
    delete frame;
    return 0;
  }
  gFrame = frame;
  return 1;
}

void ReleaseVmAsHost(platform::ModuleHandle vmModule) {
  CBaseExecutionDLL* frame = gFrame.load();
  if (!vmModule || !frame || frame->HostModule() != vmModule || gAttachCount.load() != 0) return;
  DestroyFrame();
  gHostRuntime = nullptr;
  gHostStringService = nullptr;
}

IHostRuntime* GetHostRuntime() { return gHostRuntime.load(); }
IHostStringService* GetHostStringService() { return gHostStringService.load(); }
intptr_t GetHostVersion() { return gHostVersion.load(); }
uint32_t GetAttachCount() { return gAttachCount; }
CBaseExecutionDLL* GetModuleFrame() { return gFrame.load(); }

namespace services_detail {

constinit CLeServices gLeServices;

}  // namespace services_detail

}  // namespace qz::le
