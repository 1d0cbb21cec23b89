// Header cells and the header grid of a table: spans and merges, levels, the grid
// following column additions, removals and moves, the saved block (1002 and 1001) and
// the buffer copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/tables/header/HeaderGroupStore.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/testing/SavedBytes.h"

namespace qz::test {
namespace header_groups_test {

// A table of n edit columns named C0, C1, ...
TablePtr MakeColumns(int n) {
  TablePtr table(new CRecordingTable(), [](CElement* e) { e->Release(); });
  for (int i = 0; i < n; ++i) {
    const std::u16string name = u"C" + platform::Utf8ToUtf16(std::to_string(i));
    EXPECT_GE(table->AddColumn(name.c_str(), kTypeEdit, -1, false), 0);
  }
  return table;
}

// The span flags of one level, in hex, by display position.
std::string Flags(CHeaderGroupStore& store, int32_t level) {
  std::string out;
  for (int32_t j = 0; j < store.GetColumnCount(); ++j) {
    char text[16];
    CHeaderCell* cell = store.GetCellAt(j, level);
    std::snprintf(text, sizeof text, "%s%x", j ? " " : "", cell ? cell->GetFlags() : 0xEEEEu);
    out += text;
  }
  return out;
}

using CellPtr = std::unique_ptr<IHeaderCell, void (*)(IHeaderCell*)>;
CellPtr Hold(IHeaderCell* cell) {
  return CellPtr(cell, [](IHeaderCell* c) {
    if (c) c->Release();
  });
}

TEST(HeaderGroupsTest, ANewGridHasOneLevelOfPlainCells) {
  TablePtr table = MakeColumns(4);
  CHeaderGroupStore& store = *table->GetHeaderGroups(true);
  EXPECT_EQ(table->GetHeaderGroups(false), &store);
  EXPECT_EQ(store.GetLevelCount(), 1);
  EXPECT_EQ(store.GetColumnCount(), 4);
  EXPECT_EQ(Flags(store, 0), "0 0 0 0");
  CellPtr cell = Hold(store.GetCell(2, 0));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetColumnSpan(), 1);
  EXPECT_EQ(cell->GetLevelSpan(), 1);
  EXPECT_EQ(std::u16string(cell->GetCaption()), u"");
  cell->SetCaption(u"Total");
  EXPECT_EQ(std::u16string(cell->GetCaption()), u"Total");
  // A last cell marked as merged to its right has nothing to merge with.
  store.GetCellAt(3, 0)->SetFlags(kHeaderMergedRight);
  EXPECT_EQ(store.GetCellAt(3, 0)->GetColumnSpan(), 1);
  EXPECT_EQ(store.GetCell(0, 1), nullptr);
  EXPECT_EQ(store.GetCell(0, -1), nullptr);
  EXPECT_EQ(store.GetCellAt(4, 0), nullptr);
}

TEST(HeaderGroupsTest, LevelsAreInsertedAndRemovedAtTheTop) {
  TablePtr table = MakeColumns(4);
  CHeaderGroupStore& store = *table->GetHeaderGroups(true);
  CellPtr old = Hold(store.GetCell(1, 0));
  store.SetLevelCount(3);
  EXPECT_EQ(store.GetLevelCount(), 3);
  auto* cell = static_cast<CHeaderCell*>(old.get());
  EXPECT_EQ(cell->GetLevel(), 2);
  EXPECT_EQ(store.GetCellAt(1, 2), cell);
  CellPtr top = Hold(store.GetCell(1, 0));
  store.SetLevelCount(1);
  EXPECT_EQ(cell->GetLevel(), 0);
  EXPECT_EQ(store.GetCellAt(1, 0), cell);
  // A cell the host keeps after the grid let it go answers no style element.
  EXPECT_EQ(top->GetStyleElement(), nullptr);
  EXPECT_EQ(top->GetColumnSpan(), 1);
  top->SetColumnSpan(3);  // nothing to merge with
  CElementFacade* style = old->GetStyleElement();
  ASSERT_NE(style, nullptr);
  style->Release();
  store.SetLevelCount(-4);
  EXPECT_EQ(store.GetLevelCount(), 0);
  EXPECT_EQ(store.GetCell(0, 0), nullptr);
}

TEST(HeaderGroupsTest, SpansMergeRectangles) {
  struct Step {
    int32_t position, level;
    char what;  // 'c' column span, 'l' level span
    int32_t count;
  };
  struct Case {
    const char* what;
    int32_t levels;
    std::vector<Step> steps;
    const char* flags;                 // level by level, '|' between levels
    std::vector<int32_t> columnSpans;  // of level 0
  } cases[] = {
      {"one cell", 1, {}, "0 0 0 0 0", {1, 1, 1, 1, 1}},
      {"three merged", 1, {{0, 0, 'c', 3}}, "2 4002 4000 0 0", {3, 2, 1, 1, 1}},
      {"stops at the last column", 1, {{3, 0, 'c', 3}}, "0 0 0 2 4000", {1, 1, 1, 2, 1}},
      {"reduced from 3 to 1", 1, {{0, 0, 'c', 3}, {0, 0, 'c', 1}}, "0 0 0 0 0", {1, 1, 1, 1, 1}},
      {"a count below 1 counts as 1", 1, {{1, 0, 'c', 2}, {1, 0, 'c', -7}}, "0 0 0 0 0", {1, 1, 1, 1, 1}},
      {"two by two", 2, {{1, 0, 'c', 2}, {1, 0, 'l', 2}}, "0 6 4004 0 0|0 8000 8000 0 0", {1, 2, 1, 1, 1}},
      {"the last level spans nothing", 2, {{0, 1, 'l', 3}}, "0 0 0 0 0|0 0 0 0 0", {1, 1, 1, 1, 1}},
      {"widening keeps the height",
       3,
       {{0, 0, 'l', 2}, {0, 0, 'c', 2}},
       "6 4004 0 0 0|8000 8000 0 0 0|0 0 0 0 0",
       {2, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TablePtr table = MakeColumns(5);
    CHeaderGroupStore& store = *table->GetHeaderGroups(true);
    store.SetLevelCount(c.levels);
    for (const Step& s : c.steps) {
      CHeaderCell* cell = store.GetCellAt(s.position, s.level);
      ASSERT_NE(cell, nullptr);
      if (s.what == 'c') cell->SetColumnSpan(s.count);
      if (s.what == 'l') cell->SetLevelSpan(s.count);
    }
    std::string flags;
    for (int32_t l = 0; l < store.GetLevelCount(); ++l) flags += (l ? "|" : "") + Flags(store, l);
    EXPECT_EQ(flags, c.flags);
    for (int32_t j = 0; j < 5; ++j) EXPECT_EQ(store.GetCellAt(j, 0)->GetColumnSpan(), c.columnSpans[size_t(j)]) << j;
  }
}

TEST(HeaderGroupsTest, LevelSpansCountCellsBelow) {
  TablePtr table = MakeColumns(2);
  CHeaderGroupStore& store = *table->GetHeaderGroups(true);
  store.SetLevelCount(4);
  store.GetCellAt(0, 0)->SetLevelSpan(3);
  EXPECT_EQ(store.GetCellAt(0, 0)->GetLevelSpan(), 3);
  EXPECT_EQ(store.GetCellAt(0, 1)->GetLevelSpan(), 2);
  EXPECT_EQ(store.GetCellAt(0, 2)->GetLevelSpan(), 1);
  // The caption of the column goes to the top of the block reaching the last level.
  EXPECT_EQ(store.GetCaptionCell(1), store.GetCellAt(1, 3));
  store.GetCellAt(0, 0)->SetLevelSpan(4);
  EXPECT_EQ(store.GetCaptionCell(0), store.GetCellAt(0, 0));
  store.GetCellAt(0, 0)->SetLevelSpan(1);
  EXPECT_EQ(Flags(store, 1) + "|" + Flags(store, 3), "0 0|0 0");
}

TEST(HeaderGroupsTest, TheGridFollowsColumnsAddedRemovedAndMoved) {
  TablePtr table = MakeColumns(4);
  CHeaderGroupStore& store = *table->GetHeaderGroups(true);
  store.SetLevelCount(3);
  ASSERT_GE(table->AddColumn(u"C4", kTypeEdit, -1, false), 0);
  EXPECT_EQ(store.GetColumnCount(), 5);
  EXPECT_EQ(store.GetCellAt(4, 0)->GetLevelSpan(), 3);
  EXPECT_EQ(store.GetCellAt(4, 2)->GetFlags(), kHeaderCoveredAbove);

  // Removing the first column uncovers the new first cell of every level; removing
  // the last ends the merge of the new last one.
  for (int32_t l = 0; l < 3; ++l) store.GetCellAt(0, l)->SetColumnSpan(2);
  for (int32_t l = 0; l < 3; ++l) store.GetCellAt(2, l)->SetColumnSpan(2);
  table->DeleteColumn(0);
  EXPECT_EQ(store.GetColumnCount(), 4);
  for (int32_t l = 0; l < 3; ++l) EXPECT_EQ(store.GetCellAt(0, l)->GetFlags() & kHeaderCoveredLeft, 0u) << l;
  EXPECT_EQ(store.GetCellAt(3, 0)->GetColumnIndex(), 3);  // indexes after the removed one follow
  store.GetCellAt(2, 0)->SetColumnSpan(2);
  table->DeleteColumn(3);
  EXPECT_EQ(store.GetColumnCount(), 3);
  EXPECT_EQ(store.GetCellAt(2, 0)->GetFlags() & kHeaderMergedRight, 0u);

  // A move: captions stay on screen, the column indexes under them follow the columns.
  TablePtr moved = MakeColumns(3);
  CHeaderGroupStore& grid = *moved->GetHeaderGroups(true);
  const char16_t* captions[] = {u"a", u"b", u"c"};
  for (int32_t j = 0; j < 3; ++j) grid.GetCellAt(j, 0)->SetCaption(captions[j]);
  ASSERT_TRUE(moved->MoveColumn(3, 0));  // C0 to the end
  EXPECT_EQ(moved->GetColumnOrder(), (std::vector<int32_t>{1, 2, 0}));
  std::string order, shown;
  for (int32_t j = 0; j < 3; ++j) {
    order += std::to_string(grid.GetCellAt(j, 0)->GetColumnIndex());
    shown += platform::Utf16ToUtf8(grid.GetCellAt(j, 0)->GetCaption());
  }
  EXPECT_EQ(order, "120");
  EXPECT_EQ(shown, "abc");
  CellPtr ofC0 = Hold(grid.GetCell(0, 0));
  EXPECT_EQ(std::u16string(ofC0->GetCaption()), u"c");
  ASSERT_TRUE(moved->MoveColumn(1, 0));  // and back to the front
  EXPECT_EQ(grid.GetCellAt(0, 0)->GetColumnIndex(), 0);
  EXPECT_EQ(grid.GetCellAt(2, 0)->GetColumnIndex(), 2);
}

TEST(HeaderGroupsTest, TheSavedBlockRoundTrips) {
  TablePtr table = MakeColumns(3);
  CHeaderGroupStore& store = *table->GetHeaderGroups(true);
  store.SetLevelCount(2);
  store.GetCellAt(0, 0)->SetColumnSpan(2);
  store.GetCellAt(0, 0)->SetCaption(u"Identité");
  store.GetCellAt(2, 1)->SetCaption(u"Age");
  store.GetCellAt(1, 0)->Style().SetOptionBits(kStyleImposesItalic, true);
  // A cover flag below a block that does not reach down is repaired by the load.
  store.GetCellAt(1, 1)->SetFlagBits(kHeaderCoveredAbove, true);
  CSerialStream stream;
  store.Save(stream);
  const Bytes saved = Data(stream);
  EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 4), Le32(kHeaderGroupsTag));
  EXPECT_EQ(Bytes(saved.begin() + 4, saved.begin() + 8), Le32(uint32_t(saved.size() - 4)));

  TablePtr other = MakeColumns(3);
  CHeaderGroupStore& loaded = *other->GetHeaderGroups(true);
  CSerialStream in;
  Load(in, saved);
  loaded.Load(in);
  EXPECT_EQ(in.GetPosition(), saved.size());
  EXPECT_EQ(loaded.GetLevelCount(), 2);
  EXPECT_EQ(Flags(loaded, 0) + "|" + Flags(loaded, 1), "2 4000 0|0 0 0");
  EXPECT_EQ(std::u16string(loaded.GetCellAt(0, 0)->GetCaption()), u"Identité");
  EXPECT_EQ(std::u16string(loaded.GetCellAt(2, 1)->GetCaption()), u"Age");
  EXPECT_EQ(loaded.GetCellAt(1, 0)->Style().GetOptionBits(), uint32_t(kStyleImposesItalic));

  // The same through a byte buffer.
  CByteBuffer buffer;
  EXPECT_EQ(store.SaveToBuffer(buffer), 1);
  EXPECT_EQ(Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize()), saved);
  TablePtr third = MakeColumns(3);
  EXPECT_EQ(third->GetHeaderGroups(true)->LoadFromBuffer(buffer), 1);
  EXPECT_EQ(Flags(*third->GetHeaderGroups(false), 0), "2 4000 0");
  // A buffer cut short answers 0 to the host; nothing is thrown.
  CByteBuffer cut;
  cut.Assign(buffer.GetData(), buffer.GetSize() - 5);
  EXPECT_EQ(third->GetHeaderGroups(false)->LoadFromBuffer(cut), 0);

