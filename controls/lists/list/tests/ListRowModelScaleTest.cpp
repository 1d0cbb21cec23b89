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

// A text is cut at its line feeds, a CR before a line feed going with it; any other CR,
// also one that ends the text, stays in its line.
TEST_F(ListLinesFromTextTest, LinesAreCutAtLineFeeds) {
  const struct {
    const char16_t* text;
    std::vector<std::u16string> rows;
  } cases[] = {
      {u"a\r\nb\r", {u"a", u"b\r"}},
      {u"a\rb\n", {u"a\rb", u""}},
      {u"\r\n", {u"", u""}},
      {u"a\n\r\nb\r\r\n", {u"a", u"", u"b\r", u""}},
      {u"\r", {u"\r"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    ListPtr list = NewList(CTextComparer::kOptionsPerCall);
    list->SetSortMode(0);
    list->SetContentFromText(Text(c.text), 0);
    EXPECT_EQ(Rows(*list), c.rows);
  }
}

// Lines equal under the comparison (the same text, the same text in another case, the
// same plain text under other formatting or with another key section) take one order
// on both roads: each line goes
// before every row equal to it, so the later line comes first. Adding a line answers
// the first of the rows equal to it.
TEST_F(ListLinesFromTextTest, EqualLinesTakeOneOrderOnBothRoads) {
  const struct {
    std::vector<std::u16string> lines;
    std::vector<std::u16string> rows;  // with the comparer's default options
    std::vector<int64_t> places;       // where each line went, one by one
  } cases[] = {
      {{u"x", u"x", u"x", u"x", u"x", u"w"}, {u"w", u"x", u"x", u"x", u"x", u"x"}, {0, 0, 0, 0, 0, 0}},
      {{u"b", u"Abc", u"a", u"abc", u"ABC", u"c", u"aBC"},
       {u"a", u"aBC", u"ABC", u"abc", u"Abc", u"b", u"c"},
       {0, 0, 0, 1, 1, 5, 1}},
      {{u"mm", u"a", u"z", u"Mm", u"b", u"mM", u"y", u"MM"},
       {u"a", u"b", u"MM", u"mM", u"Mm", u"mm", u"y", u"z"},
       {0, 0, 2, 1, 1, 2, 5, 2}},
      {{u"\033D(R)kiwi", u"kiwi", u"KIWI", u"\033D(B)kiwi", u"fig"},
       {u"fig", u"\033D(B)kiwi", u"KIWI", u"kiwi", u"\033D(R)kiwi"},
       {0, 0, 0, 0, 0}},
      {{u"Pear", u"pear", u"PEAR"}, {u"PEAR", u"pear", u"Pear"}, {0, 0, 0}},
      // Rows carrying a stored value in a key section sort by what they show.
      {{u"Lyon\033KFR69\033K", u"Paris\033KFR75\033K", u"lyon", u"Avignon\033KFR84\033K"},
       {u"Avignon\033KFR84\033K", u"lyon", u"Lyon\033KFR69\033K", u"Paris\033KFR75\033K"},
       {0, 1, 0, 0}},
      // Nothing shown before the key section: the row sorts as an empty text.
      {{u"a", u"\033Kq\033Ka", u"a", u"\033Kq\033Ka"}, {u"\033Kq\033Ka", u"\033Kq\033Ka", u"a", u"a"}, {0, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    for (const int32_t options : {CTextComparer::kOptionsPerCall, 0, 0x1000000}) {
      SCOPED_TRACE(::testing::Message() << "options " << options << ", first line "
                                        << platform::Utf16ToUtf8(c.lines.front()));
      ListPtr oneByOne = NewList(options);
      std::vector<int64_t> places;
      std::u16string text;
      for (const std::u16string& line : c.lines) {
        places.push_back(oneByOne->AddItemSorted(Text(line), 0));
        text += (text.empty() ? u"" : u"\r\n") + line;
      }
      ListPtr fromText = NewList(options);
      fromText->SetContentFromText(Text(text), 0);
      EXPECT_EQ(Rows(*fromText), Rows(*oneByOne));
      if (options == CTextComparer::kOptionsPerCall) {
        EXPECT_EQ(Rows(*oneByOne), c.rows);
        EXPECT_EQ(places, c.places);
      }
    }
  }
}

// Many lines, enough for the sort to split them by their heads over several levels:
// lines sharing their first eight units or more, lines that are prefixes of others,
// units that differ in their low or their high byte only, case variants and many
// repeats. Both roads give the same rows.
TEST_F(ListLinesFromTextTest, ManyLinesLandWhereOneByOneInsertionPutsThem) {
  const std::u16string units = u"aAbB\u0161\u0160\u0100\u0101\u00e9\u00c9z0 ";
  std::mt19937 random(11);
  std::vector<std::u16string> lines;
  for (int i = 0; i < 3000; ++i) {
    std::u16string line = (random() % 3 == 0) ? u"abricotier" : u"";
    const size_t length = random() % 11;
    for (size_t k = 0; k < length; ++k) line.push_back(units[random() % units.size()]);
    lines.push_back(line);
    if (random() % 5 == 0) lines.push_back(lines[random() % lines.size()]);
  }
  for (const int32_t options : {CTextComparer::kOptionsPerCall, 0}) {
    SCOPED_TRACE(options);
    ListPtr oneByOne = NewList(options);
    std::u16string text;
    for (const std::u16string& line : lines) {
      ASSERT_GE(oneByOne->AddItemSorted(Text(line), 0), 0);
      text += (&line == &lines.front() ? u"" : u"\r\n") + line;
    }
    ListPtr fromText = NewList(options);
    fromText->SetContentFromText(Text(text), 0);
    ASSERT_EQ(fromText->GetRowCount(), static_cast<int64_t>(lines.size()));
    EXPECT_EQ(Rows(*fromText), Rows(*oneByOne));
  }
}

}  // namespace list_row_model_scale_test
}  // namespace qz::test
