#pragma once
// Language functions called as a host calls them: the module's own page component
// with the host's call record, and each function reached through its entry stub by
// the stand-in virtual machine's call interface, with its argument storages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "controls/framework/facades/ElementFacade.h"

#include "engine/host/FunctionComponent.h"
#include "engine/host/HostInterfaces.h"
#include "engine/host/PageComponent.h"
#include "foundation/host/ModuleState.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueHooks.h"
#include "functions/FunctionTable.h"
#include "functions/TreeViewFunctions.h"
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

// The language value each argument storage of a CArgs stands for, as the call
// interface reads it through ReadMirroredArgument (a fixture installs that reader with
// m_vm.SetArgumentReader); storages without one answer no value.
inline std::map<const void*, CValue>& Mirrors() {
  static std::map<const void*, CValue> mirrors;
  return mirrors;
}

inline int32_t ReadMirroredArgument(void* storage, int32_t kind, void* out) {
  if (kind != kHostStubReadValue) return 0;
  const auto found = Mirrors().find(storage);
  if (found == Mirrors().end()) return 0;
  *static_cast<CValue*>(out) = found->second;
  return 1;
}

inline CValue TextValue(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}

// The arguments of one call: a storage each as the stubs read it, and for numbers,
// texts and values the value the call interface reads. A value's storage is the value
// itself, so ReadValueArgument reads it too.
class CArgs {
 public:
  CArgs() = default;
  CArgs(const CArgs&) = delete;
  CArgs& operator=(const CArgs&) = delete;
  ~CArgs() {
    for (void* storage : m_storages) Mirrors().erase(storage);
    for (CElementFacade* facade : m_facades) facade->Release();
  }
  CArgs& Element(CElement* element) { return Add(&m_pointers.emplace_back(element), nullptr); }
  // The element's language facade, held until the arguments go.
  CArgs& Facade(CElement* element) {
    CElementFacade* facade = element->GetFacade();
    m_facades.push_back(facade);
    return Add(&m_pointers.emplace_back(facade), nullptr);
  }
  CArgs& Int(int32_t n) {
    const CValue value = CValue::CValueFromInt(n);
    return Add(&m_ints.emplace_back(n), &value);
  }
  CArgs& Real(double x) { return Add(&m_reals.emplace_back(x), nullptr); }
  CArgs& Text(const char16_t* text) {
    const CValue value = TextValue(text);
    return Add(&m_texts.emplace_back(text), &value);
  }
  CArgs& Value(const CValue& value) { return Add(&m_values.emplace_back(value), &value); }
  CArgs& Value(const char16_t* text) { return Value(TextValue(text)); }
  // An image argument: its text and its other text, handed over by pointer.
  CArgs& Image(const char16_t* text, const char16_t* other = nullptr) {
    const CHostImageValue* image = &m_images.emplace_back(CHostImageValue{text, other, 0});
    return Add(&m_pointers.emplace_back(const_cast<CHostImageValue*>(image)), nullptr);
  }
  // A host object the call hands over as it is (a procedure).
  CArgs& Object(void* object) { return Add(&m_pointers.emplace_back(object), nullptr); }
  const std::vector<void*>& Storages() const { return m_storages; }

 private:
  CArgs& Add(void* storage, const CValue* mirror) {
    m_storages.push_back(storage);
    if (mirror) Mirrors()[storage] = *mirror;
    return *this;
  }
  std::deque<void*> m_pointers;
  std::deque<int32_t> m_ints;
  std::deque<double> m_reals;
  std::deque<const char16_t*> m_texts;
  std::deque<CValue> m_values;
  std::deque<CHostImageValue> m_images;
  std::vector<void*> m_storages;
  std::vector<CElementFacade*> m_facades;
};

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
