// List boxes on the production road: built through the registry on a page attached to
// the stand-in host, saved and loaded back with the page, given the browser's choice
// through the facade's handler and row lists, and written into the AJAX answer (the
// golden list answer of the answer writer's tests, from a real list).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/lists/list/ListFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/ListKind.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/Holders.h"
#include "platform/TextCodec.h"

namespace qz::test {
namespace list_kind_test {

constexpr uint32_t kListParts = IAjaxRenderer::kWantElementParts;

class ListKindTest : public AjaxFixture {
 protected:
  // The list of the golden answer: rows "A" and "B<", the second selected.
  CListKind* AddGoldenList(CContainerElement* parent) {
    auto* list = AddKind<CListKind>(parent, kTypeList, "LISTE");
    if (!list) return nullptr;
    CIfacePtr<CElementFacade> facade(list->GetFacade());
    auto* listFacade = dynamic_cast<CListFacade*>(facade.Get());
    EXPECT_NE(listFacade, nullptr);
    if (!listFacade) return nullptr;
    EXPECT_EQ(listFacade->AddItem(TextValue("A")), 0);
    EXPECT_EQ(listFacade->AddItem(TextValue("B<")), 1);
    listFacade->SelectExclusive(1);
    return list;
  }
  static const char* Post(CElement* element, const char* text) {
    CIfacePtr<CElementFacade> facade(element->GetFacade());
    auto* handler = static_cast<IPostedValueHandler*>(facade->GetPostedValueHandler());
    EXPECT_NE(handler, nullptr);
    if (!handler) return "<no handler>";
    CXError error;
    const char* left = handler->ParsePostedValue(text, &error);
    handler->Release();
    return left;
  }
};

TEST_F(ListKindTest, TheGoldenListAnswerComesFromARealList) {
  CListKind* list = AddGoldenList(m_page);
  ASSERT_NE(list, nullptr);
  CTestRenderer renderer(kListParts);
  EXPECT_EQ(Body(Answer({{list, -1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"LISTE\" TYPE=\"7\"><JS>.options.length=0</JS><OPTIONS><OPTION>A</OPTION>"
            "<OPTION>B&lt;</OPTION></OPTIONS><JS>.options[1].selected=true</JS></CHAMP></ZAJAX>");
  // No selection: the browser's index is cleared.
  list->ClearSelection();
  EXPECT_EQ(Body(Answer({{list, 1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"LISTE\" TYPE=\"7\"><JS>.selectedIndex=-1</JS></CHAMP></ZAJAX>");
}

// A page loaded from saved bytes (one reference for the caller).
CPage* PageFrom(const std::vector<uint8_t>& saved) {
  auto* page = new CPage(nullptr, 0);
  page->AfterCreate();
  page->LoadFromBuffer(saved.data(), saved.size(), false, nullptr);
  return page;
}

TEST_F(ListKindTest, APageWithAListSavesAndLoadsBackByteForByte) {
  auto* designed = new CPage(nullptr, 0);
  designed->AfterCreate();
  designed->SetName(u"PAGE_Liste");
  auto* made = AddKind<CListKind>(designed, kTypeList, "LISTE");
  ASSERT_NE(made, nullptr);
  made->SetPropertyByNumber(30, TextValue("un\r\ndeux\r\ntrois"), 0);
  made->SetPropertyByNumber(69, IntValue(1), 0);
  made->SetPropertyByNumber(23, TextValue("-NOM"), 0);
  made->SetExtraFirstRow(true, TextValue("(aucun)"), TextValue(""));
  const std::vector<uint8_t> designedBytes = SavedPage(*designed);
  designed->Release();
  // A new list's style record has rows without a background, which its loading turns
  // into the white rows every loaded list has: the second save is the stable form.
  CPage* first = PageFrom(designedBytes);
  const std::vector<uint8_t> saved = SavedPage(*first);
  first->Release();
  CPage* loaded = PageFrom(saved);
  EXPECT_EQ(SavedPage(*loaded), saved);
  EXPECT_EQ(saved.size(), designedBytes.size());
  auto* list = dynamic_cast<CListKind*>(loaded->FindElementByName("LISTE", false));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ValueTextOrEmpty(list, 69), "1");
  EXPECT_EQ(ValueTextOrEmpty(list, 23), "-NOM");
  EXPECT_EQ(ValueTextOrEmpty(list, 30), "un\r\ndeux\r\ntrois");
  EXPECT_TRUE(list->HasExtraFirstRow());
  // The initial content becomes the rows when the page is prepared for output.
  list->PrepareOutput(0);
  EXPECT_EQ(list->CListControl::GetRowCount(), 3);
  loaded->Release();
}

TEST_F(ListKindTest, PostedSelectionsReachTheList) {
  CListKind* list = AddGoldenList(m_page);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->AppendItem(u"C", 0), 2);
  // The posted value is left to the host, which sets it as the list's value.
  const char* left = Post(list, "1");
  ASSERT_NE(left, nullptr);
  EXPECT_STREQ(left, "1");
  list->SetPropertyByNumber(1, TextValue(left), 0);
  EXPECT_EQ(ValueTextOrEmpty(list, 1), "1");
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{0});
  // A multiple-selection list takes a posted row list; junk and rows beyond the
  // count are passed over.
  CIfacePtr<CElementFacade> facade(list->GetFacade());
  auto* listFacade = dynamic_cast<CListFacade*>(facade.Get());
  ASSERT_NE(listFacade, nullptr);
  listFacade->SetMultiSelect(1);
  listFacade->ClearSelection();
  listFacade->SelectFromText(u"3;x;9;2", 1, 1, 0);
  EXPECT_EQ(list->GetSelection(), (std::vector<int64_t>{2, 1}));
  CTestRenderer renderer(kListParts);
  EXPECT_EQ(Body(Answer({{list, 1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"LISTE\" TYPE=\"7\"><JS>.options[2].selected=true</JS>"
            "<JS>.options[1].selected=true</JS></CHAMP></ZAJAX>");
  // Rows by index through the element interface: 1-based, errors out of range.
  CXError error;
  CElementFacade* row = list->GetItemByIndex(3, &error);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(ValueTextOrEmpty(&row->GetElement(), 21), "C");
  row->Release();
  EXPECT_EQ(list->GetItemByIndex(4, &error), nullptr);
  EXPECT_EQ(error.GetId(), 310038);
}

TEST_F(ListKindTest, ASingleSelectionListGetsItsFirstRowWhenItsValueIsApplied) {
  auto* list = AddKind<CListKind>(m_page, kTypeList, "LISTE");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->AppendItem(u"a", 0), 0);
  ASSERT_EQ(list->AppendItem(u"b", 0), 1);
  EXPECT_EQ(list->ApplyPendingValue(CControl::kApplyNoChange), 1);
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{0});
}

}  // namespace list_kind_test
}  // namespace qz::test
