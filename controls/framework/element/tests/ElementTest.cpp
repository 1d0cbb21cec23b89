// Element classes: identifiers, references and facades, the tree, searches, state and
// mode, the host object holder.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "controls/framework/element/ElementIdentifier.h"
#include "controls/framework/element/ElementMap.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/facades/ElementFacade.h"
#include "foundation/testing/TestClock.h"
#include "foundation/values/Value.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"

namespace qz::test {
namespace {

using ElementTest = ElementFixture;

// The high half of an identifier comes from the time in seconds. The low half has the counter in
// its upper 16 bits and the low 16 bits of the tick count below.
TEST_F(ElementTest, IdentifiersComeFromTheClockTheCounterAndTheTickCount) {
  CFixedClock clock;
  // The third number is the day of the week, with Thursday as 4. The 250 milliseconds do not show
  // in the whole seconds used below.
  clock.utc = CSystemTime{2024, 2, 4, 29, 12, 45, 30, 250};
  constexpr uint32_t kSeconds = 1709210730;  // 2024-02-29 12:45:30 UTC
  clock.tick = 0xABCD1234u;
  const CScopedService<uint32_t> base(ControlServices().framework.elementIdentifierBase,
                                      kElementIdentifierBaseInitialised);
  // Starts two short of the wrap, so that four elements are enough to pass it.
  const CScopedService<uint16_t> counter(ControlServices().framework.elementIdentifierCounter, 0xFFFE);

  // Keeps the low 28 bits and adds a fixed top digit: 1709210730 is 0x65E07C6A, which gives
  // 0x25E07C6A.
  const uint64_t expectedHigh = (kSeconds & 0x0FFFFFFFu) + 0x20000000u;
  const struct {
    uint16_t counter;
  } cases[] = {{0xFFFE}, {0xFFFF}, {0x0000}, {0x0001}};  // the counter wraps at 65,536
  for (const auto& c : cases) {
    CTestElement element(nullptr, u"E");
    EXPECT_EQ(element.GetUniqueId() >> 32, expectedHigh);
    // With the counter at 0xFFFE and the tick count 0xABCD1234 the low half is 0xFFFE1234.
    EXPECT_EQ(element.GetUniqueId() & 0xFFFFFFFFu, (uint32_t{c.counter} << 16) | 0x1234u) << c.counter;
  }

  CTestElement element(nullptr, u"E");
  element.SetUniqueId(0x11223344u, 0x55667788u);
  EXPECT_EQ(element.GetUniqueId(), 0x5566778811223344u);
}

TEST_F(ElementTest, TwoThreadsBuildingTreesGetDistinctIdentifiers) {
  constexpr int kPerTree = 3000;  // below the counter's 65,536 values for both trees
  // One list for each thread, so the lists need no lock and the identifier counter is what the
  // threads compete for.
  std::vector<uint64_t> ids[2];
  auto build = [&](int which) {
    CTestPage page(u"P");
    CContainerElement* parent = &page;
    for (int i = 0; i < kPerTree; ++i) {
      CTestElement* child = AddTestChild(parent, u"C");
      // Only the counter bits are kept. Time and ticks may differ between two elements and would
      // hide a counter value given out twice.
      ids[which].push_back(child->GetUniqueId() & 0xFFFF0000u);
      // Every tenth child becomes the next parent, so the tree grows 300 levels deep while it is
      // built.
      if (i % 10 == 9) parent = child;
    }
    EXPECT_EQ(page.CountDescendants(), kPerTree);
  };
  std::thread first(build, 0);
  std::thread second(build, 1);
  first.join();
  second.join();
  std::set<uint64_t> counters(ids[0].begin(), ids[0].end());
  counters.insert(ids[1].begin(), ids[1].end());
  // The set drops duplicates, so 6000 entries mean that no value was handed out twice.
  EXPECT_EQ(counters.size(), size_t{2 * kPerTree});
}

TEST_F(ElementTest, FacadeIsMadeOnceAndCountsOnTheElement) {
  int destroyed = 0;
  auto* element = new CTestElement(nullptr, u"E");
  element->m_pDestroyed = &destroyed;
  AddTestChild(element, u"C")->m_pDestroyed = &destroyed;
  CElementFacade* first = element->GetFacade();
  CElementFacade* second = element->GetFacade();
  EXPECT_EQ(first, second);
  // One reference from new and one for each GetFacade call, although both calls gave the same
  // facade. Releasing the facade counts down on the element.
  EXPECT_EQ(element->GetRefCount(), 3);
  EXPECT_EQ(first->Release(), 2);
  EXPECT_EQ(second->Release(), 1);
  EXPECT_EQ(element->Release(), 0);  // the element, its facade and its child go
  // The element and its child each add one to the counter; the facade does not.
  EXPECT_EQ(destroyed, 2);
}

TEST_F(ElementTest, ElementValueAnswersTheFacade) {
  CTestElement element(nullptr, u"E");
  {
    CValue value;
    RequireRefOk(value.SetElementRef(element.GetElementObject()));
    EXPECT_EQ(element.GetRefCount(), 2);
    CElementFacade* facade = value.GetElementFacade();
    ASSERT_NE(facade, nullptr);
    EXPECT_EQ(&facade->GetElement(), &element);
    // One reference for the test, one held by the value and one that came with the facade, which
    // the caller must release.
    EXPECT_EQ(element.GetRefCount(), 3);
    facade->Release();
  }
  // The value gave up its reference when it went out of scope.
  EXPECT_EQ(element.GetRefCount(), 1);
  CValue text;
  RequireRefOk(text.SetText(u"x"));
  EXPECT_EQ(text.GetElementFacade(), nullptr);
}

// A (A1 (A1a)), B
struct Tree {
  // Members are initialised in the order they are declared, so the page must come first. It owns
  // the elements, and the pointers are only borrowed: they hold no reference and are good as long
  // as the page keeps the element.
  CTestPage page{u"P"};
  CTestElement* a = AddTestChild(&page, u"A");
  CTestElement* a1 = AddTestChild(a, u"A1");
  CTestElement* a1a = AddTestChild(a1, u"A1a");
  CTestElement* b = AddTestChild(&page, u"B");
};

TEST_F(ElementTest, DescendantsInPreOrder) {
  Tree t;
  const CElement* expected[] = {t.a, t.a1, t.a1a, t.b, nullptr};
  // Counting starts at 0 with the first child, not with the page itself, so index 4 is already
  // past the four descendants and gives null.
  for (int n = 0; n < 5; ++n) EXPECT_EQ(t.page.GetDescendant(n), expected[n]) << n;
  EXPECT_EQ(t.page.GetDescendant(-1), nullptr);
  EXPECT_EQ(t.page.CountDescendants(), 4);
  std::vector<CElement*> collected;
  t.page.CollectChildren(collected, 0);
  EXPECT_EQ(collected, (std::vector<CElement*>{t.a, t.a1, t.a1a, t.b}));
  EXPECT_TRUE(t.a1a->IsDescendantOf(&t.page));
  EXPECT_FALSE(t.a1a->IsDescendantOf(t.b));
}

TEST_F(ElementTest, SearchFlagsChooseWhereToLook) {
  Tree t;
  t.b->SetAlias("bAlias");
  const struct {
    CElement* from;
    // Names are found whatever their case, so "a1" finds A1. With a null name the alias decides.
    const char16_t* name;
    const char* alias;
    int32_t flags;
    CElement* found;
  } cases[] = {
      {t.a, u"A", nullptr, kFindSelf, t.a},
      {t.a, u"A", nullptr, kFindChildren, nullptr},
      {&t.page, u"a1", nullptr, kFindChildren, nullptr},  // not a direct child
      {&t.page, u"a1", nullptr, kFindChildren | kFindDescendants, t.a1},
      {&t.page, u"A1A", nullptr, kFindChildren | kFindDescendants, t.a1a},
      {t.a1a, u"B", nullptr, kFindSelf, nullptr},
      {t.a1a, u"B", nullptr, kFindUpward, t.b},  // up through the owners and their subtrees
      {t.a1, u"P", nullptr, kFindUpward | kFindSelf, &t.page},
      {&t.page, nullptr, "bAlias", kFindChildren, t.b},
      {&t.page, nullptr, "balias", kFindChildren, nullptr},  // aliases compare exactly
      {&t.page, u"", nullptr, 15, nullptr},
      {&t.page, u"Z", nullptr, 15, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.from->FindElement(c.name, c.alias, c.flags), c.found)
        << c.from->GetUniqueId() << " flags " << c.flags << " alias " << (c.alias ? c.alias : "");
  }
  // Kinds: 0 direct children, 4 children and descendants, 2 also upward, 9 nothing.
  EXPECT_EQ(t.page.FindChildOfKind(u"A1", 0), nullptr);
  EXPECT_EQ(t.page.FindChildOfKind(u"A1", 4), t.a1);
  EXPECT_EQ(t.a1a->FindChildOfKind(u"B", 2), t.b);
  // Kind 1 does not climb to the owners, so B stays out of reach from A1a.
  EXPECT_EQ(t.a1a->FindChildOfKind(u"B", 1), nullptr);
  EXPECT_EQ(t.page.FindChildOfKind(u"A", 9), nullptr);
  EXPECT_EQ(t.page.FindChildOfKind(u"", 0), nullptr);
}

TEST_F(ElementTest, PathLookupAnswersNullForMissesAndTakesAReference) {
  Tree t;
  // The path is followed from the top of the tree, not from the element asked: B has no child A
  // and still gets the answer.
  CElement* found = t.b->FindElementByPath(u"A.A1.A1a");
  ASSERT_EQ(found, t.a1a);
  // One reference belongs to the parent and one to the caller, who has to release it.
  EXPECT_EQ(found->GetRefCount(), 2);
  found->Release();
  // Every part must name a child of the part before. Empty parts also fail, whether in the middle,
  // at the end or as the whole path.
  for (const char16_t* path : {u"A.Nothing", u"Nothing", u"A..A1", u"", u"A.", u"B.A1"}) {
    EXPECT_EQ(t.page.FindElementByPath(path), nullptr);
  }
  EXPECT_EQ(t.page.FindElementByPath(nullptr), nullptr);
  EXPECT_EQ(std::u16string(NameOf(nullptr)), u"(NULL)");
  EXPECT_EQ(std::u16string(NameOf(t.a)), u"A");

  // With a host object, the host's own lookup answers.
  t.page.m_holder.Attach(Host(), &t.page);
  CElementFacade* facade = t.b->GetFacade();
  // The host answers with a facade. X.Y is not in this tree, so finding B proves that the answer
  // came from there.
  m_exec.SetAnswer("FindElementByPath", reinterpret_cast<intptr_t>(facade));
  CElement* byHost = t.a->FindElementByPath(u"X.Y");
  EXPECT_EQ(byHost, t.b);
  EXPECT_EQ(Calls("Exec.FindElementByPath").at(0).szText, std::string("X.Y"));
  // The lookup gave a reference of its own, separate from the one held by the facade released
  // next.
  byHost->Release();
  facade->Release();
  m_exec.SetAnswer("FindElementByPath", 0);
  EXPECT_EQ(t.a->FindElementByPath(u"X.Y"), nullptr);
  t.page.m_holder.Detach(false, false);
}

TEST_F(ElementTest, ChildrenAreAddedRemovedAndMoved) {
  Tree t;
  CTestElement stranger(nullptr, u"S");
  EXPECT_FALSE(t.page.RemoveChild(&stranger));
  EXPECT_EQ(t.page.GetChildCount(), 2);
  // A refused removal must not release anything, since the page never held a reference to this
  // element.
  EXPECT_EQ(stranger.GetRefCount(), 1);

  t.a->AddChild(&t.page, true);  // an element's own owner is never its child
  EXPECT_EQ(t.a->GetChildCount(), 1);

  CTestElement* c = AddTestChild(&t.page, u"C");
  CElementFacade* facade = t.a->GetFacade();
  // The order goes from A, B, C to B, C, A, and the next move brings it back.
  t.page.MoveChild(facade, 99);  // beyond the last: last
  EXPECT_EQ(t.page.GetChild(2), t.a);
  EXPECT_EQ(t.page.GetChild(0), t.b);
  t.page.MoveChild(facade, 0);
  EXPECT_EQ(t.page.GetChild(0), t.a);
  EXPECT_EQ(t.page.GetChild(2), c);
  facade->Release();

  // Removal drops the parent's reference, which is the only one on A1. Without this extra one the
  // element would be gone before the checks below.
  t.a1->AddRef();
  EXPECT_TRUE(t.a->RemoveChild(t.a1));
  EXPECT_EQ(t.a1->GetOwner(), nullptr);
  EXPECT_EQ(t.a1->GetRefCount(), 1);
  t.a1->Release();
}

TEST_F(ElementTest, StateAndModeWorkTogether) {
  // Normalising by mode.
  const struct {
    // Mode 1 leaves 0 as it is, mode 2 lifts 0 to 1 and keeps 3, mode 3 turns 0 and 1 into 4 but
    // keeps 2, and mode 4 gives 2.
    int32_t state, mode, normalised;
  } cases[] = {{0, 1, 0}, {0, 2, 1}, {3, 2, 3}, {0, 3, 4}, {1, 3, 4}, {2, 3, 2}, {0, 4, 2}, {3, 4, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(CContainerElement::NormaliseState(c.state, c.mode), c.normalised) << c.state << " " << c.mode;
  }
  // The mode word combines.
  const struct {
    // In each row the larger of the two numbers wins, so a call with a smaller one cannot lower
    // the mode: 3 with 2 stays 3, while 3 with 4 becomes 4.
    int32_t current, m, result;
  } words[] = {{4, 1, 4}, {3, 4, 4}, {3, 2, 3}, {2, 3, 3}, {2, 1, 2}, {1, 2, 2}, {1, 4, 4}};
  for (const auto& w : words) {
    CTestElement element(nullptr, u"E");
    element.SetMode(w.current);
    EXPECT_EQ(element.SetStateWord(w.m), w.result) << w.current << " " << w.m;
  }
  // Mode 4 makes every refreshed state 2 and the element invisible.
  Tree t;
  t.a->SetMode(4);
  // The state passed in is 0, so the 2 read back comes from the mode.
  t.a->Refresh(0, 0);
  EXPECT_EQ(t.a->GetState(), 2);
  EXPECT_EQ(t.a->GetStateShown(), 2);
  EXPECT_FALSE(t.a->IsVisible());
  EXPECT_EQ(t.a->GetFlags() & CContainerElement::kFlagShownVisible, 0u);
  EXPECT_FALSE(t.a1->IsVisible());  // through the owner
  EXPECT_TRUE(t.b->IsVisible());
}

TEST_F(ElementTest, HolderCachesTheHostAnswersAndLetsTheObjectGo) {
  CTestPage page(u"P");
  m_exec.SetAnswer("GetMode", 4);
  m_exec.SetAnswer("GetTextWidth", 1);
  // Taken before attaching, so the checks count only the reference the holder adds and later gives
  // back.
  const int32_t refs = m_exec.RefCount();
  page.m_holder.Attach(Host(), &page);
  EXPECT_EQ(page.m_holder.GetMode(), 4);
  EXPECT_EQ(page.m_holder.GetTextWidth(), 1);
  EXPECT_EQ(m_exec.RefCount(), refs + 1);
  ASSERT_EQ(Calls("Exec.SetOwnerFacade").size(), 1u);
  EXPECT_EQ(page.GetRefCount(), 1);  // the facade handed over holds no reference

  // Clears the recorded calls from attaching, so that the list below holds just what Detach does.
  testing::StandInHost().Reset();
  page.m_holder.Detach(true, true);
  std::vector<std::string> names;
  for (const HostStubCall& call : testing::StandInHost().Calls()) names.emplace_back(call.szName);
  // The order matters: the host object is told to forget its owner and is notified while the
  // holder still has its reference, and the release comes last because the object may be gone
  // after it.
  EXPECT_EQ(names, (std::vector<std::string>{"Exec.ClearOwner", "Exec.Notify", "Exec.Release"}));
  EXPECT_EQ(Calls("Exec.Notify").at(0).anArgs[0], 13);
  EXPECT_EQ(page.m_holder.GetObject(), nullptr);
  // Without a host object the cached 4 must no longer be used; the answer falls back to 3.
  EXPECT_EQ(page.m_holder.GetMode(), 3);
  EXPECT_EQ(m_exec.RefCount(), refs);

  // Elements without a page use the module's default holder.
  CTestElement loose(nullptr, u"L");
  EXPECT_EQ(loose.GetContextHolder(), &DefaultHostObjectHolder());
  CTestElement* child = AddTestChild(&page, u"C");
  // The child finds the holder through the page that owns it, even though no host object is
  // attached at this point.
  EXPECT_EQ(child->GetContextHolder(), &page.m_holder);
}

TEST_F(ElementTest, HostFlagQueriesAnswerTheDefaultWithoutHost) {
  CTestPage page(u"P");
  CTestElement* child = AddTestChild(&page, u"C");
  // With no host to ask, the caller's default of 77 comes back.
  EXPECT_EQ(child->QueryHostFlag(5, 77), 77);
  page.m_holder.Attach(Host(), &page);
  m_exec.SetAnswer("QueryFlag", 9);
  EXPECT_EQ(child->QueryHostFlag(5, 77), 9);
  const HostStubCall call = Calls("Exec.QueryFlag").at(0);
  // The host is told which element asks by its identifier, followed by the flag number.
  EXPECT_EQ(static_cast<uint64_t>(call.anArgs[0]), child->GetUniqueId());
  EXPECT_EQ(call.anArgs[1], 5);
  page.m_holder.Detach(false, false);
}

TEST_F(ElementTest, ElementNameMapHoldsReferences) {
  CTestElement element(nullptr, u"Name");
  {
    CElementNameMap map;
    map.Add("k", &element);
    map.Add("k", &element);  // replaces; still one reference held
    EXPECT_EQ(element.GetRefCount(), 2);
    EXPECT_EQ(map.Lookup("k"), &element);
    EXPECT_EQ(map.Lookup("x"), nullptr);
    map.ReleaseAll();
    EXPECT_EQ(element.GetRefCount(), 1);
    EXPECT_EQ(map.Count(), 0);
    // Filled again after ReleaseAll, so that the destructor has a reference to give back.
    map.Add("j", &element);
  }
  EXPECT_EQ(element.GetRefCount(), 1);  // the map's destruction releases
  CElementNameIndex index;
  index.Add(&element);
  // The index takes the key from the element's own name and ignores case, whereas the map above
  // uses the key it is given.
  EXPECT_EQ(index.Find(u"NAME"), &element);
  EXPECT_EQ(index.Find(u"other"), nullptr);
  index.Clear();
  // Clear must leave no reference of the index behind, since the element lives on the stack and
  // outlasts it only by the order of declaration.
  EXPECT_EQ(element.GetRefCount(), 1);
}

}  // namespace
}  // namespace qz::test
