// Loopers on their own: lines of several rows with and without breaks, the group
// states behind property 72 of the bands, property 109, the looper rows' refusals,
// the row controls' attribute columns, and the saved blocks of both loopers and of
// the band at every version they read.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/items/BreakPair.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/loopers/BreakControl.h"
#include "controls/loopers/LooperControl.h"
#include "controls/loopers/LooperFacade.h"
#include "controls/tables/TableColumnHost.h"
#include "controls/tables/column/RowControls.h"
#include "controls/tables/table/TableFacade.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/testing/SavedBytes.h"

namespace qz::test {
namespace looper_test {

template <class Looper>
using Holder = std::unique_ptr<Looper, void (*)(CElement*)>;

template <class Looper = CLooperControl>
Holder<Looper> MakeLooper() {
  Holder<Looper> looper(new Looper(nullptr), [](CElement* e) { e->Release(); });
  looper->SetName(u"BOUCLE");
  return looper;
}

// A looper with the columns GROUPE and NOM and one row per group letter.
Holder<CLooperControl> GroupedLooper(const char* groups, int32_t rowsPerLine, bool withBreak) {
  auto looper = MakeLooper();
  EXPECT_EQ(looper->AddColumn(u"GROUPE", kTypeStatic, -1, false), 0);
  EXPECT_EQ(looper->AddColumn(u"NOM", kTypeStatic, -1, false), 1);
  // The break names the item the column is bound to.
  looper->GetTableColumn(0)->BindToItem(u"GROUPE");
  for (const char* g = groups; *g; ++g) {
    const std::u16string row = std::u16string(1, char16_t(*g)) + u"\tx";
    EXPECT_GE(looper->AddRowFromText(row, 0), 0);
  }
  looper->SetRowsPerLine(rowsPerLine);
  if (withBreak) {
    EXPECT_EQ(looper->AddBreak(u"GROUPE"), 0);
  }
  return looper;
}

class LooperTest : public ElementFixture {};

TEST_F(LooperTest, NextAndPreviousLineRows) {
  struct Case {
    const char* groups;
    int32_t perLine;
    bool breaks;
    int64_t row;
    int32_t flags;
    int64_t next;
    int64_t previous;
  } cases[] = {
      // No break: a whole line forward or back with flag bit 0, else one row.
      {"AAAAAAAAA", 3, false, 4, 1, 7, 1},
      {"AAAAAAAAA", 3, false, 4, 0, 5, 3},
      {"AAAAAAAAA", 1, false, 4, 1, 5, 3},
      // Breaks: lines [0 1 2] [3] | [4 5] | [6]; a short line clamps the place.
      {"AAAABBC", 3, true, 1, 1, 3, -2},
      {"AAAABBC", 3, true, 3, 1, 4, 0},
      {"AAAABBC", 3, true, 5, 1, 6, 3},
      {"AAAABBC", 3, true, 4, 1, 6, 3},
      {"AAAABBC", 3, true, 6, 1, 7, 4},
      {"AAAABBC", 3, true, 5, 0, 6, 4},
  };
  for (const Case& c : cases) {
    auto looper = GroupedLooper(c.groups, c.perLine, c.breaks);
    EXPECT_EQ(looper->NextRowNumber(c.row, c.flags), c.next) << c.groups << " row " << c.row;
    EXPECT_EQ(looper->PreviousRowNumber(c.row, c.flags), c.previous) << c.groups << " row " << c.row;
  }
}

TEST_F(LooperTest, LinesAndGroupsOfTheRows) {
  auto looper = GroupedLooper("AAAABBC", 3, true);
  EXPECT_TRUE(looper->HasLinesWithBreaks());
  EXPECT_TRUE(looper->HasBreaks());
  struct Row {
    int64_t row;
    int64_t line;
    int32_t place;
    bool starts;
    bool ends;
  } rows[] = {{0, 0, 0, true, false}, {2, 0, 2, false, false}, {3, 1, 0, false, true},
              {4, 2, 0, true, false}, {5, 2, 1, false, true},  {6, 3, 0, true, true}};
  for (const Row& r : rows) {
    int64_t line = -1;
    int32_t place = -1;
    looper->LineOfRow(r.row, line, place);
    EXPECT_EQ(line, r.line) << r.row;
    EXPECT_EQ(place, r.place) << r.row;
    EXPECT_EQ(looper->RowStartsGroup(r.row), r.starts) << r.row;
    EXPECT_EQ(looper->RowEndsGroup(r.row), r.ends) << r.row;
  }
  // Without a break the lines are plain.
  auto plain = GroupedLooper("AAAABBC", 3, false);
  EXPECT_FALSE(plain->HasLinesWithBreaks());
  int64_t line = -1;
  int32_t place = -1;
  plain->LineOfRow(5, line, place);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(place, 2);
  EXPECT_FALSE(plain->RowStartsGroup(4));
}

TEST_F(LooperTest, Property72OnTheBands) {
  auto looper = GroupedLooper("AAAABBC", 1, true);
  CBreakPair* pair = looper->GetBreak(0);
  ASSERT_NE(pair, nullptr);
  auto* header = dynamic_cast<CBreakControl*>(pair->Header());
  auto* footer = dynamic_cast<CBreakControl*>(pair->Footer());
  ASSERT_NE(header, nullptr);
  ASSERT_NE(footer, nullptr);
  EXPECT_TRUE(header->IsHeader());
  EXPECT_FALSE(footer->IsHeader());
  EXPECT_EQ(header->GetBreakIndex(), 0);
  EXPECT_EQ(footer->GetBreakIndex(), 0);
  const auto get72 = [&] {
    CValue v;
    header->GetPropertyByNumber(72, v);
    return v.GetAsBoolean(0);
  };
  CValue on;
  (void)on.SetBoolean(1);

  // No current row: nothing changes, the getter answers false.
  header->SetPropertyByNumber(72, on, 0);
  EXPECT_EQ(get72(), 0);
  EXPECT_EQ(looper->GetGroupState(4, 0), 0);

  // The table folds a group from its first row only: row 5 changes nothing.
  looper->SetCurrentRow(5, 0);
  header->SetPropertyByNumber(72, on, 0);
  EXPECT_EQ(looper->GetGroupState(4, 0), 0);

  // On row 4 the group of rows 4 and 5 folds in the table's marks: row 5 is hidden in
  // it, row 4 stands for it; the getter answers the table's state on both rows.
  looper->SetCurrentRow(4, 0);
  header->SetPropertyByNumber(72, on, 0);
  EXPECT_EQ(looper->GetGroupState(4, 0), 1);
  EXPECT_EQ(looper->GetGroupState(5, 0), 1);
  EXPECT_EQ(looper->GetGroupState(3, 0), 0);
  EXPECT_EQ(looper->RowFlags(4) & kRowGroupMarks, kRowGroupCollapsed | kRowGroupFirst);
  EXPECT_EQ(looper->RowFlags(5) & kRowGroupMarks, kRowGroupCollapsed | kRowGroupLast);
  EXPECT_TRUE(looper->IsRowHiddenByGroups(5));
  EXPECT_FALSE(looper->IsRowHiddenByGroups(4));
  EXPECT_EQ(get72(), 1);
  looper->SetCurrentRow(5, 0);
  EXPECT_EQ(get72(), 1);
  // Expanding from the group's first row clears the marks.
  looper->SetCurrentRow(4, 0);
  CValue off;
  (void)off.SetBoolean(0);
  header->SetPropertyByNumber(72, off, 0);
  EXPECT_EQ(looper->GetGroupState(5, 0), 0);
  EXPECT_EQ(looper->RowFlags(5) & kRowGroupMarks, 0u);

  // A footer refuses the property both ways.
  EXPECT_EQ(ErrorOf([&] { footer->SetPropertyByNumber(72, on, 0); }), 310170);
  EXPECT_EQ(ErrorOf([&] {
              CValue v;
              footer->GetPropertyByNumber(72, v);
            }),
            310170);
}

// A plain table's bands answer property 72 through the same group states.
TEST_F(LooperTest, Property72OnATablesBand) {
  Holder<CTableControl> table(new CTableControl(nullptr), [](CElement* e) { e->Release(); });
  ASSERT_EQ(table->AddColumn(u"G", kTypeStatic, -1, false), 0);
  table->GetTableColumn(0)->BindToItem(u"G");
  for (const char16_t* row : {u"A", u"B", u"B"}) ASSERT_GE(table->AddRowFromText(row, 0), 0);
  ASSERT_EQ(table->AddBreakAt(-1), 0);
  table->SetBreakText(0, u"G");
  table->ResolveBreakColumns();
  auto* header = dynamic_cast<CBreakControl*>(table->GetBand(0, true));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetTable(), table.get());
  table->SetCurrentRow(1, 0);
  CValue on;
  (void)on.SetBoolean(1);
  header->SetPropertyByNumber(72, on, 0);
  EXPECT_EQ(table->GetGroupState(2, 0), 1);
  EXPECT_EQ(table->GetGroupState(0, 0), 0);
}

// A plain table's bands: the controls a band holds get their value columns through the
// band when the break columns are resolved; those columns are the table's own
// attribute columns and answer the band's host, through which a range pair reaches its
// sibling column in the same row.
TEST_F(LooperTest, ATablesBandHostsItsControlsColumns) {
  Holder<CTableControl> table(new CTableControl(nullptr), [](CElement* e) { e->Release(); });
  table->SetName(u"TABLE");
  ASSERT_EQ(table->AddColumn(u"G", kTypeStatic, -1, false), 0);
  table->GetTableColumn(0)->BindToItem(u"G");
  for (const char16_t* row : {u"A", u"B"}) ASSERT_GE(table->AddRowFromText(row, 0), 0);
  ASSERT_EQ(table->AddBreakAt(-1), 0);
  table->SetBreakText(0, u"G");
  auto* header = dynamic_cast<CBreakControl*>(table->GetBand(0, true));
  auto* footer = dynamic_cast<CBreakControl*>(table->GetBand(0, false));
  ASSERT_TRUE(header && footer);
  auto* check = AddTestChild(header, u"COCHE", kTypeCheckBox);
  auto* slider = AddTestChild(footer, u"CURSEUR", kTypeRangeSlider);
  auto* cell = AddTestChild(table.get(), u"SAISIE", kTypeEdit);
  table->ResolveBreakColumns();

  const struct {
    CElement* control;
    ITableColumnHost* host;
    int32_t breakIndex;
    bool inHeader;
  } cases[] = {
      {check, &header->ColumnHost(), 0, true},
      {slider, &footer->ColumnHost(), 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.control->GetName()));
    int32_t index = -1;
    CTableColumn* column = table->FindAttributeColumn(c.control, 1, index);
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(column->IsAutomatic());
    CAttributeColumn* attribute = column->AsTableAttributeColumn();
    ASSERT_EQ(attribute, column->AsAttributeColumn());
    EXPECT_EQ(column->AsCellAttributeColumn(), nullptr);
    EXPECT_EQ(column->AsLooperAttributeColumn(), nullptr);
    EXPECT_EQ(attribute->GetTarget(), c.control);
    EXPECT_EQ(attribute->GetTargetName(), c.control->GetName());
    EXPECT_EQ(attribute->GetBreakIndex(), c.breakIndex);
    EXPECT_EQ(attribute->IsTargetInHeader(), c.inHeader);
    ASSERT_EQ(column->GetColumnHost(), c.host);
    EXPECT_EQ(column->GetColumnHost()->GetTable(), table.get());
  }
  EXPECT_EQ(header->ColumnHost().GetTable2(), header);
  // A control of the rows (outside the bands) reaches the table itself.
  int32_t index = -1;
  CTableColumn* rowColumn = table->CreateAttributeColumnFor(cell, 1, index);
  ASSERT_NE(rowColumn, nullptr);
  EXPECT_EQ(rowColumn->AsAttributeColumn()->GetBreakIndex(), -1);
  EXPECT_EQ(rowColumn->GetColumnHost(), static_cast<ITableColumnHost*>(table.get()));

