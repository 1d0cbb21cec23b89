#pragma once
// Language functions called as a host calls them: the module's own page component
// with the host's call record, and each function reached through its entry stub by
// the stand-in virtual machine's call interface, with its argument storages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/FunctionComponent.h"
#include "engine/HostInterfaces.h"
#include "engine/PageComponent.h"
#include "foundation/host/ModuleState.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueHooks.h"
#include "functions/FunctionTable.h"
#include "platform/TextCodec.h"
#include "standins/host/HostVmCallStub.h"

namespace qz::test {

// A value argument is read by the call interface from the CValue its storage holds;
// text and element arguments are the pointer in their storage, read by the stubs.
// Further values gathered into one, as a runtime gathers them: none gives the empty
// value, one itself, several an object holding a copy of each; described as their
// texts joined by '|'.
class CGatheredValues final : public IValueObject {
 public:
  void AddRef() override { ++m_refs; }
  void Release() override {
    if (--m_refs == 0) delete this;
  }
  std::vector<CValue> values;

 private:
  ~CGatheredValues() = default;
  int32_t m_refs = 1;
};

inline int32_t GatherValueArguments(HostStubGathered& gathered, CValue& out) {
  std::string description;
  std::vector<CValue> values;
  for (uint32_t i = 0; i < gathered.count; ++i) {
    const CValue& value = *static_cast<const CValue*>(gathered.storages[i]);
    CRefString text;
    static_cast<void>(CValue::CopyAsString(value, 0, nullptr, text));
    if (i > 0) description += '|';
    description += platform::Utf16ToUtf8(text.GetText());
    values.push_back(value);
  }
  std::snprintf(gathered.szDescription, sizeof gathered.szDescription, "%s", description.c_str());
  out.Clear();
  if (values.size() == 1) out = values.front();
  if (values.size() < 2) return 1;
  auto* object = new CGatheredValues();
  object->values = std::move(values);
  const int32_t set = out.SetObjectRef(object);
  object->Release();
  return set == kValueDone ? 1 : 0;
}

inline int32_t ReadValueArgument(void* storage, int32_t kind, void* out) {
  if (kind == kHostStubGatherValues) {
    return GatherValueArguments(*static_cast<HostStubGathered*>(storage), *static_cast<CValue*>(out));
  }
  if (kind != kHostStubReadValue) return 0;
  *static_cast<CValue*>(out) = *static_cast<CValue*>(storage);
  return 1;
}

// The host's descriptor names: row n of the function table is named "F<n+1>".
class CFunctionNumberNames final : public IHostDescriptorNames {
 public:
  void Reserved0() override {}
  const char16_t* GetFunctionName(uint32_t row, int32_t /*form*/) override {
    const std::string name = "F" + std::to_string(row + 1);
    m_sName.assign(name.begin(), name.end());
    return m_sName.c_str();
  }
  void Reserved2() override {}
  void Reserved3() override {}
  const char16_t* NameProperty(const void* /*row*/, int32_t /*mode*/) override { return nullptr; }

 private:
  std::u16string m_sName;
};

// On top of an engine fixture (Base): the page component whose caller is a call record
// of the host's execution object (warnings go to it), the stand-in's call interface
// reading value arguments, and the function names of CFunctionNumberNames.
template <typename Base>
class FunctionCallFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    ASSERT_TRUE(m_vm.IsLoaded());
    m_vm.SetArgumentReader(&ReadValueArgument);
    m_pBoundNames = Module().pHostDescriptorNames;
    Module().pHostDescriptorNames = &m_oNames;
    m_component = static_cast<CPageComponent*>(static_cast<CComponentObject*>(CreatePageComponent()));
    ASSERT_NE(m_component, nullptr);
    m_record.pExecution = this->Host();
    (void)m_component->SwapCaller(&m_record);
  }
  void TearDown() override {
    Module().pHostDescriptorNames = m_pBoundNames;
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
  CFunctionNumberNames m_oNames;
  IHostDescriptorNames* m_pBoundNames = nullptr;
};

}  // namespace qz::test
