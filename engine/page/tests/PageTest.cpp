/*
 * Checks a page object and its rule and name tables against the test host. The table tests compare
 * fixed inputs with expected answers. The others work on a page made fresh for each test: they add
 * controls, look them up by alias, take them away, and count references to see who still holds
 * what. The last test lists the page with the manager, opens it, and lets the event code's answer
 * decide whether it closes.
 */
#include <gtest/gtest.h>

#include "engine/PropertyNameTable.h"
#include "engine/page/PageRules.h"
#include "engine/page/tests/PageTestSupport.h"

namespace qz::test {
namespace {

// The page here is not listed with the manager; a test that needs that adds it itself. The
// fixture's one reference is given back before the engine goes down, so a test must leave it
// untouched.
class PageFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    m_page = new CPage(nullptr, 0);
    m_page->SetAlias("PAGE");
  }
  void TearDown() override {
    m_page->Release();
    EngineFixture::TearDown();
  }
  CPage* m_page = nullptr;
};

// The cases sit on both sides of the steps: 7113 is still 16 and 7114 is 17, 7153 is still 21 and
// 7154 is 23. Generation 22 is expected for no format here.
TEST(PageRulesTest, GenerationFollowsTheFormatNumber) {
  const struct {
    uint32_t format;
    int32_t generation;
  } cases[] = {{7000, 16}, {7113, 16}, {7114, 17}, {7116, 17}, {7117, 18}, {7119, 19}, {7120, 20}, {7121, 20},
               {7122, 21}, {7153, 21}, {7154, 23}, {7156, 23}, {7157, 24}, {7158, 24}, {9999, 24}};
  for (const auto& c : cases) EXPECT_EQ(GenerationOfFormat(c.format), c.generation) << c.format;
}

// A mask may join several classes, and one shared bit is enough: 18 is in class 4, so it is also
// in 15 (1+2+4+8). 0xDF is every class but 32. Properties 1 and -1 are in none of the eight.
TEST(PageRulesTest, PropertyClasses) {
  const struct {
    int32_t property;
    uint32_t mask;
    bool in;
  } cases[] = {{5, 1, true},   {6, 1, true},    {41, 2, true},  {18, 4, true},   {52, 8, true},  {123, 16, true},
               {46, 32, true}, {54, 32, true},  {122, 64, true}, {118, 128, true}, {18, 15, true}, {10, 15, false},
               {1, 0xFF, false}, {113, 0xDF, true}, {10, 0xDF, false}, {-1, 0xFF, false}};
  for (const auto& c : cases) EXPECT_EQ(IsPropertyInClass(c.property, c.mask) != 0, c.in) << c.property << "/" << c.mask;
}