  // "3,7" written in the slider's low column keeps 3 and gives 7 to its high column of
  // the same row, found through the footer.
  ITableColumnHost& band = footer->ColumnHost();
  int32_t low = -1;
  int32_t high = -1;
  auto* lowColumn = band.CreateAttributeColumnFor(slider, 89, low);
  ASSERT_NE(band.CreateAttributeColumnFor(slider, 90, high), nullptr);
  ASSERT_NE(lowColumn, nullptr);
  EXPECT_EQ(lowColumn->GetColumnHost(), &band);
  CValue pair;
  RequireRefOk(pair.SetText(u"3,7"));
  CValue kept;
  uint16_t wanted = 0;
  ASSERT_EQ(lowColumn->AsAttributeColumn()->ConvertAttributeInput(kept, pair, 1, wanted), 1);
  EXPECT_EQ(TableAsText(kept), "3");
  const CValue* other = table->GetCellValuePtr(high, 1);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(TableAsText(*other), "7");

  // Without option bit 5 the bands register nothing.
  Holder<CTableControl> quiet(new CTableControl(nullptr), [](CElement* e) { e->Release(); });
  quiet->SetTableOptions(quiet->GetTableOptions() & ~kTableLinkRowControls);
  ASSERT_EQ(quiet->AddBreakAt(-1), 0);
  quiet->SetBreakText(0, u"G");
  AddTestChild(quiet->GetBand(0, true)->AsContainer(), u"COCHE", kTypeCheckBox);
  quiet->ResolveBreakColumns();
  EXPECT_EQ(quiet->GetColumnCount(), 1);  // only the break's own column
}

