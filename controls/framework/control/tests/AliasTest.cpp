// Aliases: names cleaned into aliases, numbered codes for names that give none, the
// page's hash alias, the "ALIAS" counter for taken candidates, the alias maps, and the
// alias index giving the same answers as the page's search.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/element/CloneRecord.h"

namespace qz::test {
namespace {

class AliasTest : public ElementFixture {};

CTestControl* Named(CContainerElement* owner, const char16_t* name, int32_t type = 2) {
  return AddTestControl(owner, name, type);
}

void Register(CContainerElement* element, IPageSite* page) { element->RegisterSubElement(2, page); }

TEST_F(AliasTest, NamesCleanIntoAliases) {
  // The name is mapped first (upper case, no accents).
  EXPECT_EQ(CleanAliasFromName(u"12 Mon  champ-2"), "MON__CHAMP2");
  EXPECT_EQ(CleanAliasFromName(u"_x"), "X");
  EXPECT_EQ(CleanAliasFromName(u"123"), "");
  EXPECT_EQ(CleanAliasFromName(u"a\u03A9b"), "");  // Omega is outside code page 1252
  EXPECT_EQ(CleanAliasFromName(u"\u00E9t\u00E9"), "ETE");
  EXPECT_EQ(CleanAliasFromName(u""), "");
}

TEST_F(AliasTest, PageAliasFallsBackToTheHashOfItsName) {
  // djb2 of the UTF-16 units, as a signed decimal.
  uint32_t hash = 5381;
  for (char16_t c : std::u16string(u"\u03A9mega")) hash = hash * 33 + c;
  EXPECT_EQ(HashAliasName(u"\u03A9mega"), static_cast<int32_t>(hash));
  EXPECT_EQ(HashAliasName(u""), 5381);
  CTestVisualPage page(u"\u03A9mega");
  page.RegisterNames(2, nullptr, nullptr, &page);
  EXPECT_EQ(std::string(page.GetAlias()), "PAGE_" + std::to_string(static_cast<int32_t>(hash)));
  // A long name wraps the 32-bit hash into a negative number.
  CTestVisualPage longPage(u"\u03A9\u03A9\u03A9\u03A9\u03A9\u03A9\u03A9\u03A9\u03A9\u03A9\u03A9\u03A9");
  longPage.RegisterNames(2, nullptr, nullptr, &longPage);
  uint32_t h2 = 5381;
  for (int i = 0; i < 12; ++i) h2 = h2 * 33 + 0x03A9;
  EXPECT_EQ(std::string(longPage.GetAlias()), "PAGE_" + std::to_string(static_cast<int32_t>(h2)));
  CTestVisualPage plain(u"Accueil");
  plain.RegisterNames(2, nullptr, nullptr, &plain);
  EXPECT_STREQ(plain.GetAlias(), "ACCUEIL");
}

// The same registrations with and without the alias index give the same aliases.
class AliasCases : public AliasTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AliasCases, UnnamedRepeatedAndForeignNames) {
  CTestVisualPage page(u"P");
  page.aliases.indexed = GetParam();
  page.RegisterNames(2, nullptr, nullptr, &page);
  struct Case {
    const char16_t* name;
    int32_t type;
    const char* alias;
  };
  const Case cases[] = {
      {u"Nom", 2, "NOM"},              // from the name
      {u"nom", 2, "ALIAS1"},           // the name's alias is taken: the counter
      {u"Nom", 2, "ALIAS2"},
      {u"123", 2, "EDT_1"},            // nothing left of the name: the code and a number
      {u"\u03A9", 2, "EDT_2"},         // outside code page 1252
      {u"456", 3, "STC_1"},
      {u"\u03A9", 101, "OBJ_1"},       // a kind without a code
      {u"P", 2, "ALIAS3"},             // the page's own alias is taken
      {u"", 2, ""},                    // unnamed: no alias
  };
  for (const Case& c : cases) {
    CTestControl* control = Named(&page, c.name, c.type);
    Register(control, &page);
    EXPECT_STREQ(control->GetAlias(), c.alias) << std::string(c.alias);
  }
  // A number freed by a removed control is taken again; a wanted alias in use is not.
  CTestControl* second = static_cast<CTestControl*>(page.FindElement(nullptr, "EDT_1", 14));
  ASSERT_NE(second, nullptr);
  page.RemoveChild(second);
  CTestControl* again = Named(&page, u"789");
  Register(again, &page);
  EXPECT_STREQ(again->GetAlias(), "EDT_1");
  CTestControl* wants = Named(&page, u"Autre");
  wants->RegisterNames(2, "STC_1", "STC_1", &page);
  EXPECT_STREQ(wants->GetAlias(), "AUTRE");
  // Renaming keeps the own alias, still free.
  wants->SetName(u"Encore");
  EXPECT_STREQ(wants->GetAlias(), "AUTRE");
}

INSTANTIATE_TEST_SUITE_P(IndexAndSearch, AliasCases, ::testing::Bool());

TEST_F(AliasTest, IndexAndSearchAgreeOverALargePage) {
  // Two pages built the same way, one with the index, one searching.
  std::string withIndex;
  std::string withSearch;
  for (bool indexed : {true, false}) {
    CTestVisualPage page(u"P");
    page.aliases.indexed = indexed;
    std::vector<CTestControl*> controls;
    for (int i = 0; i < 300; ++i) {
      const char16_t* names[] = {u"123", u"Champ", u"\u03A9", u"x y"};
      CContainerElement* owner = controls.empty() || i % 7 ? static_cast<CContainerElement*>(&page) : controls[i / 2];
      controls.push_back(Named(owner, names[i % 4], 2 + i % 3));
    }
    for (int round = 0; round < 2; ++round) {
      for (CTestControl* control : controls) Register(control, &page);
      for (int i = 0; i < 300; i += 11) controls[i]->SetAlias("");
    }
    std::string& out = indexed ? withIndex : withSearch;
    for (CTestControl* control : controls) out += std::string(control->GetAlias()) + ",";
  }
  EXPECT_EQ(withIndex, withSearch);
  EXPECT_NE(withIndex.find("EDT_"), std::string::npos);
}

TEST_F(AliasTest, IndexKeepsEveryAliasThroughGrowthAndRemovals) {
  // Elements entered and removed in a scrambled order, some aliases shared and some
  // longer than a short string holds: the index answers as a plain multimap would.
  std::vector<std::unique_ptr<CTestControl, void (*)(CTestControl*)>> elements;
  for (int i = 0; i < 600; ++i) {
    elements.emplace_back(new CTestControl(nullptr, u"E"), [](CTestControl* e) { e->Release(); });
  }
  auto aliasOf = [](int i) {
    return i % 5 == 0 ? "A_LONG_ALIAS_BEYOND_SIXTEEN_" + std::to_string(i % 40) : "EDT_" + std::to_string(i % 250);
  };
  CPageAliasIndex index;
  std::multimap<std::string, CContainerElement*> model;
  auto check = [&] {
    ASSERT_EQ(index.Size(), model.size());
    for (int i = 0; i < 300; ++i) {
      const std::string alias = aliasOf(i);
      std::set<CContainerElement*> found;
      index.FindIf(alias.c_str(), [&](CContainerElement* e) { return !found.insert(e).second; });
      std::set<CContainerElement*> expected;
      for (auto [it, end] = model.equal_range(alias); it != end; ++it) expected.insert(it->second);
      ASSERT_EQ(found, expected) << alias;
    }
  };
  for (int i = 0; i < 600; ++i) {
    index.Add(elements[i].get(), aliasOf(i).c_str());
    model.emplace(aliasOf(i), elements[i].get());
  }
  index.Add(elements[0].get(), "*");
  model.emplace("*", elements[0].get());
  check();
  for (int step = 0; step < 600; ++step) {
    const int i = (step * 257) % 600;  // 257 is prime to 600: every element once
    index.Remove(elements[i].get(), aliasOf(i).c_str());
    for (auto [it, end] = model.equal_range(aliasOf(i)); it != end; ++it) {
      if (it->second == elements[i].get()) {
        model.erase(it);
        break;
      }
    }
    if (step % 50 == 0) check();
  }
  index.Remove(elements[1].get(), "EDT_1");  // not entered: nothing changes
  index.Remove(elements[0].get(), "*");
  model.clear();
  check();
}

TEST_F(AliasTest, AliasMapsOfThePageAndOfCloneRoots) {
  CTestVisualPage page(u"P");
  page.aliases.mode = 1;
  CTestControl* edit = Named(&page, u"Champ");
  edit->RegisterNames(2, "KEY", "W", &page);
  EXPECT_STREQ(edit->GetAlias(), "W");
  ASSERT_EQ(page.aliases.map.size(), 1u);
  EXPECT_EQ(page.aliases.map[0].first, "KEY");
  EXPECT_EQ(page.aliases.map[0].second, edit);
  // In mode 1 the name's alias is not a candidate: the counter follows the wanted one.
  CTestControl* other = Named(&page, u"Champ");
  other->RegisterNames(2, nullptr, "W", &page);
  EXPECT_STREQ(other->GetAlias(), "ALIAS1");

  page.aliases.mode = 2;
  CTestControl* root = Named(&page, u"Root");
  root->SetCloneRecord(new CCloneRecord(*root, u"copy"));
  CTestControl* inner = Named(root, u"Inner");
  inner->RegisterNames(2, "K2", nullptr, &page);
  EXPECT_STREQ(root->GetCloneRecord()->GetAliasFor(*inner), "K2");
  EXPECT_EQ(root->GetCloneRecord()->GetAliasFor(*root), nullptr);
  // Clone states: 2 for the root, 3 below it, 0 elsewhere.
  EXPECT_EQ(root->GetCloneState(), 2);
  EXPECT_EQ(inner->GetCloneState(), 3);
  EXPECT_EQ(edit->GetCloneState(), 0);
  EXPECT_TRUE(COwnedString(root->GetCloneInfo()).Equals(u"copy"));
  EXPECT_EQ(inner->GetCloneOwnerAnswer(), nullptr);
  EXPECT_EQ(root->GetCloneOwnerAnswer(), root->GetCloneRecord());
}

TEST_F(AliasTest, ElementsLeaveTheIndexWithTheirPage) {
  auto page = std::make_unique<CTestVisualPage>(u"P");
  CTestControl* edit = Named(page.get(), u"Champ");
  Register(edit, page.get());
  EXPECT_EQ(page->aliases.index.Size(), 1u);
  edit->AddRef();
  page->RemoveChild(edit);
  EXPECT_EQ(page->aliases.index.Size(), 0u);
  page->AddChild(edit, true);
  EXPECT_EQ(page->aliases.index.Size(), 1u);
  page.reset();  // the index goes first; the kept control forgets it
  edit->SetAlias("other");
  edit->Release();
}

}  // namespace
}  // namespace qz::test
