#pragma once
// Language functions called as a host calls them: the module's own page component
// with the host's call record, and each function reached through its entry stub by
// the stand-in virtual machine's call interface, with its argument storages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/FunctionComponent.h"
#include "engine/PageComponent.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "functions/FunctionTable.h"
#include "standins/host/HostVmCallStub.h"

namespace qz::test {

// A value argument is read by the call interface from the CValue its storage holds;
// text and element arguments are the pointer in their storage, read by the stubs.
inline int32_t ReadValueArgument(void* storage, int32_t kind, void* out) {
  if (kind != kHostStubReadValue) return 0;
  *static_cast<CValue*>(out) = *static_cast<CValue*>(storage);
  return 1;
}

// Row n of the function table is named "F<n+1>".
inline void NameFunctionByNumber(CRefString& out, uint32_t row) {
  const std::string name = "F" + std::to_string(row + 1);
  out.AssignText(std::u16string(name.begin(), name.end()).c_str());
}

// On top of an engine fixture (Base): the page component whose caller is a call record
// of the host's execution object (warnings go to it), the stand-in's call interface
// reading value arguments, and the function names of NameFunctionByNumber.
template <typename Base>
class FunctionCallFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    ASSERT_TRUE(m_vm.IsLoaded());
    m_vm.SetArgumentReader(&ReadValueArgument);
    SetFunctionNameLoader(&NameFunctionByNumber);
    m_component = static_cast<CPageComponent*>(static_cast<CComponentObject*>(CreatePageComponent()));
    ASSERT_NE(m_component, nullptr);
    m_record.pExecution = this->Host();
    (void)m_component->SwapCaller(&m_record);
  }
  void TearDown() override {
    SetFunctionNameLoader(nullptr);
    m_vm.SetArgumentReader(nullptr);
    if (m_component) m_component->Destroy();
    m_component = nullptr;
    Base::TearDown();
  }

 public:
  // Calls form `form` of function `number` through its entry stub, with one storage per
  // argument; the component's error object is cleared first.
  HostStubVmAnswer Call(uint32_t number, uint32_t form, std::vector<void*> arguments) {
    m_component->GetError()->Clear();
    const COverloadDef& overload = gstFunctionTable[number - 1].pOverloads[form - 1];
    HostStubVmAnswer answer{};
    m_vm.Call(reinterpret_cast<void*>(overload.pfnStub), static_cast<CComponentObject*>(m_component), number - 1,
              arguments.empty() ? nullptr : arguments.data(), static_cast<uint32_t>(arguments.size()), answer);
    return answer;
  }
  int32_t ErrorId() const { return m_component->GetError()->GetId(); }

 protected:
  standin::HostVmCallClient m_vm{testing::StandInHost().Handle()};
  CPageComponent* m_component = nullptr;
  CHostCallRecord m_record{nullptr, 0, 0, 0};
};

}  // namespace qz::test