// A looper's attribute column is also one of the table's own while its target lies in
// a band, and only then.
TEST_F(LooperTest, TheLooperColumnsTableAttributeCast) {
  auto looper = MakeLooper();
  looper->AddBreak(u"X");
  auto* footer = static_cast<CBreakControl*>(looper->GetBand(0, false));
  auto* total = AddTestChild(footer, u"TOTAL", kTypeEdit);
  auto* edit = AddTestChild(looper.get(), u"SAISIE", kTypeEdit);
  looper->PrepareOutput(0);
  int32_t index = -1;
  CTableColumn* banded = looper->FindAttributeColumn(total, 1, index);
  CTableColumn* plain = looper->FindAttributeColumn(edit, 1, index);
  ASSERT_TRUE(banded && plain);
  EXPECT_EQ(banded->AsLooperAttributeColumn(), banded->AsAttributeColumn());
  EXPECT_EQ(banded->AsTableAttributeColumn(), banded->AsAttributeColumn());
  EXPECT_EQ(banded->AsCellAttributeColumn(), nullptr);
  EXPECT_EQ(banded->GetColumnHost(), &footer->ColumnHost());
  EXPECT_EQ(plain->AsLooperAttributeColumn(), plain->AsAttributeColumn());
  EXPECT_EQ(plain->AsTableAttributeColumn(), nullptr);
  EXPECT_EQ(plain->GetColumnHost(), static_cast<ITableColumnHost*>(looper.get()));
  // Moved to the rows through the facade, the column is no table column any more.
  auto* facade = dynamic_cast<CLooperFacade*>(looper->GetFacade());
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(facade->SetColumnTarget(looper->IndexOfColumn(banded), u"SAISIE", 3), 1);
  EXPECT_EQ(banded->AsTableAttributeColumn(), nullptr);
  EXPECT_EQ(banded->GetColumnHost(), static_cast<ITableColumnHost*>(looper.get()));
  facade->Release();
}

TEST_F(LooperTest, PropertiesOfTheLooper) {
  auto looper = MakeLooper();
  EXPECT_EQ(looper->GetProperty109Stored(), 150);
  EXPECT_EQ(looper->GetTableOptions() & kTableInputRow, 0);
  looper->SetPropertyByNumber(109, TableText("15"), 0);
  EXPECT_EQ(looper->GetProperty109Stored(), 150);
  looper->SetPropertyByNumber(109, TableText("7"), 0);
  EXPECT_EQ(looper->GetProperty109Stored(), 70);
  CValue value;
  looper->GetPropertyByNumber(109, value);
  EXPECT_EQ(TableAsText(value), "7");
  looper->SetPropertyByNumber(100, TableText("3"), 0);
  EXPECT_EQ(looper->GetRowsPerLine(), 3);
  EXPECT_TRUE(looper->HasSeveralRowsPerLine());
  // Property 20 is not a looper's.
  EXPECT_THROW(looper->GetPropertyByNumber(20, value), CXPropNomImplemente);
}

