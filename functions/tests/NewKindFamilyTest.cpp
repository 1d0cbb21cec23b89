// A new kind joins a family in its own files: the badge (a test kind written in
// controls/framework/registry/tests/BadgeKind.{h,cpp} alone) answers CElement::AsRowList
// with the awards it lists, and the language functions of lists take it through their
// entry stubs as they take a list box, with no list of kinds to edit.
#include <gtest/gtest.h>

#include "controls/framework/control/Control.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/tests/BadgeKind.h"
#include "controls/lists/list/ListControl.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/errors/ErrorList.h"
#include "engine/page/Page.h"
#include "functions/tests/FunctionCallSupport.h"

namespace qz::test {
namespace {

using NewKindFamilyTest = FunctionCallFixture<AjaxFixture>;

// The functions' numbers: the row count and deleting every row.
constexpr uint32_t kRowCount = 14;
constexpr uint32_t kDeleteAll = 11;

TEST_F(NewKindFamilyTest, TheListFunctionsReachTheRowsOfABadge) {
  auto* badge = new CBadge(m_page);
  badge->SetName(u"BADGE");
  m_page->AddChild(badge, true);
  badge->Release();
  for (const char16_t* award : {u"gold", u"silver", u"bronze"}) badge->Award(award);

  CElementFacade* facade = badge->GetFacade();
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(Call(kRowCount, 1, {&facade}).nInteger, 3);
  EXPECT_EQ(ErrorId(), 0);
  Call(kDeleteAll, 1, {&facade});
  EXPECT_EQ(ErrorId(), 0);
  EXPECT_EQ(badge->AsRowList()->GetRowCount(), 0);
  facade->Release();

  // An element of no row-list family is refused by the same functions.
  auto* plain = AddKind<CControl>(m_page, kTypeStatic, "STC");
  ASSERT_NE(plain, nullptr);
  CElementFacade* other = plain->GetFacade();
  Call(kRowCount, 1, {&other});
  EXPECT_EQ(ErrorId(), errors::kErrNotAListControl);
  other->Release();
}

}  // namespace
}  // namespace qz::test