  // Another number of saved columns: the grid stays without levels, the block is passed.
  TablePtr wider = MakeColumns(4);
  CHeaderGroupStore& none = *wider->GetHeaderGroups(true);
  Load(in, saved << Le32(77));
  none.Load(in);
  EXPECT_EQ(none.GetLevelCount(), 0);
  EXPECT_EQ(none.GetColumnCount(), 4);  // the table's, not the bytes'
  EXPECT_EQ(none.GetCell(0, 0), nullptr);
  EXPECT_EQ(in.ReadDwordValue(), 77);
}

// A block written by hand: tag, column count, levels, (flags, caption) per cell.
Bytes HandBlock(int32_t tag, int32_t columns, int32_t levels, int32_t cells, bool styles) {
  CSerialStream s;
  s.WriteDword(tag);
  CStateBlockWriter block(s);
  s.WriteDword(columns);
  s.WriteDword(levels);
  for (int32_t i = 0; i < cells; ++i) {
    s.WriteDword(i == 0 ? 2 : 0);
    s.WriteTextInMode(i == 0 ? u"T" : u"", kTextModeTaggedOrZero, 1252);
  }
  if (styles) {
    for (int32_t i = 0; i < cells; ++i) CElementStyle().Save(s);
  }
  block.End();
  return Data(s);
}