TEST_F(LooperTest, HidingALooperRow) {
  struct Case {
    int32_t perLine;
    bool breaks;
    int32_t error;
  } cases[] = {{1, false, 0}, {2, false, 310146}, {1, true, 310146}};
  for (const Case& c : cases) {
    auto looper = GroupedLooper("AAB", c.perLine, c.breaks);
    CElementRef row(looper->MakeRowElement(1));
    CValue hidden;
    (void)hidden.SetBoolean(0);
    EXPECT_EQ(ErrorOf([&] { row->SetPropertyByNumber(18, hidden, 0); }), c.error) << c.perLine << c.breaks;
    EXPECT_EQ(looper->IsRowHidden(1), c.error == 0);
  }
}

TEST_F(LooperTest, InputInTheRows) {
  struct Case {
    const char* what;
    int32_t childType;
    bool visible;
    int32_t childState;
    int32_t selection;
    bool allows;
  } cases[] = {{"an edit", kTypeEdit, true, 0, 3, true},        {"a switch", kTypeSwitch, true, 0, 5, true},
               {"a static", kTypeStatic, true, 0, 3, false},    {"a hidden edit", kTypeEdit, false, 0, 3, false},
               {"a greyed edit", kTypeEdit, true, 1, 3, false}, {"no input selection", kTypeEdit, true, 0, 1, false}};
  for (const Case& c : cases) {
    auto looper = MakeLooper();
    auto* child = AddTestChild(looper.get(), u"C", c.childType);
    child->SetVisible(c.visible, true);
    child->ApplyState(c.childState);
    looper->SetSelectionMode(c.selection);
    EXPECT_EQ(looper->AllowsEditKind(), c.allows) << c.what;
    EXPECT_EQ(looper->NoColumnAcceptsInput(0, 0), !c.allows) << c.what;
    // The input row also needs the table's option bit 2, which a looper starts without.
    EXPECT_FALSE(looper->ShowsInputRow()) << c.what;
    looper->SetTableOptions(looper->GetTableOptions() | kTableInputRow);
    EXPECT_EQ(looper->ShowsInputRow(), c.allows) << c.what;
  }
  // A row's facade is a looper row's.
  auto looper = MakeLooper();
  CElementFacade* row = looper->GetRowElementFacade(0);
  ASSERT_NE(row, nullptr);
  EXPECT_NE(dynamic_cast<CLooperRowElement*>(&row->GetElement()), nullptr);
  row->Release();
}

TEST_F(LooperTest, TheRowFindsColumnsAndControls) {
  CTestPage page(u"PAGE");
  auto looper = GroupedLooper("AB", 1, false);
  AddTestChild(looper.get(), u"SAISIE", kTypeEdit);
  looper->SetCurrentRow(0, 0);
  CElementRef current(looper->MakeRowElement(0));
  CElementRef other(looper->MakeRowElement(1));
  // The column on the current row, a cell reference on another row.
  EXPECT_EQ(current->FindElement(u"NOM", nullptr, 15), looper->GetTableColumn(1));
  CElement* cell = other->FindElement(u"NOM", nullptr, 15);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetTypeCode(), kTypeRowCellRef);
  CElement* control = other->FindElement(u"SAISIE", nullptr, 15);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetTypeCode(), kTypeRowCellRef);
  // Upward search is not the row's.
  EXPECT_EQ(other->FindElement(u"BOUCLE", nullptr, 1), nullptr);
}

TEST_F(LooperTest, RowControlsGetTheirAttributeColumns) {
  auto looper = MakeLooper();
  auto* edit = AddTestChild(looper.get(), u"SAISIE", kTypeEdit);
  edit->SetAlias("SAISIE");
  auto* text = AddTestChild(looper.get(), u"TEXTE", kTypeStatic);
  auto* inner = AddTestChild(edit, u"DEDANS", kTypeCheckBox);
  (void)text;
  (void)inner;
  looper->PrepareOutput(0);
  // The edit gets its column; the static is not an input; the check box lies in a
  // control that already has one.
  ASSERT_EQ(looper->GetColumnCount(), 1);
  CTableColumn* column = looper->GetTableColumn(0);
  EXPECT_EQ(column->GetAttributeControl(), edit);
  EXPECT_EQ(column->GetAttributeKind(), 1);
  EXPECT_EQ(std::u16string(column->GetName()), u"ATT_SAISIE_1");
  EXPECT_TRUE(column->IsAutomatic());
  // It is an attribute column of the looper, made on demand, holding its target.
  auto* attribute = dynamic_cast<CLooperAttributeColumn*>(column);
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(attribute->GetTarget(), edit);
  EXPECT_EQ(attribute->GetProperty(), 1);
  EXPECT_TRUE(attribute->IsAutomaticColumn());
  EXPECT_EQ(attribute->GetBreakIndex(), -1);
  // Once is enough: a second pass finds it.
  looper->PrepareOutput(0);
  EXPECT_EQ(looper->GetColumnCount(), 1);
  // Without option bit 5 nothing is registered.
  auto quiet = MakeLooper();
  AddTestChild(quiet.get(), u"SAISIE", kTypeEdit);
  quiet->SetTableOptions(quiet->GetTableOptions() & ~kTableLinkRowControls);
  quiet->PrepareOutput(0);
  EXPECT_EQ(quiet->GetColumnCount(), 0);
  // A band's controls register through the band's host with the looper; the break
  // naming no column gets its automatic column "ATT_X".
  auto banded = MakeLooper();
  banded->AddBreak(u"X");
  auto* header = static_cast<CBreakControl*>(banded->GetBand(0, true));
  auto* total = AddTestChild(header, u"TOTAL", kTypeEdit);
  banded->PrepareOutput(0);
  ASSERT_EQ(banded->GetColumnCount(), 2);
  EXPECT_EQ(std::u16string(banded->GetTableColumn(0)->GetName()), u"ATT_X");
  EXPECT_EQ(banded->GetBreakColumn(0), 0);
  EXPECT_EQ(banded->GetTableColumn(1)->GetAttributeControl(), total);
}

