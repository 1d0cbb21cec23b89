#pragma once
// A control for the browser helpers' tests: a test element whose state, state word,
// planes and event site the test sets, and which records its plane property.
#include <memory>
#include <vector>

#include "controls/framework/element/PlaneState.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "engine/browser/tests/FakeBrowserServices.h"
#include "foundation/values/Value.h"

namespace qz::test {

class CBrowserTestControl : public CTestElement {
 public:
  CBrowserTestControl(CElement* owner, const char16_t* name, int32_t type) : CTestElement(owner, name, type) {}

  void SetStateForTest(int32_t state) { m_nState = state; }
  void EnablePlanes() { m_planes = std::make_unique<CTestPlanes>(); }
  CPlaneState* GetPlaneState() override { return m_planes.get(); }
  IElementSite* GetEventSite() override { return m_pSite; }
  void SetProperty118(const CValue& value) override {
    if (planeSetterMissing) PropertyNotImplemented();
    int32_t plane = 0;
    value.GetInt(plane);
    planesSet.push_back(plane);
  }

  IElementSite* m_pSite = nullptr;
  std::vector<int32_t> planesSet;
  bool planeSetterMissing = false;

 private:
  class CTestPlanes final : public CPlaneState {
   public:
    int32_t GetKind() const override { return 2; }
  };
  std::unique_ptr<CPlaneState> m_planes;
};

// The stand-in host, a page and the fake services.
class BrowserFixture : public ElementFixture {
 protected:
  CFakeBrowserServices services;
};

// A site pointer for tests: only compared, never used.
inline IElementSite* TestSite(void* anything) { return reinterpret_cast<IElementSite*>(anything); }

}  // namespace qz::test
