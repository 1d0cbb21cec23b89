// An internal page on the production road: a page holding an internal page that shows
// another page, opened through the page-engine proxy with the stand-in host; the
// controls of both pages take posted values, the hosted page's controls are found in
// the internal page's own name index, a closing event that refuses keeps the hosted
// page, and the outer page closes. Two internal pages showing one page keep their
// controls apart; the host's tree walk is shown an independent data context with its
// internal page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/control/PageEngineLink.h"
#include "controls/framework/element/HostExecution.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/visit/ElementVisitHelper.h"
#include "engine/host/PageEngineProxy.h"
#include "engine/kinds/CompositeKinds.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "engine/page/Page.h"
#include "engine/page/PageFacade.h"
#include "engine/page/PageHost.h"
#include "engine/tests/EngineTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/HostAllocator.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/testing/AllocationSweep.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {
namespace internal_page_road_test {

constexpr intptr_t kEventWord = 0xD0000;

std::vector<uint8_t> Saved(CPage& page) {
  CByteBuffer buffer;
  page.SaveToBuffer(buffer);
  return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

CValue Text(const char16_t* text) {
  CValue value;
  RequireRefOk(value.SetText(text));
  return value;
}

// A host object a control registers with its page.
class CRoadHostObject final : public IRegisteredHostObject {
 public:
  void AddRef() override {}
  void Release() override {}
  int32_t GetObjectType() override { return 13; }
  int32_t GetObjectKind() override { return 0; }
  void Absorb(IRegisteredHostObject*) override {}
};

class InternalPageRoad : public LanguageContextFixture {
 protected:
  // The outer page: an edit field and an internal page that shows PAGE_H (with
  // secondInternal, a second one showing it too).
  static std::vector<uint8_t> OuterDescription(bool secondInternal = false) {
    CElementRef made(new CPage(nullptr, 0));
    CPage& page = *static_cast<CPage*>(made.Get());
    page.AfterCreate();
    page.SetName(u"PAGE_O");
    static_cast<void>(AddKind<CControl>(&page, kTypeEdit, "OUTER_EDT"));
    if (auto* internal = AddKind<CInternalPageKind>(&page, kTypeInternalPage, "IPG")) {
      internal->SetPageName(u"PAGE_H");  // nothing to load at design time
    }
    if (secondInternal) {
      if (auto* internal = AddKind<CInternalPageKind>(&page, kTypeInternalPage, "IPG2")) internal->SetPageName(u"PAGE_H");
    }
    return Saved(page);
  }
  // The hosted page: one description element holding an edit field.
  static std::vector<uint8_t> HostedDescription(int32_t contentType = kTypeInternalPageContent,
                                                bool ownDataContext = false, bool secondEdit = false,
                                                bool otherOption6 = false) {
    CElementRef made(new CPage(nullptr, 0));
    CPage& page = *static_cast<CPage*>(made.Get());
    page.AfterCreate();
    page.SetName(u"PAGE_H");
    if (otherOption6) page.SetOption(6, !page.HasOption(6));
    CElement* content = nullptr;
    EXPECT_EQ(CreateControl(contentType, &page, false, content), 1);
    if (content) {
      content->SetName(u"CONTENT_H");
      content->AsContainer()->SetAlias("CONTENT_H");
      if (auto* description = dynamic_cast<CInternalPageKind*>(content)) description->SetOwnDataContext(ownDataContext);
      page.AddChild(content, true);
      content->Release();
      if (CControl* inner = AddKind<CControl>(content->AsContainer(), kTypeEdit, "INNER_EDT")) {
        inner->SetBindingName(u"CLIENT.NOM");
      }
      if (secondEdit) static_cast<void>(AddKind<CControl>(content->AsContainer(), kTypeEdit, "INNER_EDT2"));
    }
    return Saved(page);
  }
  // Opens PAGE_O, whose internal page (or both) loads PAGE_H.
  CElementFacade* OpenOuter(const std::vector<uint8_t>& hosted, bool secondInternal = false) {
    const std::vector<uint8_t> outer = OuterDescription(secondInternal);
    m_lang.QueueDescription(m_context, outer.data(), outer.size());
    m_lang.SetDescription(m_context, hosted.data(), hosted.size());
    CXError error;
    CElementFacade* facade = m_proxy->OpenPageByName(u"PAGE_O", 65541, &m_project, &error);
    EXPECT_TRUE(error.IsCleared()) << error.GetId();
    return facade;
  }
  // A posted text as the host hands it: the control found from the page by name, the
  // rest of its handler's parsing set as its value.
  void Post(CElementFacade* page, const char16_t* name, const char* text) {
    CElement* control = m_proxy->FindElement(name, page);
    ASSERT_NE(control, nullptr);
    CIfacePtr<CElementFacade> facade(control->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    ASSERT_NE(handler, nullptr);
    CXError error;
    const char* left = handler->ParsePostedValue(text, &error);
    handler->Release();
    if (!left) return;  // the control took the text itself
    const CValue value = Text(platform::Utf8ToUtf16(left).c_str());
    EXPECT_EQ(m_proxy->SetProperty(control, 1, &value, &error), 1);
  }
  // A posted text as the browser sends it: addressed by the control's alias, which the
  // page's facade resolves.
  void PostByAlias(CElementFacade* page, const char* alias, const char* text) {
    CIfacePtr<CElementFacade> facade(dynamic_cast<CPageFacade&>(*page).FindElementFacade(alias));
    ASSERT_NE(facade.Get(), nullptr) << alias;
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    ASSERT_NE(handler, nullptr);
    CXError error;
    const char* left = handler->ParsePostedValue(text, &error);
    handler->Release();
    if (!left) return;
    const CValue value = Text(platform::Utf8ToUtf16(left).c_str());
    EXPECT_EQ(m_proxy->SetProperty(&facade->GetElement(), 1, &value, &error), 1);
  }
  // The elements whose event (with the manager's word) ran, in order.
  static std::vector<intptr_t> Ran(intptr_t event) {
    std::vector<intptr_t> ran;
    for (const HostStubCall& call : testing::StandInHost().CallsNamed("Exec.RunEventCode")) {
      if (call.anArgs[2] == event + kEventWord) ran.push_back(call.anArgs[1]);
    }
    return ran;
  }
};

TEST_F(InternalPageRoad, APageShowingAPageOpensTakesPostedValuesForBothAndCloses) {
  CElementFacade* facade = OpenOuter(HostedDescription());
  ASSERT_NE(facade, nullptr);
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  auto* internal = dynamic_cast<CInternalPageKind*>(page.FindElementByName("IPG", false));
  ASSERT_NE(internal, nullptr);
  ASSERT_NE(internal->GetHostedPage(), nullptr);
  EXPECT_EQ(internal->GetOriginName(), u"CONTENT_H");
  // The internal page keeps its own identity; the hosted content became its children.
  EXPECT_STREQ(internal->GetAlias(), "IPG");
  EXPECT_EQ(internal->GetTypeCode(), kTypeInternalPage);
  ASSERT_EQ(internal->GetChildCount(), 1);
  CElement* inner = internal->FindInside(u"INNER_EDT");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetOwner(), internal);
  EXPECT_EQ(internal->FindElement(u"INNER_EDT", nullptr, kFindChildren), inner);
  // Code inside that names the description element reaches the internal page.
  EXPECT_EQ(internal->MatchesName(u"CONTENT_H", nullptr), 1);
  // The hosted page was loaded in the internal-page mode and marked as hosted.
  auto* hosted = dynamic_cast<CPage*>(internal->GetHostedPage());
  ASSERT_NE(hosted, nullptr);
  EXPECT_EQ(hosted->Settings().m_nLoadMode, CPage::kLoadModeFirstChild96A);
  EXPECT_NE(hosted->GetFlagsWord() & CPage::kFlagRemoveWhenClosed, 0u);
  // The internal page's code runs in a context of its own, made under the page's.
  EXPECT_NE(internal->GetOwnContext().GetObject(), nullptr);
  EXPECT_NE(internal->GetOwnContext().GetObject(), page.GetPageHolder()->GetObject());
  EXPECT_EQ(inner->GetHostObject(), internal->GetOwnContext().GetObject());

  // Posted values reach a control of each page.
  Post(facade, u"OUTER_EDT", "dehors");
  Post(facade, u"INNER_EDT", "dedans");
  EXPECT_EQ(ValueText(page.FindElementByName("OUTER_EDT", false), 1), "dehors");
  EXPECT_EQ(ValueText(inner, 1), "dedans");

  // The internal page's declaration ran once, its init once, the inner edit's init once.
  const std::vector<intptr_t> declarations = Ran(0);
  EXPECT_EQ(std::count(declarations.begin(), declarations.end(), intptr_t(internal->GetUniqueId())), 1);
  const std::vector<intptr_t> inits = Ran(12);
  EXPECT_EQ(std::count(inits.begin(), inits.end(), intptr_t(internal->GetUniqueId())), 1);
  EXPECT_EQ(std::count(inits.begin(), inits.end(), intptr_t(inner->GetUniqueId())), 1);

  // A closing event that refuses keeps the hosted page; one that accepts lets it go.
  m_exec.SetAnswer("RunEventCode", 0);
  EXPECT_FALSE(internal->UnloadPage(nullptr));
  EXPECT_NE(internal->GetHostedPage(), nullptr);
  EXPECT_EQ(internal->GetChildCount(), 1);
  EXPECT_FALSE(internal->OpenPage(u"PAGE_H", nullptr, nullptr));
  m_exec.SetAnswer("RunEventCode", 1);
  EXPECT_TRUE(internal->UnloadPage(nullptr));
  EXPECT_EQ(internal->GetHostedPage(), nullptr);
  EXPECT_EQ(internal->GetChildCount(), 0);
  EXPECT_EQ(internal->FindInside(u"INNER_EDT"), nullptr);

  // Shown again with a parameter, then an empty name unloads and reports 310197.
  const std::vector<CValue> parameters{Text(u"p1")};
  EXPECT_TRUE(internal->OpenPage(u"PAGE_H", &parameters, nullptr));
  EXPECT_NE(internal->FindInside(u"INNER_EDT"), nullptr);
  CXError error;
  EXPECT_FALSE(internal->OpenPage(u"", nullptr, &error));
  EXPECT_EQ(error.GetId(), errors::kErrEmptyPageName);
  EXPECT_EQ(internal->GetHostedPage(), nullptr);

  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  EXPECT_FALSE(page.IsActive());
  facade->Release();
}

TEST_F(InternalPageRoad, ADescriptionsBackgroundColourIsItsPagesToo) {
  CElementFacade* facade = OpenOuter(HostedDescription());
  ASSERT_NE(facade, nullptr);
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  auto* internal = dynamic_cast<CInternalPageKind*>(page.FindElementByName("IPG", false));
  ASSERT_NE(internal, nullptr);
  auto* hosted = dynamic_cast<CPage*>(internal->GetHostedPage());
  ASSERT_NE(hosted, nullptr);
  ASSERT_EQ(hosted->GetChildCount(), 1);
  CElement* description = hosted->GetChild(0);
  ASSERT_EQ(description->GetTypeCode(), kTypeInternalPageContent);
  const auto colour = [](CElement* element) {
    uint32_t word = 0;
    element->GetBackColour(word);
    return word;
  };
  // The pages' colours as property 11 answers them (reserved codes as white, none as -1).
  const auto pageColour = [](CElement* element) { return std::stoll(ValueText(element, 11)); };
  const auto set = [&](CElement* element, int32_t word) {
    CValue value;
    value.SetInt(word);
    CXError error;
    EXPECT_EQ(m_proxy->SetProperty(element, 11, &value, &error), 1) << error.GetId();
  };
  const int64_t outerBefore = pageColour(&page);
  EXPECT_EQ(pageColour(hosted), -1);

  // The description element and the page it describes take the colour.
  set(description, 0x123456);
  EXPECT_EQ(colour(description), 0x123456u);
  EXPECT_EQ(pageColour(hosted), 0x123456);
  // -3 gives the element its default colour; the page's default is not asked for: -3
  // reaches the page as it is (a reserved code, not the page's default "none").
  set(description, -3);
  EXPECT_EQ(colour(description), dynamic_cast<CVisualElement&>(*description).GetDefaultBackColour());
  EXPECT_EQ(pageColour(hosted), 0xFFFFFF);
  set(description, 0x0000FF);
  EXPECT_EQ(pageColour(hosted), 0x0000FF);

  // The page's own colour does not come back to its description element.
  set(hosted, 0x00FF00);
  EXPECT_EQ(pageColour(hosted), 0x00FF00);
  EXPECT_EQ(colour(description), 0x0000FFu);
  // The internal page showing it colours itself only, not the page it is on.
  set(internal, 0xABCDEF);
  EXPECT_EQ(colour(internal), 0xABCDEFu);
  EXPECT_EQ(pageColour(&page), outerBefore);
  EXPECT_EQ(pageColour(hosted), 0x00FF00);

  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  facade->Release();
}

TEST_F(InternalPageRoad, APageFillingItsSurfaceWithAnInternalPageGivesItItsColour) {
  // An outer page whose first element is the internal page.
  CElementRef made(new CPage(nullptr, 0));
  CPage& designed = *static_cast<CPage*>(made.Get());
  designed.AfterCreate();
  designed.SetName(u"PAGE_O");
  if (auto* internal = AddKind<CInternalPageKind>(&designed, kTypeInternalPage, "IPG")) internal->SetPageName(u"PAGE_H");
  const std::vector<uint8_t> outer = Saved(designed);
  const std::vector<uint8_t> hosted = HostedDescription();
  m_lang.QueueDescription(m_context, outer.data(), outer.size());
  m_lang.SetDescription(m_context, hosted.data(), hosted.size());
  CXError error;
  CElementFacade* facade = m_proxy->OpenPageByName(u"PAGE_O", 65541, &m_project, &error);
  ASSERT_NE(facade, nullptr) << error.GetId();
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  auto* internal = dynamic_cast<CInternalPageKind*>(page.FindElementByName("IPG", false));
  ASSERT_NE(internal, nullptr);
  ASSERT_NE(internal->GetHostedPage(), nullptr);
  CValue value;
  value.SetInt(0x336699);
  EXPECT_EQ(m_proxy->SetProperty(&page, 11, &value, &error), 1);
  uint32_t word = 0;
  internal->GetBackColour(word);
  EXPECT_EQ(word, 0x336699u);
  EXPECT_EQ(ValueText(&page, 11), std::to_string(0x336699));
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  facade->Release();
}

TEST_F(InternalPageRoad, TwoInternalPagesShowingOnePageKeepTheirControlsApart) {
  CElementFacade* facade = OpenOuter(HostedDescription(kTypeInternalPageContent, false, true), true);
  ASSERT_NE(facade, nullptr);
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  auto* first = dynamic_cast<CInternalPageKind*>(page.FindElementByName("IPG", false));
  auto* second = dynamic_cast<CInternalPageKind*>(page.FindElementByName("IPG2", false));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first->GetHostedPage(), nullptr);
  ASSERT_NE(second->GetHostedPage(), nullptr);
  // Each name index answers the control inside its own internal page.
  CElement* inner1 = first->FindInside(u"INNER_EDT");
  CElement* inner2 = second->FindInside(u"INNER_EDT");
  ASSERT_NE(inner1, nullptr);
  ASSERT_NE(inner2, nullptr);
  EXPECT_NE(inner1, inner2);
  EXPECT_EQ(inner1->GetOwner(), first);
  EXPECT_EQ(inner2->GetOwner(), second);
  EXPECT_EQ(second->FindElement(u"INNER_EDT", nullptr, kFindChildren | kFindDescendants), inner2);
  // Every element of the page tree has an alias of its own: a second internal page
  // showing the page gives the controls it takes over new ones.
  std::vector<CElement*> all;
  page.CollectChildren(all, 0);
  std::vector<std::string> aliases;
  for (CElement* element : all) {
    if (element->GetAlias() && *element->GetAlias()) aliases.emplace_back(element->GetAlias());
  }
  EXPECT_EQ(aliases.size(), 7u);
  std::sort(aliases.begin(), aliases.end());
  EXPECT_EQ(std::adjacent_find(aliases.begin(), aliases.end()), aliases.end()) << ::testing::PrintToString(aliases);
  // The identifier is the one of the page file, under which the host runs the control's
  // code: both copies bear it, and the alias tells them apart.
  EXPECT_EQ(inner1->GetUniqueId(), inner2->GetUniqueId());
  EXPECT_STRNE(inner1->GetAlias(), inner2->GetAlias());
  // A host object each copy registers stays its own.
  static CRoadHostObject object1, object2;  // the page may let go of them after the test
  EXPECT_EQ(page.RegisterHostObject(&object1, inner1, 0), &object1);
  EXPECT_EQ(page.RegisterHostObject(&object2, inner2, 0), &object2);
  // The first internal page's controls keep the aliases of the page they come from.
  EXPECT_STREQ(inner1->GetAlias(), "INNER_EDT");
  // Posted values, addressed by alias as the browser sends them, reach the right control.
  const std::string alias1 = inner1->GetAlias();
  const std::string alias2 = inner2->GetAlias();
  PostByAlias(facade, alias1.c_str(), "premier");
  PostByAlias(facade, alias2.c_str(), "second");
  EXPECT_EQ(ValueText(inner1, 1), "premier");
  EXPECT_EQ(ValueText(inner2, 1), "second");
  // The first goes: the second's controls stay in place and reachable.
  EXPECT_TRUE(first->UnloadPage(nullptr));
  EXPECT_EQ(first->FindInside(u"INNER_EDT"), nullptr);
  EXPECT_EQ(second->FindInside(u"INNER_EDT"), inner2);
  PostByAlias(facade, alias2.c_str(), "encore");
  EXPECT_EQ(ValueText(inner2, 1), "encore");
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  facade->Release();
}

TEST_F(InternalPageRoad, APageFileWithoutOneDescriptionElementIsNotShown) {
  // The page file holds a composite, not the description of an internal page.
  CElementFacade* facade = OpenOuter(HostedDescription(kTypeComposite));
  ASSERT_NE(facade, nullptr);
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  auto* internal = dynamic_cast<CInternalPageKind*>(page.FindElementByName("IPG", false));
  ASSERT_NE(internal, nullptr);
  EXPECT_EQ(internal->GetHostedPage(), nullptr);
  EXPECT_EQ(internal->GetChildCount(), 0);
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  facade->Release();
}

TEST_F(InternalPageRoad, AHostedPageWhoseOption6DiffersIsShownWithAWarning) {
  const auto warnings = [] {
    // A warning, or an error while the page does not run yet.
    size_t n = 0;
    for (const char* name : {"Exec.ReportWarning", "Exec.ReportError"}) {
      for (const HostStubCall& call : testing::StandInHost().CallsNamed(name)) {
        n += call.anArgs[0] == errors::kWarnPageOptionDiffers;
      }
    }
    return n;
  };
  for (const bool differs : {false, true}) {
    SCOPED_TRACE(differs);
    const size_t before = warnings();
    CElementFacade* facade = OpenOuter(HostedDescription(kTypeInternalPageContent, false, false, differs));
    ASSERT_NE(facade, nullptr);
    auto& page = dynamic_cast<CPage&>(facade->GetElement());
    auto* internal = dynamic_cast<CInternalPageKind*>(page.FindElementByName("IPG", false));
    ASSERT_NE(internal, nullptr);
    // Shown all the same; the warning comes once the control has a code context to
    // report through (the page is loaded before it is made).
    EXPECT_NE(internal->GetHostedPage(), nullptr);
    EXPECT_NE(internal->FindInside(u"INNER_EDT"), nullptr);
    EXPECT_EQ(warnings() - before, differs ? 1u : 0u);
    // Shown again on the open page: the same.
    EXPECT_TRUE(internal->OpenPage(u"PAGE_H", nullptr, nullptr));
    EXPECT_NE(internal->FindInside(u"INNER_EDT"), nullptr);
    EXPECT_EQ(warnings() - before, differs ? 2u : 0u);
    EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
    facade->Release();
  }
}

// The saved-children factory of the test below: the registry's controls, except that
// the edit asked for once `g_editsBeforeRefusal` others were made is refused.
int32_t g_editsBeforeRefusal = 0;
CElement* RefuseALaterEdit(int32_t type, CContainerElement* owner) {
  if (type == kTypeEdit && g_editsBeforeRefusal-- == 0) return nullptr;
  CElement* made = nullptr;
  return CreateControl(type, owner, false, made) ? made : nullptr;
}

TEST_F(InternalPageRoad, ADescriptionThatCannotBeTakenOverKeepsItsErrorAndTheControlAsItWas) {
  CElementFacade* facade = OpenOuter(HostedDescription());
  ASSERT_NE(facade, nullptr);
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  auto* internal = dynamic_cast<CInternalPageKind*>(page.FindElementByName("IPG", false));
  ASSERT_NE(internal, nullptr);
  CElement* shown = internal->GetHostedPage();
  CElement* inner = internal->FindInside(u"INNER_EDT");
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(inner, nullptr);
  // The page file loads (its edit is the first asked for); the copy of its description
  // does not (its edit, the second, is refused).
  g_editsBeforeRefusal = 1;
  ControlServices().framework.savedChildFactory.store(&RefuseALaterEdit);
  CXError error;
  const bool taken = internal->LoadHostedPage(&error);
  ControlServices().framework.savedChildFactory.store(nullptr);
  EXPECT_FALSE(taken);
  EXPECT_EQ(error.GetId(), errors::kErrUnknownControlType);
  // Still the page shown before, with the same controls and names.
  EXPECT_EQ(internal->GetHostedPage(), shown);
  ASSERT_EQ(internal->GetChildCount(), 1);
  EXPECT_EQ(internal->GetChild(0), inner);
  EXPECT_EQ(internal->FindInside(u"INNER_EDT"), inner);
  EXPECT_STREQ(internal->GetAlias(), "IPG");
  EXPECT_EQ(std::u16string(internal->GetName()), u"IPG");
  EXPECT_EQ(internal->GetOriginName(), u"CONTENT_H");
  // Nothing refused, the page is taken over again.
  CXError none;
  EXPECT_TRUE(internal->LoadHostedPage(&none));
  EXPECT_NE(internal->GetHostedPage(), shown);
  EXPECT_NE(internal->FindInside(u"INNER_EDT"), nullptr);
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  facade->Release();
}

// The manager's link, playing the host's part of a page load: the hosted page it loads
// has its elements' secured-property sets given, as the host gives them by name while
// it applies a page description.
class CSecuredSetsLink final : public IPageEngineLink {
 public:
  explicit CSecuredSetsLink(IPageEngineLink& manager) : m_manager(manager) {}
  uint32_t MakeHostFlagCode(uint16_t n) const override { return m_manager.MakeHostFlagCode(n); }
  intptr_t ElementTreeChanged(CElement* element, CElement* parent) override {
    return m_manager.ElementTreeChanged(element, parent);
  }
  intptr_t WriteRequestAnswerText(const char16_t* text, int32_t option, CXError* error) override {
    return m_manager.WriteRequestAnswerText(text, option, error);
  }
  int32_t SendRequestData(const void* bytes, uint32_t count, CHttpContent* content, CXError* error) override {
    return m_manager.SendRequestData(bytes, count, content, error);
  }
  void AddRequestHeader(const char16_t* name, const char16_t* value, int32_t option) override {
    m_manager.AddRequestHeader(name, value, option);
  }
  void* GetObjectServicesExport(const char* name) override { return m_manager.GetObjectServicesExport(name); }
  CElement* LoadHostedPage(CElement* enclosingPage, const char16_t* name, IHostExecution* context,
                           CXError* error) override {
    CElement* page = m_manager.LoadHostedPage(enclosingPage, name, context, error);
    if (auto* loaded = dynamic_cast<CPage*>(page)) {
      EXPECT_NE(loaded->SetElementPropertySets("CONTENT_H", kContentA, kContentB), nullptr);
      EXPECT_NE(loaded->SetElementPropertySets("INNER_EDT", kInnerA, kInnerB), nullptr);
    }
    return page;
  }
  bool PageHasOption(CElement* page, int32_t bit) override { return m_manager.PageHasOption(page, bit); }
  void ResetHostedPage(CElement* page) override { m_manager.ResetHostedPage(page); }
  IHostDataContext* CopyDataContext(IHostDataContext* context, IHostExecution* codeContext) override {
    return m_manager.CopyDataContext(context, codeContext);
  }
  void ApplyHostedPageRights(CElement* hostedPage, CElement* control) override {
    m_manager.ApplyHostedPageRights(hostedPage, control);
  }
  int32_t GetCompatibilitySwitch() const override { return m_manager.GetCompatibilitySwitch(); }

