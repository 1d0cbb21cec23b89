#include "engine/ModuleFrame.h"

#include <array>
#include <cstdlib>
#include <new>

#include "controls/basic/edit/EditControl.h"
#include "controls/framework/binding/HostBinding.h"
#include "controls/framework/element/Element.h"
#include "controls/framework/element/ElementIdentifier.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "drawing/painters/DrawContext.h"
#include "engine/host/FunctionComponent.h"
#include "engine/PageEngine.h"
#include "engine/host/PageEngineProxy.h"
#include "foundation/core/HostAllocator.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"
#include "engine/browser/HtmlWriters.h"
#include "engine/routes/UrlRoutes.h"
#include "foundation/serial/CodecSettings.h"
#include "platform/Settings.h"
#include "foundation/strings/RefString.h"

namespace qz {
namespace {

// At process exit (or when the module is unloaded) the object kept in the module-wide
// default context holder is released. Registered when the module is loaded.
void ReleaseDefaultHolderObject() { DefaultHostObjectHolder().Attach(nullptr, nullptr); }

struct CModuleLoadSteps {
  CModuleLoadSteps() {
    DefaultHostObjectHolder();  // made before the handler, so it outlives it
    std::atexit(&ReleaseDefaultHolderObject);
  }
};
const CModuleLoadSteps g_moduleLoadSteps;

// ---- the memory report ---------------------------------------------------------------

constexpr int32_t kReportKindPage = 23;
constexpr int32_t kReportKindControl = 24;

// Walks a page's elements through their child visits: each element with a footprint
// is reported and linked to the facade of its parent; an element whose footprint is 0
// is skipped together with its children.
class CMemoryReportVisitor final : private IElementVisitor, public CElementVisitHelper {
 public:
  CMemoryReportVisitor(IHostMemoryReport& report, CElementFacade* pageFacade)
      : CElementVisitHelper(*this, {}), m_report(report), m_pParent(pageFacade) {}

  int32_t VisitElementWith(CElement* element, int32_t /*context*/) override { return VisitElement(element); }
  int32_t VisitRoot(CElement* element) override { return VisitElement(element); }
  int32_t VisitElement(CElement* element) override {
    if (!element) return 2;
    const uint32_t footprint = element->GetMemoryFootprint(0);
    if (footprint == 0) return 2;
    CElementFacade* facade = element->GetFacade();
    m_report.ReportControl(facade, kReportKindControl, footprint, element->GetName(), element->GetTypeCode());
    if (m_pParent) m_report.LinkChild(m_pParent, facade, 0);
    CElementFacade* parent = m_pParent;
    m_pParent = facade;
    element->VisitChildren(*this, 0);
    m_pParent = parent;
    facade->Release();
    return 2;
  }

 private:
  int32_t VisitFacade(CElementFacade* /*facade*/) override { return 0; }