// ---- Saved blocks -------------------------------------------------------------------

Bytes SavedBytes(CElement& element) {
  CSerialStream stream(0, 4096);
  element.SaveState(stream, CSerialOptions{});
  return Data(stream);
}

// A looper level of the current layout with the fields of its version.
Bytes LooperBlock(int32_t version, int32_t rowsPerLine, int32_t options) {
  Bytes body = Le32(uint32_t(rowsPerLine)) << Le32(uint32_t(options));
  if (version >= 910) body = body << Le32(9) << Bytes{0};
  if (version >= 911) body = body << Le32(220);
  return Le32(uint32_t(version)) << Le32(uint32_t(body.size() + 4)) << body;
}

TEST_F(LooperTest, LooperBlocksByVersion) {
  struct Case {
    int32_t version;
    int32_t error;
    int32_t property109;
    int32_t extra;
    bool rowControls;
  } cases[] = {{911, 0, 220, 9, true},      {910, 0, 150, 9, true},  {909, 0, 150, 0, true},
               {908, 0, 150, 0, false},     {900, 0, 150, 0, false}, {899, 310014, 150, 0, true},
               {1000, 310084, 150, 0, true}};
  for (const Case& c : cases) {
    auto looper = MakeLooper();
    CSerialStream stream;
    Load(stream, LooperBlock(c.version, 4, 1));
    EXPECT_EQ(ErrorOf([&] { looper->LoadLooperLevel(stream, CSerialOptions{}); }), c.error) << c.version;
    EXPECT_EQ(looper->GetProperty109Stored(), c.property109) << c.version;
    EXPECT_EQ(looper->GetExtraInteger(), c.extra) << c.version;
    EXPECT_EQ((looper->GetTableOptions() & kTableLinkRowControls) != 0, c.rowControls) << c.version;
    EXPECT_EQ(looper->GetRowsPerLine(), c.error ? 1 : 4) << c.version;
  }
  // Short blocks are overruns and leave the looper as it was.
  Bytes whole = LooperBlock(911, 4, 1);
  for (size_t cut : {size_t(12), size_t(16), size_t(21)}) {
    Bytes shortened(whole.begin(), whole.begin() + long(cut));
    auto looper = MakeLooper();
    CSerialStream stream;
    Load(stream, shortened);
    EXPECT_EQ(ErrorOf([&] { looper->LoadLooperLevel(stream, CSerialOptions{}); }), 310011) << cut;
    EXPECT_EQ(looper->GetRowsPerLine(), 1);
  }
}

TEST_F(LooperTest, BothLoopersRoundTrip) {
  auto looper = GroupedLooper("AB", 3, false);
  looper->SetExtraInteger(12);
  looper->SetExtraText(u"suppl\u00e9ment");
  looper->SetOptionBit0(true);
  looper->SetPropertyByNumber(109, TableText("4"), 0);
  const Bytes saved = SavedBytes(*looper);
  // The looper's block ends the state.
  const Bytes tail = LooperBlock(911, 3, 1);
  ASSERT_GT(saved.size(), tail.size());
  EXPECT_EQ(Bytes(saved.end() - 4, saved.end()), Le32(40));
  auto loaded = MakeLooper();
  CSerialStream stream;
  Load(stream, saved);
  ASSERT_EQ(stream.ReadDwordValue(), kTypeLooper);
  ASSERT_EQ(ErrorOf([&] { loaded->LoadState(stream, CSerialOptions{}); }), 0);
  EXPECT_EQ(loaded->GetRowsPerLine(), 3);
  EXPECT_EQ(loaded->GetExtraInteger(), 12);
  EXPECT_EQ(std::u16string(loaded->GetExtraText().GetText()), u"suppl\u00e9ment");
  EXPECT_EQ(loaded->GetOptionWord(), 1u);
  EXPECT_EQ(loaded->GetColumnCount(), 2);
  EXPECT_NE(dynamic_cast<CLooperAttributeColumn*>(loaded->GetTableColumn(0)), nullptr);
  EXPECT_EQ(SavedBytes(*loaded), saved);

  // The LLOOP adds its storage block: the inner block in mode 0 only.
  struct Mode {
    int32_t mode;
    Bytes block;
  } modes[] = {{0, Le32(15001) << Le32(16) << Le32(0) << Le32(15001) << Le32(4)},
               {1, Le32(15001) << Le32(8) << Le32(1)}};
  for (const Mode& m : modes) {
    auto loop = MakeLooper<CLLoopControl>();
    EXPECT_EQ(loop->GetStorageMode(), 0);
    EXPECT_TRUE(loop->HasPlaceholder());
    loop->SetStorageMode(m.mode, false);
    EXPECT_EQ(loop->HasPlaceholder(), m.mode == 0);
    const Bytes bytes = SavedBytes(*loop);
    EXPECT_EQ(Bytes(bytes.end() - long(m.block.size()), bytes.end()), m.block) << m.mode;
    auto back = MakeLooper<CLLoopControl>();
    Load(stream, bytes);
    ASSERT_EQ(stream.ReadDwordValue(), kTypeLLooper);
    ASSERT_EQ(ErrorOf([&] { back->LoadState(stream, CSerialOptions{}); }), 0) << m.mode;
    EXPECT_EQ(back->GetStorageMode(), m.mode);
    EXPECT_EQ(back->HasPlaceholder(), m.mode == 0);
    EXPECT_EQ(SavedBytes(*back), bytes);
    // A storage block of a later version than the reader's newest is refused.
    Bytes newer = bytes;
    const size_t at = newer.size() - m.block.size();
    const Bytes version = Le32(15100);
    std::copy(version.begin(), version.end(), newer.begin() + long(at));
    Load(stream, newer);
    ASSERT_EQ(stream.ReadDwordValue(), kTypeLLooper);
    EXPECT_EQ(ErrorOf([&] { back->LoadState(stream, CSerialOptions{}); }), 310084);
  }
}

