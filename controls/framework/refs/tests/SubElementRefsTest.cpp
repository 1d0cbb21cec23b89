/*
 * Drives row, cell and break-row references through in-memory doubles and checks what reaches
 * them. The looper double is both the owner of the row storage and the storage itself, and the
 * table double keeps its cells, colours and selection in maps, so a test writes through a
 * reference and then inspects the maps. The fixture builds a page holding one looper with two
 * controls before each test; tests that need a table add it themselves. References are held in
 * CElementRef, which takes over the single reference each is handed out with.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "controls/framework/control/tests/ControlTestSupport.h"
#include "controls/framework/refs/SubElementRefs.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"

namespace qz::test {
namespace sub_element_refs_test {

// A null text becomes an empty string, so expectations of u"" hold for a value without text as
// well as for one with empty text.
std::u16string TextOf(CValue& value) {
  const char16_t* text = value.GetTextPtr();
  return text ? text : u"";
}

// A looper: its controls and a row attribute storage (attribute index per
// (control, property), values per (index, row)).
class CTestLooper final : public CTestElement, public IRowStorageOwner, public IRowAttributeStorage {
 public:
  CTestLooper(CElement* owner, const char16_t* name) : CTestElement(owner, name, 30) {}
  IRowAttributeStorage* GetRowStorage() override { return this; }

  const char16_t* GetName() override { return CElement::GetName(); }
  // The counter is the only trace of this call, and lets a test check whether a reference made the
  // storage settle on its current row.
  int64_t GetCurrentRow() override {
    ++currentAsked;
    return current;
  }
  // Nothing in this double updates `loaded`, so with 3 loaded, row 0 is reported as changed on
  // each call and row 3 is not.
  bool RowChanged(int64_t row) override { return row != loaded; }
  // The value attribute is the one kept under property 1, whichever property number the reference
  // was written through.
  bool FindValueAttribute(CElement* control, int32_t& index) override {
    return FindAttribute(control, 1, index) != nullptr;
  }
  // When nothing is found, `index` keeps the caller's content; the returned control serves as the
  // found mark.
  CElement* FindAttribute(CElement* control, int32_t property, int32_t& index) override {
    auto found = attributes.find({control, property});
    if (found == attributes.end()) return nullptr;
    index = found->second;
    return control;
  }
  // The index is the map's size before the insertion, so the first attribute gets 0 and the second
  // 1. Callers must look the pair up first: creating it again would give it a new index and leave
  // its stored values under the old one.
  void CreateAttribute(CElement* control, int32_t property, int32_t& index) override {
    index = static_cast<int32_t>(attributes.size());
    attributes[{control, property}] = index;
  }
  void SetValue(int32_t index, int64_t row, const CValue& value) override { values[{index, row}] = value; }
  // Null means that this row was never written. The pointer refers into the map and stays valid
  // while other rows are added, but a later write to the same row changes what it points to.
  const CValue* GetValue(int32_t index, int64_t row) override {
    auto found = values.find({index, row});
    return found == values.end() ? nullptr : &found->second;
  }

  int64_t current = 3;
  int64_t loaded = 3;
  int currentAsked = 0;
  std::map<std::pair<CElement*, int32_t>, int32_t> attributes;
  std::map<std::pair<int32_t, int64_t>, CValue> values;
};

class SubElementRefsTest : public ElementFixture {
 protected:
  // The creating reference is released once the page holds the looper, so the raw pointers kept
  // here are borrowed and valid only while the page lives.
  void SetUp() override {
    ElementFixture::SetUp();
    looper = new CTestLooper(&page, u"X");
    page.AddChild(looper, true);
    looper->Release();
    edit = AddTestControl(looper, u"Y");
    label = AddTestControl(looper, u"LABEL", 3);
  }
  CTestPage page{u"PAGE"};
  CTestLooper* looper = nullptr;
  CTestControl* edit = nullptr;
  CTestControl* label = nullptr;
};

TEST_F(SubElementRefsTest, RowReferenceNamesAndStoresPerRow) {
  CElementRef ref(MakeRowSubElementRef(looper, u"Y", 0));
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->GetRefCount(), 1);  // the receiver's one reference
  EXPECT_EQ(ref->GetTypeCode(), 54);
  CValue name;
  ref->GetPropertyByNumber(0, name);
  EXPECT_EQ(TextOf(name), u"X[1].Y");

  // No attribute yet: the control's own value.
  RequireRefOk(edit->m_value.SetText(u"design"));
  CValue value;
  ref->GetPropertyByNumber(1, value);
  EXPECT_EQ(TextOf(value), u"design");

  // A write makes the attribute and stores the row's value; other rows read empty.
  ref->SetPropertyByNumber(1, CValue::CValueFromInt(5), 0);
  EXPECT_EQ(looper->values.size(), 1u);
  EXPECT_EQ(looper->currentAsked, 1);  // row 0 is not the loaded one: the storage reloads
  CElementRef other(MakeRowSubElementRef(looper, u"Y", 1));
  CValue empty;
  // The attribute now exists with index 0, but nothing is stored under (0, 1). The read must
  // therefore give empty text and not fall back to "design", which is served only while no
  // attribute exists.
  other->GetPropertyByNumber(1, empty);
  EXPECT_EQ(TextOf(empty), u"");
  EXPECT_EQ(edit->valueSets, 0);  // the control itself is never written

  // Unsupported properties raise an exception, unlike writes to row -1, which are silently
  // ignored.
  EXPECT_THROW(ref->SetPropertyByNumber(2, value, 0), CXPropNomImplemente);
  EXPECT_THROW(ref->SetPropertyByNumber(124, value, 0), CXPropNomImplemente);
  EXPECT_EQ(MakeRowSubElementRef(looper, u"NONE", 0), nullptr);
}

TEST_F(SubElementRefsTest, CaptionOfAStaticIsTheRowValue) {
  CElementRef ref(MakeRowSubElementRef(looper, u"LABEL", 2));
  CValue caption;
  RequireRefOk(caption.SetText(u"row caption"));
  // The caption, property 3, is written, yet the lookup below goes through property 1: for a
  // static both numbers must lead to the same attribute.
  ref->SetPropertyByNumber(3, caption, 0);
  int32_t index = -1;
  ASSERT_TRUE(looper->FindValueAttribute(label, index));
  ASSERT_NE(looper->GetValue(index, 2), nullptr);
  CValue back;
  ref->GetPropertyByNumber(3, back);
  EXPECT_EQ(TextOf(back), u"row caption");
}

TEST_F(SubElementRefsTest, CurrentRowIsSettledOnceAndNoRowIsInert) {
  CElementRef ref(MakeRowSubElementRef(looper, u"Y", kCurrentRow));
  ref->SetPropertyByNumber(1, CValue::CValueFromInt(7), 0);
  EXPECT_EQ(static_cast<CSubElementRef*>(ref.Get())->GetRow(), 3);
  // Had the reference asked again, it would have moved to row 8 and been named X[9].Y; the settled
  // row 3 gives X[4].Y.
  looper->current = 8;
  ref->SetPropertyByNumber(1, CValue::CValueFromInt(9), 0);
  EXPECT_EQ(static_cast<CSubElementRef*>(ref.Get())->GetRow(), 3);  // kept
  CValue name;
  ref->GetPropertyByNumber(0, name);
  EXPECT_EQ(TextOf(name), u"X[4].Y");

  CElementRef none(MakeRowSubElementRef(looper, u"Y", kNoRow));
  // The writes above have already stored a value, so the check compares with this count and not
  // with zero.
  const size_t stored = looper->values.size();
  none->SetPropertyByNumber(1, CValue::CValueFromInt(1), 0);
  EXPECT_EQ(looper->values.size(), stored);
  EXPECT_EQ(none->IsVisibleSelf(), 0);
  CValue value;
  none->GetPropertyByNumber(1, value);
  EXPECT_EQ(TextOf(value), u"");
}

TEST_F(SubElementRefsTest, BreakRowHandsOutRowReferences) {
  // The break element is null, so the control has to be found through the looper, and row 0 still
  // yields the 1-based name.
  CElementRef breakRow(new CBreakRowElement(looper, nullptr, 0));
  CElementRef ref(breakRow->FindElement(u"Y", nullptr, 0));
  ASSERT_TRUE(ref);
  CValue name;
  ref->GetPropertyByNumber(0, name);
  EXPECT_EQ(TextOf(name), u"X[1].Y");
  CValue value;
  EXPECT_THROW(breakRow->GetPropertyByNumber(1, value), CXPropNomImplemente);
  EXPECT_THROW(breakRow->SetPropertyByNumber(1, value, 0), CXPropNomImplemente);
}

// A table of one column; cells keep values, colours and selection.
class CTestTable final : public CTestElement, public ICellTable {
 public:
  CTestTable(CElement* owner, CElement* column) : CTestElement(owner, u"TABLE", 9), m_column(column) {}
  int32_t GetColumnCount() override { return 1; }
  CElement* GetColumn(int32_t) override { return m_column; }
  int32_t GetColumnKind(int32_t) override { return kind; }
  // The initial -5 matches no row used here, so no row counts as pending until a test sets one.
  bool IsPendingRow(int64_t row) override { return row == pending; }
  // Records the argument, and its fixed answer 6 is the row that a current-row cell reference
  // settles on.
  int64_t RunRowQuery(int32_t argument) override {
    queries.push_back(argument);
    return 6;
  }
  bool IsValidRow(int64_t row, int32_t) override { return row >= 0 && row < 10; }
  void SetCellValue(int64_t row, int32_t, const CValue& value) override { cells[row] = value; }
  const CValue* GetCellValue(int64_t row, int32_t) override {
    auto found = cells.find(row);
    return found == cells.end() ? nullptr : &found->second;
  }
  void SetDisplayedValue(int64_t, int32_t, const CValue&) override {}
  void GetDisplayedValue(int64_t, int32_t, CValue& value) override { RequireRefOk(value.SetText(u"shown")); }
  // Colours are keyed by property alone, so all cells of the table share them.
  void SetCellColours(int64_t, int32_t, int32_t property, uint32_t colour) override { colours[property] = colour; }
  bool GetCellColour(int64_t, int32_t, int32_t property, uint32_t& colour) override {
    auto found = colours.find(property);
    if (found == colours.end()) return false;
    colour = found->second;
    return true;
  }
  int32_t GetCellAlignment(int64_t, int32_t, bool vertical) override { return vertical ? 2 : 1; }
  void SelectCell(int64_t row, int32_t, bool select) override { selected[row] = select; }
  // Asking about an unknown row inserts it as not selected.
  bool IsCellSelected(int64_t row, int32_t) override { return selected[row]; }
  void SetCellProperty63(int64_t, int32_t, const CValue&) override {}
  const CValue* GetCellProperty63(int64_t, int32_t) override { return nullptr; }

  CElement* m_column;
  int32_t kind = 1;
  int64_t pending = -5;
  std::vector<int32_t> queries;
  std::map<int64_t, CValue> cells;
  std::map<int32_t, uint32_t> colours;
  std::map<int64_t, bool> selected;
};

TEST_F(SubElementRefsTest, CellReferencesGoThroughTheTable) {
  CTestControl* column = AddTestControl(&page, u"C");
  auto* table = new CTestTable(&page, column);
  page.AddChild(table, true);
  table->Release();

  CElementRef cell(new CRowCellRef(table, 4, 0));
  CValue name;
  cell->GetPropertyByNumber(0, name);
  EXPECT_EQ(TextOf(name), u"C[5]");
  // Searching backwards from position 0 can only match at the start, so this is a prefix test; row
  // 4 appears as 5 here too.
  EXPECT_EQ(std::string(cell->GetAlias()).rfind("zrl_5_", 0), 0u);

  cell->SetPropertyByNumber(1, CValue::CValueFromInt(12), 0);
  CValue value;
  cell->GetPropertyByNumber(1, value);
  int32_t n = 0;
  ASSERT_EQ(value.GetInt(n), 0);
  EXPECT_EQ(n, 12);

  table->pending = 4;  // the pending new row is made before its cell is set
  cell->SetPropertyByNumber(1, CValue::CValueFromInt(13), 0);
  // Comparing the whole list also shows that the earlier write, made while row 4 was not pending,
  // ran no query.
  EXPECT_EQ(table->queries, std::vector<int32_t>{128});

  cell->SetPropertyByNumber(11, CValue::CValueFromInt(-3), 0);
  uint32_t back = 0;
  cell->GetBackColour(back);
  EXPECT_EQ(back, 0xFF000000u);  // -3 stands for transparent
  CValue opacity;
  cell->GetPropertyByNumber(52, opacity);
  ASSERT_EQ(opacity.GetInt(n), 0);
  // `n` still held 12 from the cell value, so 100 can only come from this read.
  EXPECT_EQ(n, 100);

  CElementRef current(new CRowCellRef(table, kCurrentRow, 0));
  current->SetPropertyByNumber(55, CValue::CValueFromInt(1), 0);
  EXPECT_TRUE(table->selected[6]);  // the current row of the table's row query

  // Indexed access needs a list column.
  CXError error;
  // The failure comes back as null plus an error in the caller's object, not as an exception.
  EXPECT_EQ(cell->GetItemByIndex(1, &error), nullptr);
  EXPECT_EQ(error.GetId(), 310016);
  EXPECT_THROW(cell->SetPropertyByNumber(2, value, 0), CXPropNomImplemente);

  // A tree cell forwards node expansion to the table's row operations.
  CElementRef tree(new CTreeRowCellRef(table, 0, 0));
  EXPECT_EQ(tree->GetTypeCode(), 67);
}

TEST_F(SubElementRefsTest, CellOutsideATableReadsEmpty) {
  // The page is not a table and nothing above it is, so the search up the owner chain ends without
  // one.
  CElementRef cell(new CRowCellRef(&page, 2, 0));
  CValue value;
  // The result starts non-empty to prove that the read clears it; a getter that merely returned
  // early would leave "left" in place.
  RequireRefOk(value.SetText(u"left"));
  cell->GetPropertyByNumber(1, value);
  EXPECT_EQ(TextOf(value), u"");
  cell->SetPropertyByNumber(1, CValue::CValueFromInt(1), 0);  // ignored
  EXPECT_EQ(cell->IsVisibleSelf(), 0);
  CXError error;
  EXPECT_EQ(cell->GetItemByIndex(1, &error), nullptr);
  EXPECT_EQ(error.GetId(), 310016);
}

}  // namespace sub_element_refs_test
}  // namespace qz::test
