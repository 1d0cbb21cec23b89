// A row's own property values around the display of a cell, displayed values by mode,
// the value attributes of controls, the cell-kind column's rules through its target,
// range pairs stored through the table, the caption cell, the tree-view column and the
// column facades.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/tables/column/AttributeColumn.h"
#include "controls/tables/column/CellTableColumn.h"
#include "controls/tables/column/LinkedTableColumn.h"
#include "controls/tables/column/TableColumnFacade.h"
#include "controls/tables/header/HeaderCell.h"
#include "controls/tables/header/HeaderGroupStore.h"
#include "controls/tables/tests/TableTestSupport.h"
#include "foundation/errors/PropNomImplemente.h"

namespace qz::test {
namespace cell_attributes_test {

// A control that records the properties set on it; property 10 reads and writes a
// word, 3 a text, 77 cannot be read and 78 cannot be set.
class CRecordingTarget final : public CContainerElement {
 public:
  explicit CRecordingTarget(int32_t kind) : CContainerElement(nullptr), m_nKind(kind) { SetName(u"TARGET"); }
  int32_t GetTypeCode() const override { return m_nKind; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  void SetPropertyByNumber(int32_t property, const CValue& value, int32_t /*notify*/) override {
    if (property == 78) throw CXPropNomImplemente();
    log.push_back("set " + std::to_string(property) + "=" + TableAsText(value));
    values[property] = value;
  }
  void GetPropertyByNumber(int32_t property, CValue& result) override {
    if (property == 77) throw CXPropNomImplemente();
    result = values[property];
  }
  std::vector<std::string> log;
  std::map<int32_t, CValue> values;

 private:
  int32_t m_nKind;
};

// A column that notes what its control shows while a cell is converted.
class CObservingColumn final : public CTableColumn {
 public:
  CObservingColumn(CElement* owner, CElement* control)
      : CTableColumn(owner, u"SEEN", kTypeStatic), m_pControl(control) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
  CElement* GetCellAttributeControl() override { return m_pControl; }
  int32_t GetOwnValueProperty() override { return ownProperty; }
  bool ConvertForDisplay(const CValue& stored, CValue& out) override {
    CValue seen;
    m_pControl->GetPropertyByNumber(10, seen);
    shown.push_back(TableAsText(seen));
    out = stored;
    return true;
  }
  std::vector<std::string> shown;
  int32_t ownProperty = 0;

