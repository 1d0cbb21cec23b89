#pragma once
// Small element kinds and a page for the framework's tests, over the stand-in host.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/registry/PropertyTable.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/core/HostAllocator.h"
#include "foundation/values/ValueHooks.h"
#include "standins/host/HostExecutionStub.h"
#include "standins/host/StandInHost.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {

// A container kind with a settable type code; counts its destructions and visits its
// children in order.
class CTestElement : public CContainerElement {
 public:
  CTestElement(CElement* owner, const char16_t* name, int32_t type = 3) : CContainerElement(owner), m_type(type) {
    if (name) CElement::SetName(name);
  }
  ~CTestElement() override {
    if (m_pDestroyed) ++*m_pDestroyed;
  }
  int32_t GetTypeCode() const override { return m_type; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  int32_t VisitChildren(CElementVisitHelper& helper, int32_t /*context*/) override {
    for (int32_t i = 0; i < GetChildCount(); ++i) {
      if (helper.VisitElement(GetChild(i)) == 0) return 0;
    }
    return 2;
  }
  void SetMode(int32_t mode) { m_nMode = mode; }

  int32_t m_type;
  int* m_pDestroyed = nullptr;
};

// Makes a child of `owner` (the owner keeps the only reference).
inline CTestElement* AddTestChild(CContainerElement* owner, const char16_t* name, int32_t type = 3) {
  auto* child = new CTestElement(owner, name, type);
  owner->AddChild(child, true);
  child->Release();
  return child;
}

// A page: its own holder, flags word and change record, and the page engine's side a
// test gives it (none by default: its controls take the neutral answers).
class CTestPage final : public CTestElement, public IPageSite {
 public:
  explicit CTestPage(const char16_t* name) : CTestElement(nullptr, name, 1) {}
  IPageSite* GetPage() override { return this; }
  CHostObjectHolder* GetContextHolder() override { return &m_holder; }

  uint32_t GetFlagsWord() override { return m_flags; }
  void SetFlagsBits(uint32_t bits) override { m_flags |= bits; }
  int32_t GetRunMode() override { return m_runMode; }
  void RecordPropertyChange(CElement* element, const CPropertyChange& change) override {
    changes.push_back({element, change.nProperty});
  }
  int32_t GetCreatorVersion() override { return 22; }
  CHostObjectHolder* GetPageHolder() override { return &m_holder; }
  CElement* GetPageElement() override { return this; }
  IHostSourceResolver* GetSourceResolver() override { return pSourceResolver; }
  IBrowserServices* GetBrowserServices() override { return pBrowserServices; }
  IPageEngineLink* GetPageEngineLink() override { return pEngineLink; }
  IRequestHolder* GetRequestHolder() override { return pRequestHolder; }

  uint32_t m_flags = 0;
  IBrowserServices* pBrowserServices = nullptr;
  IPageEngineLink* pEngineLink = nullptr;
  IRequestHolder* pRequestHolder = nullptr;
  IHostSourceResolver* pSourceResolver = nullptr;
  int32_t m_runMode = 0;
  CHostObjectHolder m_holder;
  std::vector<std::pair<CElement*, int32_t>> changes;
};

// Property names for messages: the names of the property list, "P<n>" for the others.
inline void TestPropertyNames(COwnedString& out, int32_t property) {
  const char16_t* name = GetPropertyListName(property);
  if (name) {
    out.Set(name);
  } else {
    out.Set(u"P");
    out.AppendInt(property);
  }
}

class ElementFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::StandInHost().IsLoaded());
    ASSERT_TRUE(m_exec.IsLoaded());
    testing::StandInHost().Reset();
    m_allocatorScope.emplace(ModuleServices().foundation.hostAllocator, testing::StandInHostAllocator());
    ASSERT_EQ(bInitVKConvFromVM(testing::StandInHost().Handle(), 2, 1), 1);
    m_propertyNames.emplace(ControlServices().framework.propertyNameLoader, &TestPropertyNames);
  }
  void TearDown() override {
    m_propertyNames.reset();
    DefaultHostObjectHolder().Detach(false, false);
    m_allocatorScope.reset();
  }

  // The recorded calls of one operation of the host.
  std::vector<HostStubCall> Calls(const char* name) const { return testing::StandInHost().CallsNamed(name); }
  IHostExecution* Host() const { return m_exec.Object(); }

  standin::HostExecutionClient m_exec{testing::StandInHost().Handle()};
  std::optional<CScopedService<IHostAllocator*>> m_allocatorScope;
  std::optional<CScopedService<PropertyNameLoaderFn>> m_propertyNames;
};

}  // namespace qz::test
