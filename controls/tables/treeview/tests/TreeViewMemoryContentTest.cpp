// A tree-view table bound to language variables of the stand-in host (memory content):
// its levels are read depth first, like those of files, each element under the row of
// its parent element (found by its link value, or as a member of the parent element),
// each column reading its item from the elements of its own level's content.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/tables/column/TableColumn.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "controls/tables/treeview/TreeViewTableControl.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValueHooks.h"
#include "foundation/values/ValueOperators.h"
#include "platform/TextCodec.h"
#include "standins/host/HostServicesStub.h"
#include "standins/host/StandInHost.h"
#include "standins/host/StandinContent.h"

namespace qz::test {
namespace tree_view_memory_test {

using Fields = std::map<std::u16string, std::u16string>;
using TreePtr = std::unique_ptr<CTreeViewTableControl, void (*)(CElement*)>;

class TreeViewMemoryContentTest : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    DefaultHostObjectHolder().Attach(Host(), nullptr);
    ASSERT_TRUE(m_services.IsLoaded());
    m_services.SetContentContext(static_cast<IHostContentContext*>(&m_variables));
    // The caches order the elements through the runtime's comparisons.
    ASSERT_EQ(bInitVKConvFromVM(testing::StandInHost().Handle(), 2, 1), 1);
    ASSERT_EQ(bInitVKCalcFromVM(testing::StandInHost().Handle(), 2, 2), 1);
  }
  void TearDown() override {
    m_services.SetContentContext(nullptr);
    UnbindOperatorHooks();
    UnbindConversionHooks();
    ElementFixture::TearDown();
  }

  standin::CStandinContent* Content(const std::vector<Fields>& elements) {
    auto* content = new standin::CStandinContent(4);
    for (const Fields& fields : elements) content->Add(&fields);
    return content;
  }
  void Define(const char16_t* name, standin::CStandinContent* content) {
    m_variables.Define(name, content);
    content->Release();
  }
  // The tree column NOM and the columns bound to the given items.
  TreePtr Tree(const char16_t* levels, const std::vector<const char16_t*>& bound) {
    TreePtr tree(new CTreeViewTableControl(nullptr), [](CElement* e) { e->Release(); });
    tree->SetName(u"ARBRE");
    EXPECT_EQ(tree->AddColumn(u"NOM", kTypeEdit, -1, false), 0);
    for (const char16_t* item : bound) {
      const int32_t column = tree->AddColumn(item, kTypeEdit, -1, false);
      tree->GetTableColumn(column)->BindToItem(item);
    }
    tree->SetSourceKind(kSourceMemoryContent);
    CValue text;
    EXPECT_EQ(text.SetText(levels), kValueDone);
    // Setting the source reads it.
    m_bSourceFailed = false;
    try {
      tree->SetProperty22(text);
    } catch (const CXError&) {
      m_bSourceFailed = true;
    }
    return tree;
  }
  // Each row as "<a dot per level><cells joined by |>".
  static std::vector<std::string> Rows(CTreeViewTableControl& tree) {
    std::vector<std::string> rows;
    for (int64_t row = 0; row < tree.GetRowCount(); ++row) {
      std::string text(static_cast<size_t>(std::max(tree.GetLevel(row), 0)), '.');
      for (int32_t column = 0; column < tree.GetColumnCount(); ++column) {
        const CValue* value = tree.GetCellValuePtr(column, row);
        text += (column ? "|" : "") + (value ? TableAsText(*value) : std::string("?"));
      }
      rows.push_back(text);
    }
    return rows;
  }

  standin::HostServicesClient m_services{testing::StandInHost().Handle()};
  standin::CStandinContentContext m_variables;
  bool m_bSourceFailed = false;
};

}  // namespace tree_view_memory_test

using TreeViewMemoryContentTest = tree_view_memory_test::TreeViewMemoryContentTest;

