/*
 * Checks that a facade passes its calls on to the element it stands for, and that its reference
 * count is the element's own. The tests read the count from the element after calls on the facade,
 * so a facade handed out without a count, or a release that does not reach the element, shows as a
 * wrong number. Each facade got from an element or from another facade has to be given back before
 * the closing count checks, which expect 1.
 */
#include "controls/framework/facades/ElementFacade.h"

#include <gtest/gtest.h>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "foundation/strings/OwnedString.h"

namespace qz::test {
namespace {

class ElementFacadeTest : public ElementFixture {};

TEST_F(ElementFacadeTest, ForwardsToTheElementAndCountsOnIt) {
  CTestPage page(u"PAGE");
  CTestElement* child = AddTestChild(&page, u"CHILD");
  child->SetAlias("A_CHILD");
  CElementFacade* facade = child->GetFacade();
  // The child starts with one count and GetFacade adds one for its caller.
  EXPECT_EQ(child->GetRefCount(), 2);
  EXPECT_EQ(child->GetFacade(), facade);
  // The GetFacade call in the check above raised the count to 3, and Release answers what is left.
  EXPECT_EQ(facade->Release(), 2);
  EXPECT_EQ(&facade->GetElement(), child);
  EXPECT_EQ(facade->GetElementSecond(), child);
  EXPECT_EQ(std::u16string(facade->GetName()), u"CHILD");
  EXPECT_STREQ(facade->GetAlias(), "A_CHILD");
  EXPECT_EQ(facade->GetTypeCode(), 3);
  EXPECT_EQ(facade->GetTypeCodeSecond(), 3);
  EXPECT_EQ(facade->Answer1(), 1);
  EXPECT_EQ(facade->Query12(), 0);
  EXPECT_EQ(facade->GetInnerPart(0), nullptr);

  facade->SetName(u"RENAMED");
  EXPECT_EQ(std::u16string(child->GetName()), u"RENAMED");
  const uint64_t before = facade->GetUniqueId();
  const uint64_t renewed = facade->NewUniqueId();
  EXPECT_NE(renewed, before);
  EXPECT_EQ(child->GetUniqueId(), renewed);

  CElementFacade* pageFacade = facade->GetPageFacade();
  ASSERT_NE(pageFacade, nullptr);
  EXPECT_EQ(&pageFacade->GetElement(), &page);
  EXPECT_EQ(page.GetRefCount(), 2);
  pageFacade->Release();
  CElementFacade* owner = facade->GetOwnerFacade();
  EXPECT_EQ(owner, pageFacade);
  owner->Release();
  EXPECT_EQ(facade->GetVisualFacade(), nullptr);
  EXPECT_EQ(facade->GetColumnFacade(), nullptr);
  EXPECT_EQ(facade->GetMenuOptionFacade(), nullptr);

  COwnedString full;
  facade->GetFullName(full);
  EXPECT_EQ(std::u16string(full.GetText()), u"PAGE.RENAMED");

  CElementFacade* found = page.GetFacade()->FindChildFacade(u"RENAMED", 0);
  // Gives back the count page.GetFacade() took in the search above. The found facade holds a count
  // of its own, which takes the child from 2 to 3.
  page.Release();
  EXPECT_EQ(found, facade);
  EXPECT_EQ(child->GetRefCount(), 3);
  found->Release();

  CValue colour;
  facade->GetEffectiveBackColour(colour);
  int32_t word = 0;
  EXPECT_EQ(colour.GetInt(word), 0);
  EXPECT_EQ(static_cast<uint32_t>(word), CElement::kNoColour);

  IHostCountedObject* helper = facade->CreateHelperObject();
  ASSERT_NE(helper, nullptr);
  helper->Release();
  facade->Release();
  EXPECT_EQ(child->GetRefCount(), 1);
}

TEST_F(ElementFacadeTest, RegistryRowAnswersTheActionBitAndDisplayName) {
  CTestElement button(nullptr, u"B", 4);
  CTestElement text(nullptr, u"T", 3);
  EXPECT_EQ(button.GetFacade()->IsActionKind(), 1);
  EXPECT_EQ(text.GetFacade()->IsActionKind(), 0);
  COwnedString fromFacade;
  text.GetFacade()->GetTypeDisplayName(fromFacade);
  COwnedString fromElement;
  text.GetTypeDisplayName(fromElement);
  EXPECT_EQ(std::u16string(fromFacade.GetText()), std::u16string(fromElement.GetText()));
  // One GetFacade call on the button and two on the text each left a count, so the releases match
  // them one for one.
  button.Release();
  text.Release();
  text.Release();
  EXPECT_EQ(button.GetRefCount(), 1);
  EXPECT_EQ(text.GetRefCount(), 1);
}

TEST_F(ElementFacadeTest, OptionFacadesStepOverTheirSecondInterface) {
  CTestElement element(nullptr, u"OPTION");
  // Built directly on the element, this facade takes no count until AddRef, which brings the
  // element from 1 to 2.
  COptionElementFacade facade(element);
  IFacadeImageFields& second = facade;
  EXPECT_EQ(second.GetMainFacade(), &facade);
  facade.AddRef();
  EXPECT_EQ(element.GetRefCount(), 2);
  facade.Release();
  EXPECT_EQ(&facade.GetElement(), &element);
}

}  // namespace
}  // namespace qz::test