  IHostMemoryReport& m_report;
  CElementFacade* m_pParent;
};

// ---- binding the host at the first attach -------------------------------------------

// What the module keeps of a sub-code's answer.
enum class Keep { Nothing, Runtime, StringService, Allocator, DescriptorNames, MainObjectIfMissing, Flags };

struct HostBindingStep {
  intptr_t nSubCode;
  Keep eKeep;
};

// The host's Execution 3053 calls of the first attach, in their order. Sub-code 7 is
// asked only when the attach block brought no main object.
constexpr HostBindingStep kHostBindingSteps[] = {
    {kHostRuntime, Keep::Runtime},
    {10, Keep::Nothing},
    {kHostStringService, Keep::StringService},
    {kHostAllocator, Keep::Allocator},
    {kHostDescriptorNames, Keep::DescriptorNames},
    {14, Keep::Nothing},
    {17, Keep::Nothing},
    {kHostMainObject, Keep::MainObjectIfMissing},
    {1, Keep::Nothing},
    {5, Keep::Nothing},
    {2, Keep::Nothing},
    {3, Keep::Nothing},
    {kHostFlags, Keep::Flags},
    {kHostVersion8, Keep::Nothing},
};

template <typename T>
T* AsObject(intptr_t answer) {
  return reinterpret_cast<T*>(answer);
}

void BindHost(HostExecutionFn hostExecution) {
  ModuleState& m = Module();
  for (const HostBindingStep& step : kHostBindingSteps) {
    if (step.eKeep == Keep::MainObjectIfMissing && m.pHostMainObject.load()) continue;
    const intptr_t answer = hostExecution(kHostCommandService, step.nSubCode);
    switch (step.eKeep) {
      case Keep::Nothing: break;
      case Keep::Runtime: {
        IHostRuntime* runtime = AsObject<IHostRuntime>(answer);
        m.pHostRuntime.store(runtime);
        // Data bindings make their accessors through it.
        ControlServices().framework.bindingRuntime.store(runtime);
        break;
      }
      case Keep::StringService: {
        ModuleServices().foundation.hostStringService.store(AsObject<IHostStringService>(answer));
        break;
      }
      case Keep::Allocator:
        // The string layer keeps it for the module's life; without an answer the
        // module goes on with its own heap allocator.
        if (answer) ModuleServices().foundation.hostAllocator.store(AsObject<IHostAllocator>(answer));
        break;
      case Keep::DescriptorNames:
        // The functions' and the properties' names read them there.
        m.pHostDescriptorNames.store(AsObject<IHostDescriptorNames>(answer));
        break;
      case Keep::MainObjectIfMissing: m.pHostMainObject.store(AsObject<IHostMainObject>(answer)); break;
      case Keep::Flags: {
        const uint32_t flags = static_cast<uint32_t>(answer);
        m.nHostFlags.store(flags);
        ControlServices().framework.hostFlag4.store((flags & kHostFlag4) != 0);
        break;
      }
    }
  }
}

// The host's settings of the module (the README's Settings table), every one of them
// read: false after the message of each one refused went to the error output.
bool ConfigureSettings() {
  std::string problems;
  bool configured = CCodecSettings::ConfigureFromEnvironment(problems);
  configured = ConfigureDataUrlImageLimit(problems) && configured;
  configured = ConfigureRouteAddressLimit(problems) && configured;
  configured = platform::ConfigureModuleDirectory(problems) && configured;
  if (!configured) platform::ReportSettingProblems("libqz240page", problems);
  return configured;
}

// The first attach: reads the host's configuration, binds the host and makes the
// manager. False when it fails (a setting refused among the reasons); the frame then
// stays, with the host services bound so far.
bool RunFirstAttach(CPageExecutionDLL& frame, const CAttachBlock& block) {
  ModuleState& m = Module();
  if (!ConfigureSettings()) return false;
  m.pHostMainObject.store(block.nLevel >= kAttachLevelWithMainObject
                              ? static_cast<IHostMainObject*>(block.pHostMainObject)
                              : nullptr);
  if (block.hHostModule) {
    frame.m_hHostModule = block.hHostModule;
    frame.m_pfnHostExecution = platform::GetModuleFunction<HostExecutionFn>(block.hHostModule, "Execution");
    if (!frame.m_pfnHostExecution) return false;
    BindHost(frame.m_pfnHostExecution);
  }
  // A number too wide for its mask is reported to the host through its control.
  ControlServices().masks.maskWarningReporter.store(&ReportMaskWarning);
  return frame.CreateManager() != 0;
}

void DestroyFrame() {
  ModuleState& m = Module();
  // The shared paint surface was made by the attached host's painter: it goes with the
  // frame, before that host can go.
  ReleaseSharedSurface();
  CPageExecutionDLL* frame = m.pFrame;
  m.pFrame = nullptr;
  if (!frame) return;
  frame->ReleaseManager();
  delete frame;
  ControlServices().framework.bindingRuntime.store(nullptr);
}

// ---- module protocol ------------------------------------------------------------------

int Attach(void* block) {
  ModuleState& m = Module();
  if (!block) return 0;
  const CAttachBlock& attach = *static_cast<const CAttachBlock*>(block);
  // A frame without any attach counted is what a failed first attach left behind: it
  // has no manager (and maybe no host services), so the first attach runs again.
  if (m.pFrame && m.nAttachCount == 0) DestroyFrame();
  if (!m.pFrame) {
    m.pFrame = new CPageExecutionDLL();
    if (!RunFirstAttach(*m.pFrame, attach)) return 0;
  }
  m.pFrame->SetAttachValues(attach.nValue2, attach.nValue3);
  ++m.nAttachCount;
  return 1;
}

int Detach(void*) {
  // Counts one attach down; the last one (or a detach without any attach counted)
  // destroys the frame.
  std::atomic<uint32_t>& count = Module().nAttachCount;
  uint32_t seen = count.load();
  while (seen > 0 && !count.compare_exchange_weak(seen, seen - 1)) {
  }
  if (seen > 1) return 1;
  DestroyFrame();
  return 1;
}

int ReplaceStringService(void* block) {
  ModuleServices().foundation.hostStringService.store(static_cast<IHostStringService*>(block));
  return 1;
}

template <void (CBaseExecutionDLL::*Hook)()>
int ForwardToFrame(void*) {
  if (Module().pFrame) (Module().pFrame->*Hook)();
  return 1;
}

int ResolveRuntimeTypes(void* hostBlock) {
  ModuleState& m = Module();
  IHostRuntime* runtime = m.pHostRuntime.load();
  if (!runtime || runtime->GetLevel() < 2) return 1;
  if (!m.pFrame) return 2;
  return m.pFrame->DeclareRuntimeTypes(hostBlock) ? 1 : 2;
}

int ReportMemory(void* visitor) {
  CPageExecutionDLL* frame = Module().pFrame;
  if (!frame) return 0;
  return frame->ReportMemory(static_cast<IHostMemoryReport*>(visitor)) ? 1 : 0;
}

struct ModuleCommandEntry {
  unsigned int nCommand;
  int (*pfnHandler)(void* block);
};

constexpr ModuleCommandEntry kModuleCommands[] = {
    {kCommandAttach, &Attach},
    {kCommandDetach, &Detach},
    {kCommandStringService, &ReplaceStringService},
    {kCommand4879, &ForwardToFrame<&CBaseExecutionDLL::OnCommand4879>},
    {kCommandRuntimeTypes, &ResolveRuntimeTypes},
    {kCommandMemoryReport, &ReportMemory},
    {kCommand5684, &ForwardToFrame<&CBaseExecutionDLL::OnCommand5684>},
    {kCommand5864, &ForwardToFrame<&CBaseExecutionDLL::OnCommand5864>},
};

// The runtime types the module uses, in the order they are resolved.
constexpr const char* kRuntimeTypeTexts[] = {
    "+:010:13:COM:géoPosition",
    "+:010:19:COM:Adresse",
    "+:070:11:MODEL:Marqueur",
};

}  // namespace

// ---- the frame --------------------------------------------------------------------------

int CPageExecutionDLL::CreateManager() {
  if (!m_bHoldsManager) {
    try {
      new CPageEngine();
    } catch (...) {
      return 0;
    }
    m_bHoldsManager = GetPageEngine() != nullptr;
  }
  return m_bHoldsManager ? 1 : 0;
}

void CPageExecutionDLL::ReleaseManager() {
  if (!m_bHoldsManager) return;
  m_bHoldsManager = false;
  if (CPageEngine* manager = GetPageEngine()) manager->Release();
}

int CPageExecutionDLL::DeclareRuntimeTypes(void* hostBlock) {
  ModuleState& m = Module();
  IHostRuntime* runtime = m.pHostRuntime.load();
  if (!runtime) return 0;
  void** handles[] = {&m.hTypeGeoPosition, &m.hTypeAddress, &m.hTypeMapMarker};
  static_assert(std::size(handles) == std::size(kRuntimeTypeTexts));
  for (std::size_t i = 0; i < std::size(handles); ++i) {
    void* handle = runtime->ResolveType(kRuntimeTypeTexts[i], hostBlock);
    if (!handle) return 0;
    *handles[i] = handle;
  }
  return 1;
}

int CPageExecutionDLL::ReportMemory(IHostMemoryReport* visitor) {
  CPageEngine* manager = GetPageEngine();
  if (!visitor || !manager) return 0;
  // Each open page of the manager with its controls, in list order.
  for (IEnginePage* page : manager->GetPages()) {
    CElement* element = page->GetPageElement();
    CElementFacade* facade = element->GetFacade();
    visitor->ReportPage(facade, kReportKindPage, element->GetMemoryFootprint(0), element->GetName());
    CMemoryReportVisitor walk(*visitor, facade);
    element->VisitChildren(walk, 0);
    facade->Release();
  }
  return 1;
}

// ---- entry points -----------------------------------------------------------------------

int RunModuleCommand(unsigned int command, void* block) {
  for (const ModuleCommandEntry& entry : kModuleCommands) {
    if (entry.nCommand == command) return entry.pfnHandler(block);
  }
  return 0;
}

int InitLibrary(platform::ModuleHandle module) {
  ModuleState& m = Module();
  if (m.nLibraryInitCount <= 0) {
    m.hModule = module;
    m.nElementIdentifierBase = kElementIdentifierBase;
    ControlServices().framework.elementIdentifierBase.store(kElementIdentifierBase);
  }
  ++m.nLibraryInitCount;
  return 1;
}

void TermLibrary() {
  ModuleState& m = Module();
  if (--m.nLibraryInitCount != 0 || !m.pFrame) return;
  // A frame still present at the last termination belongs to a failed first attach or
  // to a host that never detached: its manager reference is dropped with it (never
  // leaked), and no attach is counted any more.
  DestroyFrame();
  m.nAttachCount.store(0);
}

}  // namespace qz