TEST_F(TreeViewMemoryContentTest, LevelsOfMemoryContentAreReadDepthFirst) {
  struct Case {
    const char* name;
    std::function<void()> define;
    const char16_t* levels;
    std::vector<const char16_t*> bound;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      // Children by link value; equal keys keep their enumeration order; a category
      // no item names has no child; an item of no category is not shown. Each column
      // reads its own level's content only.
      {"levels by link value",
       [&] {
         Define(u"CATS", Content({{{u"ID", u"2"}, {u"NAME", u"Tools"}, {u"UP", u""}},
                                  {{u"ID", u"1"}, {u"NAME", u"Books"}, {u"UP", u""}},
                                  {{u"ID", u"9"}, {u"NAME", u"Empty"}, {u"UP", u""}}}));
         Define(u"ITEMS", Content({{{u"CAT", u"1"}, {u"NAME", u"Saga"}, {u"TAG", u"a"}},
                                   {{u"CAT", u"2"}, {u"NAME", u"Saw"}, {u"TAG", u"b"}},
                                   {{u"CAT", u"1"}, {u"NAME", u"Atlas"}, {u"TAG", u"c"}},
                                   {{u"CAT", u"1"}, {u"NAME", u"Saga"}, {u"TAG", u"d"}},
                                   {{u"CAT", u"7"}, {u"NAME", u"Lost"}, {u"TAG", u"e"}}}));
       },
       u":CATS;NAME;NAME;UP;ID\t:ITEMS;NAME;NAME;CAT",
       {u"ITEMS.TAG", u"CATS.ID"},
       {"Books||1", ".Atlas|c|", ".Saga|a|", ".Saga|d|", "Empty||9", "Tools||2", ".Saw|b|"}},
      // One content at every level, linked to itself.
      {"recursive link",
       [&] {
         Define(u"STAFF", Content({{{u"ID", u"1"}, {u"NAME", u"Ann"}, {u"BOSS", u""}},
                                   {{u"ID", u"2"}, {u"NAME", u"Bob"}, {u"BOSS", u"1"}},
                                   {{u"ID", u"3"}, {u"NAME", u"Cid"}, {u"BOSS", u"2"}},
                                   {{u"ID", u"4"}, {u"NAME", u"Dee"}, {u"BOSS", u"1"}}}));
       },
       u"@:STAFF;NAME;NAME;BOSS;ID",
       {u"ID"},
       {"Ann|1", ".Bob|2", "..Cid|3", ".Dee|4"}},
      // The children are a member of the parent element.
      {"member content",
       [&] {
         auto* orders = Content({{{u"NO", u"20"}}, {{u"NO", u"10"}}});
         orders->At(0)->SetMember(u"LINES", Content({{{u"ART", u"pen"}}, {{u"ART", u"ink"}}}));
         orders->At(1)->SetMember(u"LINES", Content({{{u"ART", u"cup"}}}));
         orders->At(0)->Member(u"LINES")->Release();
         orders->At(1)->Member(u"LINES")->Release();
         Define(u"ORDERS", orders);
       },
       u":ORDERS;NO;NO;;\t:ORDERS.LINES;ART;ART;;",
       {},
       {"10", ".cup", "20", ".ink", ".pen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.define();
    auto tree = Tree(c.levels, c.bound);
    EXPECT_FALSE(m_bSourceFailed);
    // Read twice: the second reading replaces the rows and their nodes.
    for (int pass = 0; pass < 2; ++pass) {
      CXError error;
      static_cast<CListControl&>(*tree).Refresh(0, &error);
      EXPECT_TRUE(error.IsCleared()) << platform::Utf16ToUtf8(error.GetMessage());
      EXPECT_EQ(Rows(*tree), c.rows);
      EXPECT_EQ(tree->Tree().Size(), tree->GetRowCount());
      EXPECT_EQ(tree->Tree().CheckInvariants(), "");
    }
    EXPECT_EQ(m_variables.OpenBinders(), 0);
  }
}

// A level's content the host does not know stops the reading with its error and
// leaves no row.
TEST_F(TreeViewMemoryContentTest, AnUnknownLevelContentLeavesNoRow) {
  Define(u"CATS", Content({{{u"ID", u"1"}, {u"NAME", u"Books"}, {u"UP", u""}}}));
  auto tree = Tree(u":CATS;NAME;NAME;UP;ID\t:NOPE;NAME;NAME;CAT", {});
  EXPECT_TRUE(m_bSourceFailed);
  EXPECT_EQ(tree->GetRowCount(), 0);
  EXPECT_EQ(tree->Tree().Size(), 0);
  CXError error;
  static_cast<CListControl&>(*tree).Refresh(0, &error);
  EXPECT_FALSE(error.IsCleared());
  EXPECT_EQ(tree->GetRowCount(), 0);
  EXPECT_EQ(tree->Tree().Size(), 0);
  EXPECT_EQ(m_variables.OpenBinders(), 0);
}

}  // namespace qz::test