 private:
  CElement* m_pControl;
};

template <typename T>
std::unique_ptr<T, void (*)(CElement*)> Held(T* element) {
  return {element, [](CElement* e) { e->Release(); }};
}

CValue Int(int32_t n) {
  CValue v;
  v.SetInt(n);
  return v;
}

using CellAttributesTest = ElementFixture;

TEST_F(CellAttributesTest, ARowsPropertiesApplyWhileItsCellIsShownAndAreRestoredAfter) {
  TablePtr table = MakeTable({u"A"});
  auto target = Held(new CRecordingTarget(kTypeStatic));
  target->values[10] = Int(5);
  auto* column = new CObservingColumn(table.get(), target.get());
  const int32_t index = table->InsertColumn(column, -1);
  column->Release();
  ASSERT_GE(index, 0);
  table->AddRowFromText(u"a\tx", 0);
  table->AddRowFromText(u"b\ty", 0);
  table->AddRowFromText(u"c\tz", 0);
  // Row 0: a colour text (parsed), a property that cannot be read (left alone) and one
  // that cannot be set (nothing to restore). Row 1 has nothing of its own.
  CPropertyEntryMap& row0 = table->GetOrCreateCellData(0, index)->Properties();
  row0.Set(10, TableText("#0000FF"));
  row0.Set(77, Int(1));
  row0.Set(78, Int(1));
  table->GetOrCreateCellData(2, index)->Properties().Set(10, TableText("transparent"));
  CValue out;
  for (int64_t row = 0; row < 3; ++row) table->GetCellValue(out, row, index);
  EXPECT_EQ(column->shown, (std::vector<std::string>{"16711680", "5", "transparent"}));
  EXPECT_EQ(TableAsText(target->values[10]), "5");
  EXPECT_EQ(target->log, (std::vector<std::string>{"set 10=16711680", "set 10=5", "set 10=transparent", "set 10=5"}));

  // The cell's own value is applied as the column's property once the table knows that
  // a column asks for it; the property applied twice ends on the control's own value.
  column->ownProperty = 10;
  column->shown.clear();
  target->log.clear();
  ASSERT_TRUE(static_cast<ITableColumnHost&>(*table).SetCellValue(index, 1, Int(9)));
  table->GetCellValue(out, 1, index);
  EXPECT_EQ(column->shown, (std::vector<std::string>{"5"}));
  table->MarkCellAttributes();
  table->GetCellValue(out, 1, index);
  table->GetCellValue(out, 0, index);
  EXPECT_EQ(column->shown, (std::vector<std::string>{"5", "9", "x"}));
  EXPECT_EQ(TableAsText(target->values[10]), "5");
}

TEST_F(CellAttributesTest, DisplayedValuesBecomeTextsByMode) {
  auto target = Held(new CRecordingTarget(kTypeStatic));
  auto column = Held(new CTableAttributeColumn(nullptr, u"ATT"));
  column->SetTarget(target.get());
  CValue real;
  real.SetDouble(12.5);
  struct Case {
    int32_t property;
    int32_t mode;
    bool text;
  } cases[] = {{51, 0, false}, {51, 1, false}, {51, 2, true}, {47, 0, true}, {47, 2, true}};
  for (const Case& c : cases) {
    column->SetProperty(c.property);
    CValue out;
    column->GetDisplayedValue(0, real, c.mode, out);
    EXPECT_EQ(CValue::IsTextType(out.GetTypeCode()), c.text) << c.property << "/" << c.mode;
  }
}

TEST_F(CellAttributesTest, ValueAttributesOfControls) {
  struct Case {
    int32_t kind;
    int32_t property;
    bool answer;
    int32_t rewritten;
  } cases[] = {
      {kTypeList, 30, true, 63},        {kTypeCombo, 63, true, 63},      {kTypeCombo, 1, false, 1},
      {kTypeRangeSlider, 90, true, 90}, {kTypeRangeSlider, 89, true, 1}, {kTypeSlider, 89, true, 1},
      {kTypeSlider, 90, false, 90},     {kTypeCalendar, 1, true, 1},     {kTypeEdit, 1, false, 1},
      {kTypeButton, 18, false, 18},
  };
  for (const Case& c : cases) {
    auto control = Held(new CRecordingTarget(c.kind));
    int32_t property = c.property;
    EXPECT_EQ(CTableControl::IsValueAttribute(control.get(), property), c.answer) << c.kind << "/" << c.property;
    EXPECT_EQ(property, c.rewritten) << c.kind << "/" << c.property;
  }
  auto edit = Held(new CEditControl(nullptr));
  edit->SetOptions(edit->GetOptions() | kEditCalendarPopup);
  int32_t property = 1;
  EXPECT_TRUE(CTableControl::IsValueAttribute(edit.get(), property));
}

TEST_F(CellAttributesTest, RangePairsStoredThroughTheTableEndAsTwoNumbers) {
  TablePtr table = MakeTable({u"A"});
  auto slider = Held(new CRecordingTarget(kTypeRangeSlider));
  int32_t low = -1, high = -1;
  struct CCreator final : IAttributeColumnCreator {
    CTableColumn* Create(CTableControl& owner, const char16_t* name) override {
      return new CTableAttributeColumn(&owner, name);
    }
  } creator;
  auto* lowColumn = static_cast<CAttributeColumn*>(table->AddAttributeColumn(u"LOW", creator, false, u"", low));
  auto* highColumn = static_cast<CAttributeColumn*>(table->AddAttributeColumn(u"HIGH", creator, false, u"", high));
  ASSERT_TRUE(lowColumn && highColumn);
  lowColumn->SetTarget(slider.get());
  lowColumn->SetProperty(89);
  highColumn->SetTarget(slider.get());
  highColumn->SetProperty(90);
  table->AddRowFromText(u"a", 0);
  ITableColumnHost& host = *table;
  // The sibling keeps the field it is handed, and does not split it again.
  ASSERT_TRUE(host.SetCellValue(low, 0, TableText("3,7")));
  EXPECT_EQ(host.GetCellValuePtr(low, 0)->GetTypeCode(), kTypeInt32);
  EXPECT_EQ(TableAsText(*host.GetCellValuePtr(low, 0)), "3");
  EXPECT_EQ(TableAsText(*host.GetCellValuePtr(high, 0)), "7");
  // A number set by the page stays the column's own value.
  ASSERT_TRUE(host.SetCellValue(high, 0, Int(9)));
  EXPECT_EQ(TableAsText(*host.GetCellValuePtr(low, 0)), "3");
  EXPECT_EQ(TableAsText(*host.GetCellValuePtr(high, 0)), "9");
  CValue shown;
  table->GetCellValue(shown, 0, high);
  EXPECT_EQ(TableAsText(shown), "3,9");
}

TEST_F(CellAttributesTest, ACellKindColumnFollowsItsTarget) {
  TablePtr table = MakeTable({u"A"});
  auto* column = new CCellTableColumn(table.get(), u"CELLS");
  const int32_t index = table->InsertColumn(column, -1);
  column->Release();
  auto* cell = dynamic_cast<CContainerElement*>(column->GetCellControl());
  ASSERT_TRUE(cell && index >= 0);
  // Without a target: the cell's own kind, and no input kind.
  EXPECT_EQ(column->GetValueType(), 31);
  EXPECT_FALSE(column->IsTextInput());
  auto* edit = new CEditControl(cell);
  edit->SetName(u"SAISIE");
  cell->AddChild(edit, true);
  edit->Release();
  column->SetTargetName(u"SAISIE");
  ASSERT_EQ(column->GetTarget(), edit);
  EXPECT_TRUE(column->IsTextInput());
  EXPECT_FALSE(column->IsNumericInput());
  EXPECT_EQ(column->GetValueType(), table->GetTableColumn(0)->GetValueType());
  EXPECT_EQ(column->GetCellAttributeControl(), edit);
  // Before output the target's value becomes a row property when the target handles
  // it as its own value (an edit with a calendar popup).
  column->PrepareOutput(0);
  EXPECT_EQ(column->GetOwnValueProperty(), 0);
  EXPECT_FALSE(table->HasCellAttributes());
  edit->SetOptions(edit->GetOptions() | kEditCalendarPopup);
  column->PrepareOutput(0);
  EXPECT_EQ(column->GetOwnValueProperty(), 1);
  EXPECT_TRUE(table->HasCellAttributes());

  // The facade reaches the target and sets its name.
  CElementFacade* facade = column->GetFacade();
  auto* cellFacade = dynamic_cast<CCellTableColumnFacade*>(facade);
  ASSERT_NE(cellFacade, nullptr);
  EXPECT_EQ(std::u16string(cellFacade->GetTargetName()), u"SAISIE");
  CElementFacade* same = cellFacade->GetCellColumnFacade();
  EXPECT_EQ(same, facade);
  if (same) same->Release();
  CElementFacade* target = cellFacade->GetTargetFacade();
  ASSERT_NE(target, nullptr);
  target->Release();
  cellFacade->SetTargetName(u"NOTHERE");
  EXPECT_EQ(column->GetTarget(), nullptr);
  facade->Release();
}

TEST_F(CellAttributesTest, TheCaptionGoesToTheHeaderGridsCell) {
  TablePtr table = MakeTable({u"A", u"B"});
  CHeaderGroupStore* groups = table->GetHeaderGroups(true);
  ASSERT_NE(groups, nullptr);
  groups->InsertLevels(2);
  CTableColumn* column = table->GetTableColumn(1);
  column->SetProperty3(TableText("Second"));
  CHeaderCell* cell = column->GetCaptionCell();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(std::u16string(cell->GetCaption()), u"Second");
  EXPECT_EQ(cell, groups->GetCaptionCell(1));
}

// A tree-view table whose tree column is chosen by the test.
class CTreeTable final : public CTableControl {
 public:
  CTreeTable() : CTableControl(nullptr) {}
  bool IsTreeColumn(const CTableColumn* column) override { return column == tree; }
  const CTableColumn* tree = nullptr;
};

TEST_F(CellAttributesTest, TheTreeColumnRefusesInputInMode2) {
  CElement* made = nullptr;
  ASSERT_TRUE(CreateControl(kTypeTableColumnEx, nullptr, false, made));
  auto loose = Held(made);
  EXPECT_EQ(made->GetTypeCode(), 68);
  auto* linked = dynamic_cast<CLinkedTableColumn*>(made);
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->GetCellKind(), kTypeEdit);
  EXPECT_FALSE(linked->AcceptsInput(1));  // outside a table

  auto table = Held(new CTreeTable());
  auto* column = new CLinkedTableColumn(table.get(), u"TREE", kTypeCheckBox);
  ASSERT_GE(table->InsertColumn(column, -1), 0);
  column->Release();
  EXPECT_TRUE(column->AcceptsInput(2));
  table->tree = column;
  EXPECT_FALSE(column->AcceptsInput(2));
  EXPECT_TRUE(column->AcceptsInput(1));
  column->SetVisible(false, false);
  EXPECT_FALSE(column->AcceptsInput(1));
}

}  // namespace cell_attributes_test
}  // namespace qz::test