// The older layout of the looper level: the children list, then an optional marked
// version and the fields of that version.
Bytes LegacyBand() { return Le32(1001) << Le32(0) << Le32(24) << Le32(4); }

// A break pair of the older layout: its two visibility words, the bands and the
// zero-terminated name of its column.
Bytes LegacyPair() {
  const Bytes name = {'G', 'R', 'O', 'U', 'P', 'E', 0};
  return Le32(20900) << Le32(1) << Le32(1) << LegacyBand() << LegacyBand() << name << Le32(7);
}

// An empty children list, the marker, the version, the rows per line and the block
// that follows (its length counts itself).
Bytes Marked(int32_t version, int32_t rowsPerLine, const Bytes& rest) {
  return Le32(0) << Le32(kLooperLegacyTag) << Le32(uint32_t(version)) << Le32(uint32_t(rowsPerLine))
                 << Le32(uint32_t(rest.size() + 4)) << rest;
}

TEST_F(LooperTest, OlderLooperLayouts) {
  const Bytes noChildren = Le32(0);
  const Bytes tag = Le32(kLooperLegacyTag);
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t rowsPerLine;
    uint32_t options;
    int32_t breaks;
    bool rowControls;
  } cases[] = {
      {"children only", noChildren, 1, 0, 0, true},
      {"no marker: 900", noChildren << Le32(5), 1, 0, 0, false},
      {"901", Marked(901, 2, {}), 2, 0, 0, false},
      {"903", Marked(903, 2, LegacyPair()), 2, 0, 0, false},
      {"904", Marked(904, 2, LegacyPair() << Le32(1) << LegacyPair()), 2, 0, 1, false},
      {"906 keeps bit 0", Marked(906, 3, LegacyPair() << Le32(0) << Le32(0x7)), 3, 1, 0, false},
      {"907", Marked(907, 3, LegacyPair() << Le32(0) << Le32(0x6)), 3, 6, 0, false},
      {"909", Marked(909, 2, Le32(0x6)), 2, 6, 0, true},
  };
  const CSerialOptions legacy = CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy);
  for (const Case& c : cases) {
    auto looper = MakeLooper();
    CSerialStream stream;
    Load(stream, c.bytes);
    ASSERT_EQ(ErrorOf([&] { looper->LoadLooperLevel(stream, legacy); }), 0) << c.what;
    EXPECT_EQ(looper->GetRowsPerLine(), c.rowsPerLine) << c.what;
    EXPECT_EQ(looper->GetOptionWord(), c.options) << c.what;
    EXPECT_EQ(looper->GetBreakCount(), c.breaks) << c.what;
    EXPECT_EQ((looper->GetTableOptions() & kTableLinkRowControls) != 0, c.rowControls) << c.what;
    if (c.breaks) {
      EXPECT_EQ(std::u16string(looper->GetBreakText(0)), u"GROUPE");
    }
  }
  // A version outside the range after the marker, and a break count beyond the bytes.
  struct Refusal {
    Bytes bytes;
    int32_t error;
  } refusals[] = {{noChildren << tag << Le32(1000), 310084},
                  {noChildren << tag << Le32(899), 310014},
                  {Marked(904, 2, LegacyPair() << Le32(1000)), 310011},
                  {Marked(905, 2, LegacyPair() << Le32(0)), 310011}};
  for (const Refusal& r : refusals) {
    auto looper = MakeLooper();
    CSerialStream stream;
    Load(stream, r.bytes);
    EXPECT_EQ(ErrorOf([&] { looper->LoadLooperLevel(stream, legacy); }), r.error);
    EXPECT_EQ(looper->GetBreakCount(), 0);
  }
}

TEST_F(LooperTest, BandBlocks) {
  CElementRef made(new CBreakControl(nullptr, true));
  auto* band = static_cast<CBreakControl*>(made.Get());
  band->SetInteger(31);
  const Bytes saved = SavedBytes(*band);
  EXPECT_EQ(Bytes(saved.end() - 12, saved.end()), Le32(1003) << Le32(8) << Le32(31));
  struct Case {
    uint32_t version;
    int32_t error;
  } cases[] = {{1001, 0}, {1003, 0}, {1100, 0}, {1000, 310014}, {1101, 310084}};
  for (const Case& c : cases) {
    Bytes bytes = saved;
    const Bytes version = Le32(c.version);
    std::copy(version.begin(), version.end(), bytes.end() - 12);
    CElementRef other(new CBreakControl(nullptr, false));
    CSerialStream stream;
    Load(stream, bytes);
    EXPECT_EQ(ErrorOf([&] { other->LoadState(stream, CSerialOptions{}); }), c.error) << c.version;
    EXPECT_EQ(static_cast<CBreakControl*>(other.Get())->GetInteger(), c.error ? 24 : 31) << c.version;
  }
  // The older layout: from 1003 the visibility and the alias follow.
  CElementRef legacyBand(new CBreakControl(nullptr, true));
  auto* older = static_cast<CBreakControl*>(legacyBand.Get());
  CSerialStream stream;
  Load(stream, Le32(1001) << Le32(0) << Le32(17) << Le32(4));
  const CSerialOptions legacy = CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy);
  ASSERT_EQ(ErrorOf([&] { older->LoadState(stream, legacy); }), 0);
  EXPECT_EQ(older->GetInteger(), 17);
  // From 1003 the visibility and the alias follow the common data.
  Load(stream, Le32(1003) << Le32(0) << Le32(17) << Le32(4));
  EXPECT_EQ(ErrorOf([&] { older->LoadState(stream, legacy); }), 310011);
  Load(stream, Le32(1000) << Le32(0) << Le32(17) << Le32(4));
  EXPECT_EQ(ErrorOf([&] { older->LoadState(stream, legacy); }), 310014);
}

