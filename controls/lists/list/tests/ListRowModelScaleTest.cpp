// The list's row model where it takes shortcuts for large lists: the selection's
// index beside its ordered rows, and the lines of a text sorted in one pass. Both must
// answer exactly what the plain forms (a walked array, one sorted insertion per line)
// answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/lists/list/ListControl.h"
#include "controls/lists/list/RowSelection.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace list_row_model_scale_test {

// The selection against a plain ordered array, over rows that land in one group of
// slots (neighbours), rows a power of two apart (the same slot of every table size),
// negative and very large rows, with removals and a clear in between.
TEST(RowSelectionScaleTest, AnswersAsAWalkedArray) {
  std::vector<int64_t> rows;
  for (int64_t r = 0; r < 300; ++r) rows.push_back(r);
  for (int64_t k = 0; k < 40; ++k) rows.push_back(k << 16);
  for (int64_t r : std::initializer_list<int64_t>{-1, -5, INT64_MAX, INT64_MAX - 3, INT64_MIN + 2, int64_t{1} << 40}) {
    rows.push_back(r);
  }
  std::mt19937 random(7);
  CRowSelection selection;
  std::vector<int64_t> model;
  for (int step = 0; step < 20000; ++step) {
    const int64_t row = rows[random() % rows.size()];
    const auto at = std::find(model.begin(), model.end(), row);
    const bool there = at != model.end();
    switch (random() % 7) {
      case 0:
      case 1:
      case 2:
        ASSERT_EQ(selection.Add(row), !there) << row;
        if (!there) model.push_back(row);
        break;
      case 3:
      case 4:
        ASSERT_EQ(selection.Remove(row), there) << row;
        if (there) model.erase(at);
        break;
      case 5: ASSERT_EQ(selection.Contains(row), there) << row; break;
      default:
        if (random() % 50 == 0) {
          selection.Clear();
          model.clear();
        }
        ASSERT_EQ(selection.Rows(), model);
        ASSERT_EQ(selection.First(), model.empty() ? -1 : model.front());
    }
    ASSERT_EQ(selection.Size(), model.size());
  }
}

// A row far beyond the others is held aside until the rows selected reach near it;
// it then joins the others, keeping its place in the order.
TEST(RowSelectionScaleTest, AFarRowJoinsTheRowsWhenTheyReachIt) {
  CRowSelection selection;
  ASSERT_TRUE(selection.Add(100000));
  for (int64_t r = 0; r < 5000; ++r) ASSERT_TRUE(selection.Add(r));
  ASSERT_TRUE(selection.Add(99999));
  ASSERT_TRUE(selection.Add(100001));  // the rows now reach over row 100000
  EXPECT_FALSE(selection.Add(100000));
  EXPECT_TRUE(selection.Contains(100000));
  EXPECT_EQ(selection.First(), 100000);
  ASSERT_TRUE(selection.Remove(100000));
  EXPECT_FALSE(selection.Contains(100000));
  EXPECT_EQ(selection.First(), 0);
  EXPECT_EQ(selection.Size(), 5002u);
  EXPECT_EQ(selection.Rows().back(), 100001);
}

CValue Text(const std::u16string& text) {
  CValue value;
  (void)value.SetText(text.c_str());
  return value;
}

std::vector<std::u16string> Rows(CListControl& list) {
  std::vector<std::u16string> rows;
  for (int64_t r = 0; r < list.GetRowCount(); ++r) rows.emplace_back(list.GetRowText(r));
  return rows;
}

using ListPtr = std::unique_ptr<CListControl, void (*)(CElement*)>;
ListPtr NewList(int32_t comparerOptions) {
  ListPtr list(new CListControl(nullptr), [](CElement* e) { e->Release(); });
  list->SetSortMode(1);
  list->SetComparerOptions(comparerOptions);
  return list;
}

class ListLinesFromTextTest : public ElementFixture {};

// Lines of a text land where adding them one by one puts them: equal lines (also
// equal but for case), empty lines, formatted lines (sorted by their plain text),
// lines with a lone CR inside, and a text ending with its line end.
TEST_F(ListLinesFromTextTest, LandWhereOneByOneInsertionPutsThem) {
  const std::vector<std::u16string> lines = {
      u"pomme", u"Banane", u"", u"banane",        u"\033D(R)abricot", u"kiwi",   u"Kiwi",
      u"pomme", u"a\rb",   u"", u"\033D(R)zeste", u"cerise",          u"banane", u"\033D(R)cerise",
  };
  for (const int32_t options : {CTextComparer::kOptionsPerCall, 0, 0x1000000}) {
    SCOPED_TRACE(options);
    for (const char16_t* end : {u"", u"\r\n"}) {
      ListPtr oneByOne = NewList(options);
      std::u16string text;
      for (const std::u16string& line : lines) {
        ASSERT_GE(oneByOne->AddItemSorted(Text(line), 0), 0);
        if (!text.empty() || &line != &lines.front()) text += u"\r\n";
        text += line;
      }
      text += end;
      if (*end) {
        ASSERT_GE(oneByOne->AddItemSorted(Text(u""), 0), 0);  // the empty last line
      }
      ListPtr fromText = NewList(options);
      fromText->SetContentFromText(Text(text), 0);
      EXPECT_EQ(Rows(*fromText), Rows(*oneByOne));
    }
  }
}

}  // namespace list_row_model_scale_test
}  // namespace qz::test
