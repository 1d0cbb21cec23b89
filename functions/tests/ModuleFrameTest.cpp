// The module frame's state behind the exports, in the statically linked module: what
// the host cannot see from outside (kept handles, host objects, the manager itself).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ModuleFrame.h"
#include "engine/host/PageComponent.h"
#include "engine/PageEngine.h"
#include "engine/PageExports.h"
#include "foundation/core/HostAllocator.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/text/HostStringService.h"
#include "functions/ComponentDescriptor.h"
#include "functions/FunctionTable.h"
#include "functions/LanguageCall.h"
#include "standins/host/HostVmCallStub.h"
#include "standins/host/StandInHost.h"

namespace qz {
namespace {

// Installs a detached, uninitialised module frame and restores it afterwards.
class ModuleFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    m_stringServiceScope.emplace(ModuleServices().foundation.hostStringService, GetHostStringService());
    ASSERT_TRUE(Host().IsLoaded());
    Reset();
  }
  // The module's string service is process-wide: a test that replaces it (with an
  // object of its own stack) must not leave it to the tests after it.
  void TearDown() override {
    Reset();
    m_stringServiceScope.reset();
  }

  static void Reset() {
    for (int i = 0; i < 8; ++i) Execution(kCommandDetach, nullptr);
    ResetModuleStateForTesting();
    Host().Reset();
  }
  static standin::HostStubClient& Host() { return testing::StandInHost(); }
  static int Attach(uint32_t level, void* hostModule = Host().Handle()) {
    CAttachBlock block{level, hostModule, 0, 0, nullptr};
    return Execution(kCommandAttach, &block);
  }
 private:
  std::optional<CScopedService<IHostStringService*>> m_stringServiceScope;
};

TEST_F(ModuleFrame, FirstAttachKeepsTheHostObjects) {
  Host().SetFlags(kHostFlag4 | 1);
  ASSERT_EQ(Attach(8), 1);
  const ModuleState& m = Module();
  EXPECT_EQ(reinterpret_cast<intptr_t>(m.pHostRuntime.load()), Host().GetObject(kHostRuntime));
  EXPECT_EQ(reinterpret_cast<intptr_t>(ModuleServices().foundation.hostStringService.load()),
            Host().GetObject(kHostStringService));
  EXPECT_EQ(reinterpret_cast<intptr_t>(m.pHostDescriptorNames.load()), Host().GetObject(kHostDescriptorNames));
  EXPECT_EQ(reinterpret_cast<intptr_t>(m.pHostMainObject.load()), Host().GetObject(kHostMainObject));
  EXPECT_EQ(reinterpret_cast<intptr_t>(GetHostAllocator()), Host().GetObject(kHostAllocator));
  EXPECT_EQ(m.nHostFlags.load(), kHostFlag4 | 1);
  EXPECT_EQ(m.nAttachCount.load(), 1u);
  ASSERT_NE(m.pFrame, nullptr);
  EXPECT_EQ(m.pFrame->m_hHostModule, Host().Handle());
  EXPECT_NE(GetPageEngine(), nullptr);

  int replacement = 0;
  EXPECT_EQ(Execution(kCommandStringService, &replacement), 1);
  EXPECT_EQ(static_cast<void*>(ModuleServices().foundation.hostStringService.load()), &replacement);
}

// An entry stub called through the host's call interface with the module's own component:
// the not-built error lands in the component's error object, naming the function by the
// host's descriptor names once the first attach has bound them.
TEST_F(ModuleFrame, EntryStubsRecordErrorsInThePageComponentWithTheHostsFunctionNames) {
  const standin::HostVmCallClient vm(Host().Handle());
  ASSERT_TRUE(vm.IsLoaded());
  auto* component = static_cast<CComponentObject*>(CreatePageComponent());
  ASSERT_NE(component, nullptr);
  // Function 64 over a device context (its fifth form) stays on the not-built route.
  int64_t context = 0;
  const char16_t* text = nullptr;
  void* arguments[] = {&context, &text};
  const auto call = [&](uint32_t number) {
    component->GetError()->Clear();
    HostStubVmAnswer answer{};
    void* stub = reinterpret_cast<void*>(gstFunctionTable[number - 1].pOverloads[4].pfnStub);
    vm.Call(stub, component, number - 1, arguments, 2, answer);
    return answer;
  };
  EXPECT_EQ(call(64).nStubAnswer, 0);
  EXPECT_EQ(component->GetError()->GetId(), errors::kErrFunctionNotFound);
  EXPECT_EQ(std::u16string(component->GetError()->GetMessage()).find(u"Function63"), std::u16string::npos);

  ASSERT_EQ(Attach(8), 1);
  call(64);
  EXPECT_EQ(component->GetError()->GetId(), errors::kErrFunctionNotFound);
  EXPECT_NE(std::u16string(component->GetError()->GetMessage()).find(u"Function63"), std::u16string::npos);
  const std::vector<HostStubCall> named = Host().CallsNamed("GetFunctionName");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].anArgs[0], 63);  // the row
  EXPECT_EQ(named[0].anArgs[1], -1);  // every form of the function
  // The component names the function of the host's call record it holds.
  CHostCallRecord record{nullptr, 0, 17, 0};
  CRefString name;
  component->GetCurrentFunctionName(name);
  EXPECT_EQ(std::u16string(name.GetText()), u"");
  component->SwapCaller(&record);
  component->GetCurrentFunctionName(name);
  EXPECT_EQ(std::u16string(name.GetText()), u"Function16");
  component->SwapCaller(nullptr);

  // The function side counts calls and keeps the shared and pending texts.
  auto* page = static_cast<CPageComponent*>(component);
  IFunctionComponent* side = FunctionSideOf(component);
  ASSERT_EQ(side, static_cast<IFunctionComponent*>(page));
  EXPECT_EQ(side->GetCallError(), component->GetError());
  EXPECT_EQ(side->IncrementCallCounter(), 1);
  EXPECT_EQ(side->IncrementCallCounter(), 2);
  EXPECT_EQ(&side->GetSharedText(), &page->m_sTextA);
  EXPECT_EQ(component->Destroy(), 0);
}

