// A list bound to a language variable of the stand-in host (kind 3): the variable is
// reached through the content service of the control's host object; its elements
// become rows showing the display item and keeping the stored item; the per-row event
// sees each element through the list's facade. And the rows' own styles: a row's
// colours set through LIST[i], the others answered from the list's row styles.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/lists/list/ListControl.h"
#include "controls/lists/list/ListRowStyles.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"
#include "standins/host/HostServicesStub.h"
#include "standins/host/StandinContent.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {
namespace list_content_test {

using Fields = std::map<std::u16string, std::u16string>;

// A list whose element has the stand-in's data context, as a list on a page has the
// engine's (the per-row event needs one, whatever the source).
class CVariableList final : public CListControl {
 public:
  explicit CVariableList(IHostRecordContext* data) : CListControl(nullptr), m_pData(data) {}
  IHostRecordContext* RecordContext() override { return m_pData; }

 private:
  IHostRecordContext* m_pData;
};

using ListPtr = std::unique_ptr<CVariableList, void (*)(CElement*)>;

std::string AsText(const CValue& value) {
  if (value.IsEmpty()) return "<empty>";
  CRefString text;
  if (CValue::CopyAsString(value, 0, nullptr, text) != kValueDone) return "<none>";
  return platform::Utf16ToUtf8(text.GetText());
}

CValue Text(const char16_t* text) {
  CValue value;
  EXPECT_EQ(value.SetText(text), kValueDone);
  return value;
}

std::vector<std::string> Rows(CListControl& list) {
  std::vector<std::string> rows;
  for (int64_t r = 0; r < list.GetRowCount(); ++r) {
    CValue shown;
    list.GetRowShownText(shown, r);
    rows.push_back(AsText(shown));
  }
  return rows;
}

class ListContentTest : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    DefaultHostObjectHolder().Attach(Host(), nullptr);
    ASSERT_TRUE(m_services.IsLoaded());
    m_services.SetContentContext(static_cast<IHostContentContext*>(&m_variables));
  }
  void TearDown() override {
    m_services.SetContentContext(nullptr);
    m_exec.SetEventHook(nullptr, nullptr);
    ElementFixture::TearDown();
  }
  // A content of three fruits (the last without code) offering enumeration n.
  standin::CStandinContent* Fruits(int32_t enumeration) {
    auto* content = new standin::CStandinContent(enumeration);
    const Fields apple{{u"NAME", u"Apple"}, {u"CODE", u"A1"}};
    const Fields pear{{u"NAME", u"Pear"}, {u"CODE", u"P2"}};
    const Fields plum{{u"NAME", u"Plum"}};
    content->Add(&apple);
    content->Add(&pear);
    content->Add(&plum);
    m_variables.Define(u"FRUITS", content);
    content->Release();
    return content;
  }
  ListPtr VariableList(const char16_t* source, const char16_t* stored) {
    ListPtr list(new CVariableList(&m_data), [](CElement* e) { e->Release(); });
    EXPECT_EQ(list->AfterCreate(), 1);  // its style set
    list->SetName(u"LISTE");
    list->SetSourceKind(kSourceMemoryContent);
    list->SetSourceName(source);
    list->SetDisplayItem(u"NAME");
    list->SetStoredItem(stored);
    return list;
  }

  standin::HostServicesClient m_services{testing::StandInHost().Handle()};
  standin::CStandinContentContext m_variables;
  standin::CStandinDataContext m_data;
};

// A list reads a variable by keys: every keyed enumeration (E3 to E5) gives the same
// rows and stored values and leaves each row its element; the list lets every element
// and binder go again. A variable offering only plain enumerations (E1, E2) cannot be
// read by keys: error 310132 and no rows.
TEST_F(ListContentTest, TheVariablesElementsBecomeRowsWithTheirStoredValues) {
  for (const int32_t enumeration : {1, 2}) {
    Fruits(enumeration);
    ListPtr list = VariableList(u":FRUITS", u"CODE");
    CXError error;
    list->Refresh(2, &error);
    EXPECT_EQ(error.GetId(), 310132);
    EXPECT_EQ(list->GetRowCount(), 0);
  }
  for (const int32_t enumeration : {3, 4, 5}) {
    SCOPED_TRACE(enumeration);
    standin::CStandinContent* fruits = Fruits(enumeration);
    {
      ListPtr list = VariableList(u":FRUITS", u"CODE");
      CXError error;
      list->Refresh(2, &error);
      EXPECT_TRUE(error.IsCleared()) << error.GetId();
      EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Apple", "Pear", "Plum"}));
      CValue stored;
      list->GetRowStoredValue(1, false, stored);
      EXPECT_EQ(AsText(stored), "P2");
      list->GetRowStoredValue(2, false, stored);
      EXPECT_EQ(AsText(stored), "");  // an element without the stored item
      EXPECT_EQ(list->ValueToRow(Text(u"P2")), 1);
      EXPECT_EQ(list->ValueToRow(Text(u"Z9")), -1);
      // Property 1 is the current row's stored value; writing a value selects its row.
      list->SetPropertyByNumber(1, Text(u"A1"), 0);
      EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{0});
      CValue value;
      list->GetPropertyByNumber(1, value);
      EXPECT_EQ(AsText(value), "A1");
      IHostContentElement* element = nullptr;
      ASSERT_EQ(list->GetRowElement(1, &element), 1);
      EXPECT_EQ(element, fruits->At(1));
      element->Release();
      EXPECT_EQ(fruits->At(1)->References(), 2);
      EXPECT_EQ(m_variables.OpenBinders(), 0);
      EXPECT_EQ(fruits->OpenEnumerations(), 0);
      // Deleting a row lets its element go.
      list->DeleteMemoryRow(1, 0);
      EXPECT_EQ(fruits->At(1)->References(), 1);
    }
    EXPECT_EQ(fruits->At(0)->References(), 1);
  }
}

