// The manager's facade item (GetFacadeItem) as the host asks it through the main
// interface of the attached module: the facade's item for entry 1, with its reference.
#include <gtest/gtest.h>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/facades/ElementFacade.h"
#include "engine/PageEngine.h"
#include "engine/page/Page.h"
#include "engine/tests/EngineTestSupport.h"

namespace qz::test {
namespace {

// A control whose items are its two child controls (as the list-like kinds answer).
class CItemsControl final : public CTestControl {
 public:
  explicit CItemsControl(CElement* owner) : CTestControl(owner, u"ITEMS", 5) {}
  void AddItems() {
    for (auto*& item : items) item = AddTestControl(this, u"ITEM");
  }
  CElementFacade* GetItemByIndex(int32_t index, CXError* error) override {
    if (index < 1 || index > 2) return CTestControl::GetItemByIndex(index, error);
    return items[index - 1]->GetFacade();
  }
  CTestControl* items[2] = {nullptr, nullptr};
};

class FacadeItemTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    m_page = new CPage(nullptr, 0);
  }
  void TearDown() override {
    m_page->Release();
    EngineFixture::TearDown();
  }
  intptr_t ItemOf(CElementFacade* facade) {
    return Manager().GetSecondInterface()->GetMain()->GetFacadeItem(facade);
  }
  CPage* m_page = nullptr;
};

TEST_F(FacadeItemTest, AnswersTheItemOfEntryOne) {
  auto* control = new CItemsControl(m_page);
  m_page->AddChild(control, true);
  control->Release();
  control->AddItems();
  CElementFacade* facade = control->GetFacade();
  const int32_t references = control->items[0]->GetRefCount();
  const intptr_t item = ItemOf(facade);
  ASSERT_NE(item, 0);
  EXPECT_EQ(&reinterpret_cast<CElementFacade*>(item)->GetElement(), control->items[0]);
  // The answer comes with one reference on the item, which the caller gives back.
  EXPECT_EQ(control->items[0]->GetRefCount(), references + 1);
  reinterpret_cast<CElementFacade*>(item)->Release();
  facade->Release();
}

TEST_F(FacadeItemTest, AnswersNothingWithoutItemsOrFacade) {
  CTestControl* plain = AddTestControl(m_page, u"PLAIN");
  CElementFacade* facade = plain->GetFacade();
  EXPECT_EQ(ItemOf(facade), 0);
  facade->Release();
  EXPECT_EQ(ItemOf(nullptr), 0);
}

}  // namespace
}  // namespace qz::test