  static constexpr uint32_t kContentA[5] = {1u << 11, 0, 0, 0, 0};
  static constexpr uint32_t kContentB[5] = {0, 0, 0, 1u << 2, 0};
  static constexpr uint32_t kInnerA[5] = {1u << 1, 0, 0, 0, 0};
  static constexpr uint32_t kInnerB[5] = {(1u << 1) | (1u << 10), 0, 0, 0, 1};

 private:
  IPageEngineLink& m_manager;
};

std::vector<uint32_t> SetOf(const uint32_t* words) { return std::vector<uint32_t>(words, words + 5); }

TEST_F(InternalPageRoad, TheTakeOverCarriesTheSecuredPropertySetsOfTheDescription) {
  CElementFacade* facade = OpenOuter(HostedDescription());
  ASSERT_NE(facade, nullptr);
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  auto* internal = dynamic_cast<CInternalPageKind*>(page.FindElementByName("IPG", false));
  ASSERT_NE(internal, nullptr);
  IPageEngineLink* manager = page.GetPageEngineLink();
  ASSERT_NE(manager, nullptr);
  CSecuredSetsLink link(*manager);
  page.JoinManager(std::make_shared<CPageEngineSide>(&link, page.GetBrowserServices()));
  CXError error;
  const bool taken = internal->LoadHostedPage(&error);
  page.JoinManager(Manager().GetEngineSide());
  ASSERT_TRUE(taken) << error.GetId();
  // The internal page takes the sets of the description element, and the controls it
  // takes over keep theirs: the page sends and takes their secured properties.
  EXPECT_EQ(SetOf(internal->GetLayoutA()), SetOf(CSecuredSetsLink::kContentA));
  EXPECT_EQ(SetOf(internal->GetLayoutB()), SetOf(CSecuredSetsLink::kContentB));
  CElement* inner = internal->FindInside(u"INNER_EDT");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(SetOf(inner->AsContainer()->GetLayoutA()), SetOf(CSecuredSetsLink::kInnerA));
  EXPECT_EQ(SetOf(inner->AsContainer()->GetLayoutB()), SetOf(CSecuredSetsLink::kInnerB));
  EXPECT_STREQ(internal->GetAlias(), "IPG");
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  facade->Release();
}

int SweptHostAllocation(uint32_t /*bytes*/) { return AllocationSweep::ShouldFail() ? kAllocOutOfMemory : 0; }

// Taking over a page again with each allocation of the road failing in turn (the
// module's and the host's): a take-over that fails leaves the control as it was (the
// page shown, the same controls under the same names, the same saved state) and leaves
// no block behind; one that gets through shows the new page whole.
TEST_F(InternalPageRoad, ATakeOverMeetingAnAllocationFailureLeavesTheControlWholeAndLeaksNothing) {
  CElementFacade* facade = OpenOuter(HostedDescription(kTypeInternalPageContent, false, true));
  ASSERT_NE(facade, nullptr);
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  auto* internal = dynamic_cast<CInternalPageKind*>(page.FindElementByName("IPG", false));
  ASSERT_NE(internal, nullptr);
  struct CShown {
    CElement* pPage;
    std::vector<CElement*> tabChildren;
    std::vector<uint8_t> saved;
    std::vector<std::vector<uint8_t>> savedChildren;
    std::vector<std::string> aliases;
  };
  const auto shownNow = [&] {
    CShown shown{internal->GetHostedPage(), {}, SavedControl(*internal), {}, {}};
    for (int32_t i = 0; i < internal->GetChildCount(); ++i) {
      CElement* child = internal->GetChild(i);
      shown.tabChildren.push_back(child);
      shown.savedChildren.push_back(SavedControl(*child->AsControl()));
      shown.aliases.emplace_back(child->GetAlias());
    }
    return shown;
  };
  const auto expectWhole = [&](const CShown& shown, int64_t n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(internal->GetHostedPage(), shown.pPage);
    ASSERT_EQ(internal->GetChildCount(), int32_t(shown.tabChildren.size()));
    for (size_t i = 0; i < shown.tabChildren.size(); ++i) {
      CElement* child = internal->GetChild(int32_t(i));
      EXPECT_EQ(child, shown.tabChildren[i]);
      EXPECT_EQ(child->GetOwner(), internal);
      EXPECT_EQ(internal->FindInside(child->GetName()), child);
      EXPECT_EQ(SavedControl(*child->AsControl()), shown.savedChildren[i]);
      EXPECT_EQ(child->GetAlias(), shown.aliases[i]);
    }
    EXPECT_EQ(SavedControl(*internal), shown.saved);
    EXPECT_STREQ(internal->GetAlias(), "IPG");
    EXPECT_EQ(internal->GetOriginName(), u"CONTENT_H");
  };
  ASSERT_EQ(internal->GetChildCount(), 2);
  {
    // One take-over outside the sweep, now that the control has its code context: what
    // the host makes once for the process (its services) is made here, not counted as
    // a block a swept run left behind.
    CXError error;
    ASSERT_TRUE(internal->LoadHostedPage(&error)) << error.GetId();
  }
  CShown shown = shownNow();
  testing::StandInHost().SetAllocationProbe(&SweptHostAllocation);
  int64_t refused = 0;
  bool done = false;
  for (int64_t n = 1; n <= 20000 && !done && !HasFailure(); ++n) {
    const size_t hostLinesBefore = m_lang.Log(m_context).size();
    const size_t kindQueriesBefore = m_project.m_asKindQueries.size();
    AllocationSweep::Arm(n);
    bool taken = false;
    bool escaped = false;
    int32_t errorId = 0;
    {
      // The error (and its text) goes before the blocks are counted.
      CXError error;
      try {
        taken = internal->LoadHostedPage(&error);
      } catch (...) {
        escaped = true;
      }
      errorId = error.IsCleared() ? 0 : error.GetId();
    }
    const bool failed = AllocationSweep::Failed();
    const int64_t live = AllocationSweep::LiveNewBlocks();
    AllocationSweep::Disarm();
    if (internal->GetHostedPage() != shown.pPage) {
      // Through (the failure, if any, was met where it is dropped): the new page whole.
      EXPECT_NE(internal->GetHostedPage(), shown.pPage) << n;
      ASSERT_EQ(internal->GetChildCount(), 2) << n;
      EXPECT_NE(internal->FindInside(u"INNER_EDT"), nullptr) << n;
      EXPECT_NE(internal->FindInside(u"INNER_EDT2"), nullptr) << n;
      EXPECT_STREQ(internal->GetAlias(), "IPG");
      shown = shownNow();
      done = !failed;
      continue;
    }
    EXPECT_FALSE(taken) << n;
    EXPECT_TRUE(failed) << "refused without a failure, allocation " << n << " error " << errorId;
    // Refused with the error, or with the failure itself.
    EXPECT_TRUE(escaped || errorId != 0) << n;
    // The host's side keeps a record (one block) of each call it took: the language
    // stand-in a line, the project the page name it was asked the kind of.
    const auto hostLines = int64_t(m_lang.Log(m_context).size() - hostLinesBefore) +
                           int64_t(m_project.m_asKindQueries.size() - kindQueriesBefore);
    EXPECT_EQ(live, hostLines) << "blocks left behind when allocation " << n << " failed";
    expectWhole(shown, n);
    ++refused;
  }
  testing::StandInHost().SetAllocationProbe(nullptr);
  EXPECT_TRUE(done);
  EXPECT_GT(refused, 50);
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  facade->Release();
}

TEST_F(InternalPageRoad, ASavedInternalPageKeepsItsNameAndFlagsButNoChildren) {
  CElementFacade* facade = OpenOuter(HostedDescription());
  ASSERT_NE(facade, nullptr);
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  auto* internal = dynamic_cast<CInternalPageKind*>(page.FindElementByName("IPG", false));
  ASSERT_NE(internal, nullptr);
  internal->SetOwnDataContext(true);
  const std::vector<uint8_t> saved = SavedControl(*internal);
  CElementRef other;
  {
    CElement* made = nullptr;
    ASSERT_EQ(CreateControl(kTypeInternalPage, nullptr, false, made), 1);
    other.Reset(made);
  }
  auto* restored = dynamic_cast<CInternalPageKind*>(other.Get());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(LoadControl(*restored, saved), 0);
  EXPECT_EQ(restored->GetPageName(), u"PAGE_H");
  EXPECT_TRUE(restored->HasOwnDataContext());
  EXPECT_EQ(restored->GetChildCount(), 0);
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  facade->Release();
}


// The host's side of the database manager and the groupware, as the stand-in's main
// object and page host object hand them out: the copies made and the rights of PAGE_H.
class CRoadDataCopies final : public IHostDataManager {
 public:
  void Release() override {}
  IHostDataContext* DeriveContext(IHostDataContext*, int32_t) override { return nullptr; }
  IHostDataContext* CopyContext(IHostDataContext* context, IHostExecution* codeContext) override {
    copied.push_back({context, codeContext});
    return copy;
  }
  static void* Make(void* self) { return static_cast<IHostDataManager*>(static_cast<CRoadDataCopies*>(self)); }