TEST(HeaderGroupsTest, BlocksWithoutStylesAndBadCounts) {
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t error;
    int32_t levels;
  } cases[] = {
      {"1001: no styles", HandBlock(kHeaderGroupsUnstyledTag, 2, 2, 4, false), 0, 2},
      {"1002 with styles", HandBlock(kHeaderGroupsTag, 2, 1, 2, true), 0, 1},
      {"levels beyond the bytes left", HandBlock(kHeaderGroupsTag, 2, 0x40000000, 2, false), errors::kErrStreamOverrun,
       0},
      {"negative levels", HandBlock(kHeaderGroupsTag, 2, -1, 0, false), errors::kErrStreamOverrun, 0},
      {"1002 without its styles", HandBlock(kHeaderGroupsTag, 2, 2, 4, false), errors::kErrStreamOverrun, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TablePtr table = MakeColumns(2);
    CHeaderGroupStore& store = *table->GetHeaderGroups(true);
    CSerialStream in;
    Load(in, c.bytes);
    EXPECT_EQ(ErrorOf([&] { store.Load(in); }), c.error);
    if (c.levels >= 0) {
      EXPECT_EQ(store.GetLevelCount(), c.levels);
    }
    if (c.error == 0) {
      EXPECT_EQ(std::u16string(store.GetCellAt(0, 0)->GetCaption()), u"T");
      EXPECT_EQ(in.GetPosition(), c.bytes.size());
    }
  }
  // A table without columns: levels take no bytes, their count is bounded all the same.
  for (int32_t levels : {3, kMaxHeaderLevels + 1}) {
    TablePtr table = MakeTable({});
    CSerialStream in;
    Load(in, HandBlock(kHeaderGroupsTag, 0, levels, 0, true));
    const int32_t error = ErrorOf([&] { table->GetHeaderGroups(true)->Load(in); });
    EXPECT_EQ(error, levels > kMaxHeaderLevels ? errors::kErrStreamOverrun : 0) << levels;
    EXPECT_EQ(table->GetHeaderGroups(false)->GetLevelCount(), error ? 0 : levels);
  }
  // Cut anywhere, the block raises the overrun and never reads past its end.
  const Bytes whole = HandBlock(kHeaderGroupsTag, 2, 2, 4, true);
  for (size_t cut = 0; cut < whole.size(); cut += 3) {
    TablePtr table = MakeColumns(2);
    CSerialStream in;
    Load(in, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
    EXPECT_EQ(ErrorOf([&] { table->GetHeaderGroups(true)->Load(in); }), errors::kErrStreamOverrun) << cut;
  }
}

}  // namespace header_groups_test
}  // namespace qz::test
