// The colours the answer writer asks for each cell are those of the merged cell style,
// without merging it: for every mix of cell data, column style and row style.
#include <gtest/gtest.h>

#include <iterator>

#include "controls/tables/tests/TableTestSupport.h"

namespace qz::test {
namespace table_cell_colours_test {

TEST(TableCellColoursTest, TheColoursAreThoseOfTheMergedStyle) {
  constexpr uint32_t kNone = kColumnColourNone;
  const struct {
    bool cellData;
    uint32_t cellText, cellBack;
    bool columnStyle;
    uint32_t columnText, columnBack;
    uint32_t rowText, rowBack;
  } cases[] = {
      {false, 0, 0, false, 0, 0, 0x111111, 0x222222},
      {true, 0x0000FF, kNone, false, 0, 0, 0x111111, 0x222222},
      {true, kNone, kNone, true, 0x333333, kNone, 0x111111, 0x222222},
      {true, kNone, 0x00FF00, true, kNone, kNone, kNone, kNone},
      {false, 0, 0, true, kNone, 0x444444, 0x111111, 0x222222},
      {false, 0, 0, true, 0x555555, 0x666666, kNone, kNone},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(i);
    TablePtr table = MakeTable({u"A"});
    ASSERT_EQ(table->AddRowFromText(u"x", 0), 0);
    table->GetRowStyle(0).SetTextColour(c.rowText);
    table->GetRowStyle(0).SetBackColour(c.rowBack);
    if (c.columnStyle) {
      table->GetTableColumn(0)->EnsureStyle().SetTextColour(c.columnText);
      table->GetTableColumn(0)->EnsureStyle().SetBackColour(c.columnBack);
    }
    if (c.cellData) {
      table->GetOrCreateCellData(0, 0)->SetTextColour(c.cellText);
      table->GetOrCreateCellData(0, 0)->SetBackColour(c.cellBack);
    }
    for (bool nullForRow : {false, true}) {
      CTextStyle scratch;
      const CTextStyle* merged = table->GetEffectiveCellData(0, 0, nullForRow, scratch);
      uint32_t text = 1;
      uint32_t back = 1;
      ASSERT_EQ(table->GetEffectiveCellColours(0, 0, nullForRow, text, back), merged != nullptr);
      if (!merged) continue;
      EXPECT_EQ(text, merged->GetTextColour());
      EXPECT_EQ(back, merged->GetBackColour());
    }
  }
}

// The cells are not read for colours while the table never had cell data; the first
// cell data is seen at once, and a cell without any in the same table still has none.
TEST(TableCellColoursTest, CellDataMadeLaterIsSeenAtOnce) {
  TablePtr table = MakeTable({u"A", u"B"});
  ASSERT_EQ(table->AddRowFromText(u"x\ty", 0), 0);
  ASSERT_EQ(table->AddRowFromText(u"z\tw", 0), 1);
  uint32_t text = 1;
  uint32_t back = 1;
  EXPECT_FALSE(table->GetEffectiveCellColours(1, 1, true, text, back));
  table->GetOrCreateCellData(1, 1)->SetBackColour(0x00FF00);
  ASSERT_TRUE(table->GetEffectiveCellColours(1, 1, true, text, back));
  EXPECT_EQ(back, 0x00FF00u);
  EXPECT_FALSE(table->GetEffectiveCellColours(0, 1, true, text, back));
  table->GetTableColumn(0)->EnsureStyle().SetTextColour(0x123456);
  ASSERT_TRUE(table->GetEffectiveCellColours(0, 0, true, text, back));
  EXPECT_EQ(text, 0x123456u);
}

}  // namespace table_cell_colours_test
}  // namespace qz::test