TEST_F(ModuleFrame, RuntimeTypeHandlesStayNullBelowLevel2AndStopAtTheFirstFailure) {
  ASSERT_EQ(Attach(8), 1);
  const ModuleState& m = Module();
  Host().SetLevel(1);
  EXPECT_EQ(Execution(kCommandRuntimeTypes, nullptr), 1);
  EXPECT_EQ(m.hTypeGeoPosition, nullptr);
  EXPECT_EQ(m.hTypeAddress, nullptr);
  EXPECT_EQ(m.hTypeMapMarker, nullptr);

  Host().SetLevel(2);
  Host().FailType("+:070:11:MODEL:Marqueur");
  EXPECT_EQ(Execution(kCommandRuntimeTypes, nullptr), 2);
  EXPECT_NE(m.hTypeGeoPosition, nullptr);  // resolved so far: kept
  EXPECT_NE(m.hTypeAddress, nullptr);
  EXPECT_EQ(m.hTypeMapMarker, nullptr);

  Host().FailType(nullptr);
  EXPECT_EQ(Execution(kCommandRuntimeTypes, nullptr), 1);
  EXPECT_NE(m.hTypeMapMarker, nullptr);
}

TEST_F(ModuleFrame, LibraryInitKeepsTheFirstHandleAndTheLastTermDropsTheManager) {
  int first = 0;
  int second = 0;
  EXPECT_EQ(bExternalInitLibrary(&first), 1);
  EXPECT_EQ(bExternalInitLibrary(&second), 1);
  EXPECT_EQ(Module().hModule, &first);
  EXPECT_EQ(Module().nElementIdentifierBase, 0x20000000u);
  ASSERT_EQ(Attach(8), 1);
  CPageEngine* manager = GetPageEngine();
  ASSERT_NE(manager, nullptr);
  manager->AddRef();  // someone else holds the manager too

  ExternalTermLibrary();
  EXPECT_NE(Module().pFrame, nullptr);
  ExternalTermLibrary();
  EXPECT_EQ(Module().pFrame, nullptr);
  EXPECT_EQ(Module().nAttachCount.load(), 0u);
  // The frame's reference went with the frame; the other one remains.
  EXPECT_EQ(GetPageEngine(), manager);
  EXPECT_EQ(manager->Release(), 0);
  EXPECT_EQ(GetPageEngine(), nullptr);

  // Terminating again below zero and initialising again: the handle is taken anew.
  ExternalTermLibrary();
  EXPECT_EQ(Module().nLibraryInitCount, -1);
  EXPECT_EQ(bExternalInitLibrary(&second), 1);
  EXPECT_EQ(Module().hModule, &second);
}

TEST_F(ModuleFrame, FailedFirstAttachLeavesTheFrameUntilTermination) {
  platform::ModuleHandle bare = platform::LoadModule(std::string(QZ_LIB_DIR) + "/libqzhostbare.so");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bExternalInitLibrary(nullptr), 1);
  EXPECT_EQ(Attach(8, bare), 0);
  EXPECT_NE(Module().pFrame, nullptr);
  EXPECT_EQ(Module().nAttachCount.load(), 0u);
  EXPECT_EQ(GetPageEngine(), nullptr);
  ExternalTermLibrary();
  EXPECT_EQ(Module().pFrame, nullptr);
  platform::FreeModule(bare);
}

TEST(ComponentDescriptorChain, TheModuleDescriptorIsTheHead) {
  EXPECT_EQ(GetDescriptorChainHead(), &gstComponentDescriptor);
  EXPECT_EQ(gstComponentDescriptor.nSize, sizeof(CComponentDescriptor));
}

}  // namespace
}  // namespace qz