  std::vector<std::pair<IHostDataContext*, IHostExecution*>> copied;
  IHostDataContext* copy = nullptr;
};

class CRoadRights final : public IHostGroupwareUser {
 public:
  void Release() override {}
  void EnumerateRights(const char16_t* pageName, IRightsEntryVisitor& visitor) override {
    asked.emplace_back(pageName ? pageName : u"");
    if (pageName && std::u16string(pageName) == u"PAGE_H") visitor.VisitEntry(u"client.nom", 4);
  }
  static void* Make(void* self) { return static_cast<IHostGroupwareUser*>(static_cast<CRoadRights*>(self)); }

  std::vector<std::u16string> asked;
};

class InternalPageContexts : public InternalPageRoad {
 protected:
  void SetUp() override {
    InternalPageRoad::SetUp();
    ASSERT_TRUE(m_data.Open());
    ASSERT_TRUE(m_copy.Open());
    m_copies.copy = &m_copy;
    Manager().GetSecondInterface()->SetDefaultDataContext(&m_data);
    testing::StandInHost().SetServiceMaker(kServiceDataCopies.nKind, kServiceDataCopies.nId, "JTManager",
                                           &CRoadDataCopies::Make, &m_copies);
  }
  void TearDown() override {
    // The pages, closed with the module, let go of the contexts below first.
    testing::StandInHost().SetServiceMaker(kServiceDataCopies.nKind, kServiceDataCopies.nId, "JTManager", nullptr,
                                           nullptr);
    testing::StandInHost().SetServiceMaker(kServiceGroupwareUser.nKind, kServiceGroupwareUser.nId,
                                           "UmxUtilisateur", nullptr, nullptr);
    InternalPageRoad::TearDown();
  }
  CInternalPageKind* Internal(CElementFacade* facade) {
    auto& page = dynamic_cast<CPage&>(facade->GetElement());
    return dynamic_cast<CInternalPageKind*>(page.FindElementByName("IPG", false));
  }
  static size_t Count(const std::vector<std::string>& calls, const std::string& prefix) {
    return size_t(std::count_if(calls.begin(), calls.end(),
                                [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
  }

  standin::CStandinDataContext m_data;
  standin::CStandinDataContext m_copy;
  CRoadDataCopies m_copies;
  CRoadRights m_rights;
};

// A host visitor of the page's tree walk that notes the data contexts it is shown.
class CDataContextVisitor final : public IElementVisitor {
 public:
  int32_t VisitFacade(CElementFacade* facade) override {
    visited.push_back(&facade->GetElement());
    return 0;
  }
  int32_t VisitDataContext(CElementFacade* facade, IHostDataContext* context) override {
    contexts.emplace_back(&facade->GetElement(), context);
    return answer;
  }
  std::vector<CElement*> visited;
  std::vector<std::pair<CElement*, IHostDataContext*>> contexts;
  int32_t answer = 0;
};

TEST_F(InternalPageContexts, TheHostedPageSharesTheDataContextUntilItGoes) {
  CElementFacade* facade = OpenOuter(HostedDescription());
  ASSERT_NE(facade, nullptr);
  CInternalPageKind* internal = Internal(facade);
  ASSERT_NE(internal, nullptr);
  CElement* inner = internal->FindInside(u"INNER_EDT");
  ASSERT_NE(inner, nullptr);
  // The hosted page's controls work in the page's context, which serves one code context.
  EXPECT_EQ(inner->GetDataContext(), &m_data);
  ASSERT_EQ(m_data.ServedCodeContexts().size(), 1u);
  EXPECT_TRUE(m_copies.copied.empty());
  // The shared context is not the internal page's own: the host's walk shows it with
  // the page only.
  CDataContextVisitor visitor;
  dynamic_cast<CPageFacade&>(*facade).VisitElements(&visitor, 3);
  for (const auto& shown : visitor.contexts) EXPECT_EQ(shown.first, &facade->GetElement());
  // Unloaded, the context stops serving it; shown again, it serves the new one.
  EXPECT_TRUE(internal->UnloadPage(nullptr));
  EXPECT_TRUE(m_data.ServedCodeContexts().empty());
  EXPECT_EQ(Count(m_data.Calls(), "DropCodeContext"), 1u);
  EXPECT_TRUE(internal->OpenPage(u"PAGE_H", nullptr, nullptr));
  EXPECT_EQ(m_data.ServedCodeContexts().size(), 1u);
  // Closing the page lets it go too: nothing stays served.
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  facade->Release();
  EXPECT_TRUE(m_data.ServedCodeContexts().empty());
}

TEST_F(InternalPageContexts, AHostedPageWithAContextOfItsOwnWorksInTheHostsCopy) {
  CElementFacade* facade = OpenOuter(HostedDescription(kTypeInternalPageContent, true));
  ASSERT_NE(facade, nullptr);
  CInternalPageKind* internal = Internal(facade);
  ASSERT_NE(internal, nullptr);
  EXPECT_TRUE(internal->HasOwnDataContext());
  ASSERT_EQ(m_copies.copied.size(), 1u);
  EXPECT_EQ(m_copies.copied[0].first, &m_data);
  EXPECT_EQ(internal->FindInside(u"INNER_EDT")->GetDataContext(), &m_copy);
  EXPECT_TRUE(m_data.ServedCodeContexts().empty());
  // Unloaded, the copy stops serving the code context.
  EXPECT_TRUE(internal->UnloadPage(nullptr));
  EXPECT_EQ(Count(m_copy.Calls(), "DropCodeContext"), 1u);
  // Without a copy from the host, the controls work in the page's context.
  m_copies.copy = nullptr;
  ASSERT_TRUE(internal->OpenPage(u"PAGE_H", nullptr, nullptr));
  EXPECT_EQ(internal->FindInside(u"INNER_EDT")->GetDataContext(), &m_data);
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  facade->Release();
}

TEST_F(InternalPageContexts, TheTreeWalkShowsAnIndependentDataContextWithItsInternalPage) {
  CElementFacade* facade = OpenOuter(HostedDescription(kTypeInternalPageContent, true));
  ASSERT_NE(facade, nullptr);
  CInternalPageKind* internal = Internal(facade);
  ASSERT_NE(internal, nullptr);
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  // The host's walk: the internal page's facade comes with the copy it works in, then
  // the page's with the page's own context.
  CDataContextVisitor visitor;
  dynamic_cast<CPageFacade&>(*facade).VisitElements(&visitor, 3);
  EXPECT_NE(std::find(visitor.visited.begin(), visitor.visited.end(), internal), visitor.visited.end());
  using CShown = std::pair<CElement*, IHostDataContext*>;
  const std::vector<CShown> expected{{internal, &m_copy}, {&page, page.GetDataContext()}};
  EXPECT_EQ(visitor.contexts, expected);
  // A visitor that stops at the internal page's context stops the whole walk.
  CDataContextVisitor stopping;
  stopping.answer = kVisitStop;
  CElementVisitHelper stopped(stopping, {15});
  EXPECT_EQ(stopped.VisitRoot(&page), 0);
  EXPECT_EQ(stopping.contexts, std::vector<CShown>{expected[0]});
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  facade->Release();
}

TEST_F(InternalPageContexts, TheHostedPagesGroupwareRightsReachTheControlsTakenOver) {
  testing::StandInHost().SetServiceMaker(kServiceGroupwareUser.nKind, kServiceGroupwareUser.nId, "UmxUtilisateur",
                                         &CRoadRights::Make, &m_rights);
  CElementFacade* facade = OpenOuter(HostedDescription());
  ASSERT_NE(facade, nullptr);
  CInternalPageKind* internal = Internal(facade);
  ASSERT_NE(internal, nullptr);
  CElement* inner = internal->FindInside(u"INNER_EDT");
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(std::find(m_rights.asked.begin(), m_rights.asked.end(), u"PAGE_H"), m_rights.asked.end());
  EXPECT_EQ(inner->GetStateWord(), 4);
  // The enclosing page's own controls keep theirs.
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  EXPECT_NE(page.FindElementByName("OUTER_EDT", false)->GetStateWord(), 4);
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  facade->Release();
}

TEST_F(InternalPageContexts, ATreeChangeResetsTheCodeContextAndTheNamesInside) {
  CElementFacade* facade = OpenOuter(HostedDescription(kTypeInternalPageContent, false, true));
  ASSERT_NE(facade, nullptr);
  CInternalPageKind* internal = Internal(facade);
  ASSERT_NE(internal, nullptr);
  auto& page = dynamic_cast<CPage&>(facade->GetElement());
  CElement* inner = internal->FindInside(u"INNER_EDT");
  CElement* second = internal->FindInside(u"INNER_EDT2");
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(second, nullptr);
  const uint64_t context = internal->GetOwnContext().GetObject()->GetContextId();
  const auto resets = [context] {
    size_t n = 0;
    for (const HostStubCall& call : testing::StandInHost().CallsNamed("Exec.NotifyReset")) {
      n += static_cast<uint64_t>(call.anArgs[0]) == context;
    }
    return n;
  };
  const size_t before = resets();
  // A control inside changes (renamed, removed): the context hears it, the index lets
  // go of that control alone; the control is still found among the children.
  page.ElementTreeChanged(inner, nullptr);
  EXPECT_EQ(resets(), before + 1);
  EXPECT_EQ(internal->FindInside(u"INNER_EDT"), nullptr);
  EXPECT_EQ(internal->FindInside(u"INNER_EDT2"), second);
  EXPECT_EQ(internal->FindElement(u"INNER_EDT", nullptr, kFindChildren | kFindDescendants), inner);
  // The internal page itself is the other element concerned: the index empties.
  page.ElementTreeChanged(page.FindElementByName("OUTER_EDT", false), internal);
  EXPECT_EQ(resets(), before + 2);
  EXPECT_EQ(internal->FindInside(u"INNER_EDT2"), nullptr);
  EXPECT_EQ(dynamic_cast<CPageFacade&>(*facade).Close(), 1);
  facade->Release();
}

}  // namespace internal_page_road_test
}  // namespace qz::test