TEST_F(LooperTest, TheRegistryMakesTheKinds) {
  struct Case {
    int32_t type;
  } cases[] = {{kTypeLooper}, {kTypeLLooper}, {kTypeBreak}};
  for (const Case& c : cases) {
    CElement* made = nullptr;
    ASSERT_EQ(CreateControl(c.type, nullptr, false, made), 1) << c.type;
    CElementRef holder(made);
    EXPECT_EQ(made->GetTypeCode(), c.type);
  }
  // A break pair's bands are the registry's.
  auto looper = MakeLooper();
  looper->AddBreak(u"X");
  EXPECT_NE(dynamic_cast<CBreakControl*>(looper->GetBand(0, true)), nullptr);
  EXPECT_EQ(looper->GetBand(0, true)->GetOwner(), looper.get());
}

TEST_F(LooperTest, TheFacades) {
  auto looper = MakeLooper();
  CElementFacade* base = looper->GetFacade();
  auto* facade = dynamic_cast<CLooperFacade*>(base);
  ASSERT_NE(facade, nullptr);
  // The table's operations come first.
  EXPECT_NE(dynamic_cast<CTableFacade*>(base), nullptr);
  auto* edit = AddTestChild(looper.get(), u"SAISIE", kTypeEdit);
  EXPECT_EQ(facade->AddAttributeColumn(u"A"), 0);
  EXPECT_EQ(facade->AddAttributeColumnAt(u"B", 0), 1);
  EXPECT_EQ(std::u16string(facade->GetColumnName(1)), u"B");
  EXPECT_EQ(facade->RenameColumn(1, u"C"), 1);
  EXPECT_EQ(std::u16string(facade->GetColumnName(1)), u"C");
  EXPECT_EQ(facade->GetColumnName(5), nullptr);
  EXPECT_EQ(facade->SetColumnTarget(0, u"SAISIE", 1), 1);
  EXPECT_EQ(facade->SetColumnTarget(0, u"ABSENT", 1), 0);
  EXPECT_EQ(looper->GetTableColumn(0)->GetAttributeControl(), edit);
  EXPECT_EQ(looper->GetColumnTargetHost(0), static_cast<ITableColumnHost*>(looper.get()));
  // A target in a break's footer: the column finds its controls through the footer.
  looper->AddBreak(u"C");
  auto* footer = static_cast<CBreakControl*>(looper->GetBand(0, false));
  AddTestChild(footer, u"TOTAL", kTypeEdit);
  EXPECT_EQ(facade->SetColumnTarget(1, u"TOTAL", 1), 1);
  auto* attribute = dynamic_cast<CLooperAttributeColumn*>(looper->GetTableColumn(1));
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(attribute->GetBreakIndex(), 0);
  EXPECT_FALSE(attribute->IsTargetInHeader());
  EXPECT_EQ(looper->GetColumnTargetHost(1), &footer->ColumnHost());
  // Set back to a row control, the band is forgotten.
  EXPECT_EQ(facade->SetColumnTarget(1, u"SAISIE", 1), 1);
  EXPECT_EQ(attribute->GetBreakIndex(), -1);
  EXPECT_EQ(facade->CountValueColumns(), 2);
  CElementFacade* column = facade->GetValueColumnFacade(0);
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(&column->GetElement(), looper->GetTableColumn(0));
  column->Release();
  EXPECT_EQ(facade->GetValueColumnFacade(2), nullptr);
  facade->SetExtraText(u"t");
  EXPECT_EQ(std::u16string(facade->GetExtraText()), u"t");
  facade->SetOptionBit0(1);
  EXPECT_EQ(facade->GetOptionBit0(), 1);
  // The row heights live in the style record: none made, none kept.
  facade->SetRowHeights(30, 40);
  int32_t first = -1;
  int32_t second = -1;
  facade->GetRowHeights(&first, &second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  looper->CreateStyleSet();
  facade->SetRowHeights(30, 40);
  facade->GetRowHeights(&first, &second);
  EXPECT_EQ(first, 30);
  EXPECT_EQ(second, 40);
  base->Release();

  auto loop = MakeLooper<CLLoopControl>();
  auto* loopFacade = dynamic_cast<CLLoopFacade*>(loop->GetFacade());
  ASSERT_NE(loopFacade, nullptr);
  loopFacade->SetStorageMode(2, 0);
  EXPECT_EQ(loopFacade->GetStorageMode(), 2);
  EXPECT_FALSE(loop->HasPlaceholder());
  loopFacade->Release();

  CElementRef band(new CBreakControl(nullptr, false));
  auto* bandFacade = dynamic_cast<CBreakFacade*>(band->GetFacade());
  ASSERT_NE(bandFacade, nullptr);
  bandFacade->SetInteger(5);
  EXPECT_EQ(bandFacade->GetInteger(), 5);
  EXPECT_EQ(bandFacade->IsHeader(), 0);
  bandFacade->Release();
}

// ---- Breaks and row heights in the saved state --------------------------------------

// The looper "AAB" with a break on GROUPE and the row heights 30 and 40.
Holder<CLooperControl> BandedLooper() {
  auto looper = GroupedLooper("AAB", 2, true);
  looper->CreateStyleSet();
  looper->SetRowHeights(30, 40);
  static_cast<CBreakControl*>(looper->GetBand(0, true))->SetInteger(33);
  static_cast<CBreakControl*>(looper->GetBand(0, false))->SetInteger(11);
  return looper;
}

TEST_F(LooperTest, BreaksAndRowHeightsRoundTrip) {
  auto looper = BandedLooper();
  const Bytes saved = SavedBytes(*looper);
  auto loaded = MakeLooper();
  loaded->CreateStyleSet();
  CSerialStream stream;
  Load(stream, saved);
  ASSERT_EQ(stream.ReadDwordValue(), kTypeLooper);
  ASSERT_EQ(ErrorOf([&] { loaded->LoadState(stream, CSerialOptions{}); }), 0);
  ASSERT_EQ(loaded->GetBreakCount(), 1);
  EXPECT_EQ(std::u16string(loaded->GetBreakText(0)), u"GROUPE");
  EXPECT_EQ(loaded->GetBandHeightOf(0, true), 33);
  EXPECT_EQ(loaded->GetBandHeightOf(0, false), 11);
  // The loaded bands are the looper's, found by name and answering property 72.
  EXPECT_EQ(loaded->GetBand(0, true)->GetOwner(), loaded.get());
  EXPECT_EQ(static_cast<CBreakControl*>(loaded->GetBand(0, true))->GetBreakIndex(), 0);
  EXPECT_EQ(loaded->GetRowHeight(0), 30);
  EXPECT_EQ(loaded->GetRowHeight(1), 40);
  // Loading again replaces the breaks rather than adding to them, and saves the same
  // bytes (the first load settles the style record's unset list background).
  const Bytes again = SavedBytes(*loaded);
  Load(stream, again);
  ASSERT_EQ(stream.ReadDwordValue(), kTypeLooper);
  ASSERT_EQ(ErrorOf([&] { loaded->LoadState(stream, CSerialOptions{}); }), 0);
  EXPECT_EQ(loaded->GetBreakCount(), 1);
  EXPECT_EQ(SavedBytes(*loaded), again);
}

// The table's block ends with the quiet-add word and the break list; the looper's
// block follows. A break count beyond the bytes, or a damaged pair, refuses the block
// and keeps the breaks the looper had.
TEST_F(LooperTest, TheTableBlocksBreakList) {
  auto empty = GroupedLooper("AB", 1, false);
  empty->CreateStyleSet();
  const Bytes plain = SavedBytes(*empty);
  auto looper = BandedLooper();
  const Bytes saved = SavedBytes(*looper);
  // The looper's block after the table's: its version 911 and its length, which counts
  // itself.
  const auto tailOf = [](const Bytes& bytes) {
    const Bytes version = Le32(911);
    const auto at = std::find_end(bytes.begin(), bytes.end(), version.begin(), version.end());
    return static_cast<size_t>(bytes.end() - at);
  };
  const size_t tail = tailOf(plain);
  ASSERT_EQ(tailOf(saved), tail);

  // Without breaks the count 0 ends the table's block.
  EXPECT_EQ(Bytes(plain.end() - long(tail) - 4, plain.end() - long(tail)), Le32(0));
  struct Damage {
    const char* what;
    uint32_t count;
  } damages[] = {{"a count beyond the bytes", 1000}, {"a negative count", 0x80000000u}};
  for (const Damage& d : damages) {
    Bytes bytes = plain;
    const Bytes count = Le32(d.count);
    std::copy(count.begin(), count.end(), bytes.end() - long(tail) - 4);
    auto target = BandedLooper();
    CSerialStream stream;
    Load(stream, bytes);
    ASSERT_EQ(stream.ReadDwordValue(), kTypeLooper);
    EXPECT_EQ(ErrorOf([&] { target->LoadState(stream, CSerialOptions{}); }), 310011) << d.what;
    EXPECT_EQ(target->GetBreakCount(), 1) << d.what;
  }
  // Every shortened form of the banded state's break pair is refused without a crash,
  // and the looper keeps its break.
  for (size_t cut = saved.size() - tail - 1; cut > saved.size() - tail - 120; --cut) {
    Bytes bytes(saved.begin(), saved.begin() + long(cut));
    auto target = BandedLooper();
    CSerialStream stream;
    Load(stream, bytes);
    ASSERT_EQ(stream.ReadDwordValue(), kTypeLooper);
    EXPECT_NE(ErrorOf([&] { target->LoadState(stream, CSerialOptions{}); }), 0) << cut;
    EXPECT_EQ(target->GetBreakCount(), 1) << cut;
  }
}

// The lines step over groups through the table's visible-row stepping.
TEST_F(LooperTest, VisibleRowsStepByLine) {
  auto looper = GroupedLooper("AAAABBC", 3, true);
  EXPECT_EQ(looper->NextVisibleRow(1, 1), 3);
  EXPECT_EQ(looper->NextVisibleRow(4, 1), 6);
  EXPECT_EQ(looper->PreviousVisibleRow(6, 1), 4);
  EXPECT_EQ(looper->NextVisibleRow(4, 0), 5);
  // A plain table steps by one row whatever the flags.
  Holder<CTableControl> table(new CTableControl(nullptr), [](CElement* e) { e->Release(); });
  EXPECT_EQ(table->NextRowNumber(4, 1), 5);
  EXPECT_EQ(table->PreviousRowNumber(4, 1), 3);
  // The looper's display columns are the rows of a line; its comparer is the default one.
  EXPECT_EQ(looper->GetDisplayColumnCount(), 3);
}

}  // namespace looper_test
}  // namespace qz::test