// Case does not matter for every name: "alias" finds 35, but "imagefond" finds nothing while
// "IMAGEFOND" finds 122. The byte E9 is an accented e, and that spelling finds the same property
// as LIBELLE.
TEST_F(PageFixture, PropertyNamesAsTheHostWritesThem) {
  const struct {
    const char* name;
    int32_t property;
  } cases[] = {{"VALEUR", 1},  {"alias", 35},      {"libell\xE9", 3},        {"LIBELLE", 3},  {"imagefond", -1},
               {"IMAGEFOND", 122}, {"BULLETITRE", 131}, {"NOPE", -1}, {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(FindPropertyByName(c.name), c.property) << c.name;
  // Pins the first, second and last rows, so reordering the table or adding a row at its end shows
  // up here.
  EXPECT_EQ(gstPropertyNames[0].nProperty, 1);
  EXPECT_EQ(gstPropertyNames[1].nProperty, 35);
  EXPECT_EQ(gstPropertyNames[kPropertyNameRows - 1].nProperty, 131);
}

TEST_F(PageFixture, UnknownNamesAnswerNullOrTheEmptyText) {
  EXPECT_EQ(m_page->FindElementByName(nullptr, false), nullptr);
  EXPECT_EQ(m_page->FindElementByName("", false), nullptr);
  EXPECT_EQ(m_page->FindElementByName("NOBODY", true), nullptr);
  // A failed lookup leaves no entry in the cache.
  EXPECT_EQ(m_page->GetAliasCacheSize(), 0u);
  CValue out;
  // Starts as an integer, so the text type checked below can only come from the call.
  out.SetInt(7);
  Manager().GetPropertyByName(m_page, "imagefond", out);
  EXPECT_EQ(out.GetTypeCode(), kTypeWideText);
}

TEST_F(PageFixture, ControlsJoinTheListAndTheAliasCacheFollowsTheTree) {
  CTrackedControl* cell = AddTracked(m_page, 3, "CELL");
  CTrackedControl* inner = AddTracked(cell, 2, "INNER");
  ASSERT_EQ(m_page->Elements().size(), 2u);
  EXPECT_EQ(m_page->FindElementByName("INNER", false), inner);
  // Counted after the first lookup, so it includes the reference the cache took.
  const int32_t held = inner->GetRefCount();
  EXPECT_EQ(m_page->FindElementByName("INNER", false), inner);  // from the cache
  EXPECT_EQ(m_page->FindElementByName("CELL", false), cell);
  EXPECT_EQ(m_page->GetAliasCacheSize(), 2u);

  // The container leaves: its entry and those of the elements below it go.
  cell->AddRef();
  ASSERT_TRUE(m_page->RemoveChild(cell));
  // The reference taken above keeps the cell, and INNER through it, alive after the removal.
  // INNER's count therefore falls by one only, the cache's.
  m_page->ElementTreeChanged(cell, nullptr);
  EXPECT_EQ(m_page->GetAliasCacheSize(), 0u);
  EXPECT_EQ(inner->GetRefCount(), held - 1);
  EXPECT_EQ(m_page->FindElementByName("INNER", false), nullptr);
  cell->Release();

  CTrackedControl* other = AddTracked(m_page, 2, "OTHER");
  EXPECT_EQ(m_page->RemoveElement(other), 0);
  // An element no longer in the list answers -1.
  EXPECT_EQ(m_page->RemoveElement(other), -1);
}

// A page that goes away while the host still holds some of its controls (directly,
// through a facade, below a cell that goes or above controls it keeps): each of them
// and every control below them forgets the page, a held control whose owner went has
// none, and they can still be read, join another page and go.
TEST_F(PageFixture, ControlsTheHostHoldsOutliveTheirPage) {
  auto* page = new CPage(nullptr, 0);
  page->AfterCreate();
  CTrackedControl* keptCell = AddTracked(page, 3, "KEPT_CELL");
  CTrackedControl* keptInner = AddTracked(keptCell, 2, "KEPT_INNER");
  CTrackedControl* goneCell = AddTracked(page, 3, "GONE_CELL");
  CTrackedControl* orphan = AddTracked(goneCell, 2, "ORPHAN");
  AddTracked(goneCell, 2, "GONE_EDIT");
  CTrackedControl* faced = AddTracked(goneCell, 2, "EDIT_SEEN_THROUGH_A_FACADE");
  keptCell->AddRef();
  orphan->AddRef();
  // No AddRef on this control: the facade alone keeps it alive once its cell goes.
  CElementFacade* facade = faced->GetFacade();
  // This lookup also puts ORPHAN in the alias cache, so the page goes away with an entry for a
  // control the host holds.
  EXPECT_EQ(page->FindElementByName("ORPHAN", false), orphan);
  EXPECT_EQ(page->Elements().size(), 6u);
  page->Release();

  for (CElement* held : {static_cast<CElement*>(keptCell), static_cast<CElement*>(keptInner),
                         static_cast<CElement*>(orphan), static_cast<CElement*>(faced)}) {
    EXPECT_EQ(held->GetPage(), nullptr) << held->GetAlias();
  }
  EXPECT_EQ(keptCell->GetOwner(), nullptr);
  // Only the link to the page is cut; a cell that is kept still owns what is below it.
  EXPECT_EQ(keptInner->GetOwner(), keptCell);
  EXPECT_EQ(orphan->GetOwner(), nullptr);
  EXPECT_EQ(faced->GetOwner(), nullptr);
  EXPECT_EQ(std::u16string(facade->GetElement().GetName()), u"EDIT_SEEN_THROUGH_A_FACADE");

  m_page->AddChild(keptCell, true);
  EXPECT_EQ(keptInner->GetPage(), m_page);
  // The cell brings its subtree along: KEPT_CELL and KEPT_INNER make two.
  EXPECT_EQ(m_page->Elements().size(), 2u);
  EXPECT_EQ(m_page->FindElementByName("KEPT_INNER", false), keptInner);
  keptCell->Release();
  orphan->Release();
  facade->Release();
}

TEST_F(PageFixture, GroupNames) {
  m_page->AddGroupName(u"First");
  // Line breaks separate the names in the list, so they are stripped from a name; one made of
  // nothing else adds nothing.
  m_page->AddGroupName(u"Sec\r\nond");
  m_page->AddGroupName(u" first ");  // loosely equal: nothing added
  m_page->AddGroupName(u"\r\n");
  EXPECT_EQ(m_page->GetGroupNames(), u"First\r\nSecond\r\n");
  ASSERT_NE(m_page->GetGroupName(1), nullptr);
  // Positions count from 0, and one past the end answers null.
  EXPECT_EQ(std::u16string(m_page->GetGroupName(1)), u"Second");
  EXPECT_EQ(m_page->GetGroupName(2), nullptr);
  m_page->RenameGroupName(u"Second", u"FIRST");  // taken: nothing
  EXPECT_EQ(m_page->GetGroupNames(), u"First\r\nSecond\r\n");
  m_page->RenameGroupName(u"First", u"Third");
  EXPECT_EQ(m_page->GetGroupNames(), u"Third\r\nSecond\r\n");
  m_page->RemoveGroupName(u"Third");  // first in the list
  EXPECT_EQ(m_page->GetGroupNames(), u"Second\r\n");
  CValue value;
  EXPECT_FALSE(m_page->GetGroupProperty(value, 1, u"Empty"));
}

TEST_F(PageFixture, OpenLoadAndClose) {
  Manager().AddPage(m_page);
  m_page->Open(nullptr);
  EXPECT_TRUE(m_page->IsActive());
  m_page->RunLoadEvents(nullptr, false);
  EXPECT_TRUE(m_page->IsActive());

  // The closing event refuses: the page stays open and listed.
  m_page->GetContextHolder()->Attach(Host(), m_page);
  m_exec.SetAnswer("RunEventCode", 0);
  EXPECT_FALSE(m_page->Close(nullptr, 0, 0));
  EXPECT_TRUE(m_page->IsActive());
  EXPECT_EQ(Manager().GetPages().size(), 1u);
  // Shows that the event code really ran and that the refusal is its answer.
  EXPECT_FALSE(Calls("Exec.RunEventCode").empty());

  m_exec.SetAnswer("RunEventCode", 1);
  const int32_t refs = m_page->GetRefCount();
  EXPECT_TRUE(m_page->Close(nullptr, 0, 0));
  EXPECT_FALSE(m_page->IsActive());
  EXPECT_TRUE(Manager().GetPages().empty());
  // Closing gives up exactly one reference; the fixture's own keeps the page valid for the checks
  // that follow.
  EXPECT_EQ(m_page->GetRefCount(), refs - 1);
  EXPECT_TRUE(m_page->Close(nullptr, 0, 0));  // closed already
  m_page->GetContextHolder()->Detach(false, false);
}

}  // namespace
}  // namespace qz::test