// What cannot be read leaves the list empty: an unknown variable (with the host's
// reason), no content service at all, a plain source name; nothing crashes.
TEST_F(ListContentTest, AVariableThatCannotBeReadLeavesTheListEmpty) {
  Fruits(4);
  {
    ListPtr list = VariableList(u":NOTHING", u"");
    CXError error;
    list->Refresh(2, &error);
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_FALSE(error.IsCleared());
  }
  {
    m_services.SetContentContext(nullptr);
    ListPtr list = VariableList(u":FRUITS", u"");
    list->Refresh(2, nullptr);
    EXPECT_EQ(list->GetRowCount(), 0);
  }
  // Read again once the service is there; "@:" names a variable too. Without stored
  // item the value of a row is its number.
  m_services.SetContentContext(static_cast<IHostContentContext*>(&m_variables));
  ListPtr list = VariableList(u"@:FRUITS", u"");
  list->Refresh(0, nullptr);
  EXPECT_EQ(list->GetRowCount(), 3);
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{0});  // mode 0 selects the first row
  CValue value;
  list->GetPropertyByNumber(1, value);
  EXPECT_EQ(AsText(value), "1");
}

// The per-row event sees each element through the list's facade (and nothing outside
// the event); its answer keeps or skips the element.
TEST_F(ListContentTest, ThePerRowEventSeesTheElementThroughTheFacade) {
  standin::CStandinContent* fruits = Fruits(4);
  struct CHook {
    standin::HostExecutionClient* exec;
    CElementFacade* facade = nullptr;
    std::vector<IHostContentElement*> seen;
  } hook{&m_exec};
  m_exec.SetAnswer("QueryFlag", 1);
  m_exec.SetEventHook(
      [](void* argument, int32_t event) {
        auto& state = *static_cast<CHook*>(argument);
        if ((event & 0xFFFF) != kEventPerRow) return;
        IHostContentElement* element = state.facade->GetRowEventElement();
        state.seen.push_back(element);
        const bool pear = element && static_cast<standin::CStandinElement*>(element)->Values()[u"NAME"] == u"Pear";
        state.exec->SetAnswer("EventResult", pear ? kRowSkip : kRowKeep);
      },
      &hook);
  ListPtr list = VariableList(u":FRUITS", u"CODE");
  hook.facade = list->GetFacade();
  list->Refresh(2, nullptr);
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Apple", "Plum"}));
  EXPECT_EQ(hook.seen, (std::vector<IHostContentElement*>{fruits->At(0), fruits->At(1), fruits->At(2)}));
  EXPECT_EQ(hook.facade->GetRowEventElement(), nullptr);
  hook.facade->Release();
}

// A row's own colours (LIST[i] properties 10 and 11) live in its row styles, made on
// first use from the list's; other rows answer the list's normal style, a selected
// row its selected style; the row's styles count in the memory footprint.
TEST_F(ListContentTest, RowColoursComeFromTheRowsOwnStylesOrTheLists) {
  ListPtr list = VariableList(u"", u"");
  list->SetSourceKind(kSourceInMemory);
  for (const char16_t* row : {u"a", u"b", u"c"}) ASSERT_GE(list->AppendItem(row, 0), 0);
  const uint32_t before = list->GetMemoryFootprint(0);
  const uint32_t listText = list->GetRowColour(0, kRowColourText);
  const uint32_t listBack = list->GetRowColour(0, kRowColourBack);

  CElementFacade* row = list->GetItemByIndex(2, nullptr);
  ASSERT_NE(row, nullptr);
  CValue colour;
  ASSERT_EQ(colour.SetInt64(0x0000FF), kValueDone);
  row->GetElement().SetPropertyByNumber(kRowColourText, colour, 0);
  ASSERT_EQ(colour.SetInt64(0x00FF00), kValueDone);
  row->GetElement().SetPropertyByNumber(kRowColourBack, colour, 0);
  CValue read;
  row->GetElement().GetPropertyByNumber(kRowColourBack, read);
  EXPECT_EQ(AsText(read), std::to_string(0x00FF00));
  row->Release();

  EXPECT_NE(list->GetRowStyles(1), nullptr);
  EXPECT_EQ(list->GetRowStyles(0), nullptr);
  EXPECT_EQ(list->GetRowColour(1, kRowColourText), 0x0000FFu);
  EXPECT_EQ(list->GetRowColour(1, kRowColourBack), 0x00FF00u);
  EXPECT_EQ(list->GetRowColour(2, kRowColourText), listText);
  EXPECT_EQ(list->GetRowColour(2, kRowColourBack), listBack);
  EXPECT_EQ(list->GetMemoryFootprint(0), before + 612);
  list->SelectExclusive(2);
  EXPECT_EQ(list->GetRowColour(2, kRowColourBack), 0x800000u);  // the selected rows' style
  // The styles go with their row when rows move, and with it when it is deleted.
  ASSERT_EQ(list->SwapRows(0, 1), 1);
  EXPECT_EQ(list->GetRowColour(0, kRowColourText), 0x0000FFu);
  list->DeleteMemoryRow(0, 0);
  EXPECT_LT(list->GetMemoryFootprint(0), before);
}

}  // namespace list_content_test
}  // namespace qz::test
