// List boxes on the production road: built through the registry on a page attached to
// the stand-in host, saved and loaded back with the page, given the browser's choice
// through the facade's handler and row lists, and written into the AJAX answer (the
// golden list answer of the answer writer's tests, from a real list).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/lists/list/ListFacade.h"
#include "engine/ajax/tests/AjaxTestSupport.h"
#include "engine/kinds/ComboKind.h"
#include "engine/kinds/ListKind.h"
#include "engine/kinds/tests/FacadeEntrySweep.h"
#include "engine/kinds/tests/KindTestSupport.h"
#include "foundation/core/Holders.h"
#include "platform/TextCodec.h"
#include "standins/host/HostServicesStub.h"
#include "standins/host/StandinContent.h"
#include "standins/host/StandinDataContext.h"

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

// A list on a page bound to a language variable of the host: the host names the
// variable and the items through the properties, the list reads the variable through
// the content service of its page's host object, the AJAX answer shows its elements
// and the posted value (a stored item's value) selects its row.
TEST_F(ListKindTest, AListBoundToAVariableShowsItsElements) {
  standin::HostServicesClient services{testing::StandInHost().Handle()};
  ASSERT_TRUE(services.IsLoaded());
  standin::CStandinContentContext variables;
  auto* fruits = new standin::CStandinContent(4);
  const std::map<std::u16string, std::u16string> apple{{u"NAME", u"Apple"}, {u"CODE", u"A1"}};
  const std::map<std::u16string, std::u16string> pear{{u"NAME", u"Pear<"}, {u"CODE", u"P2"}};
  fruits->Add(&apple);
  fruits->Add(&pear);
  variables.Define(u"FRUITS", fruits);
  fruits->Release();
  services.SetContentContext(static_cast<IHostContentContext*>(&variables));

  auto* list = AddKind<CListKind>(m_page, kTypeList, "LISTE");
  ASSERT_NE(list, nullptr);
  list->SetPropertyByNumber(67, IntValue(3), 0);
  list->SetPropertyByNumber(24, TextValue("NAME"), 0);
  list->SetPropertyByNumber(25, TextValue("CODE"), 0);
  list->SetPropertyByNumber(22, TextValue(":FRUITS"), 0);
  EXPECT_EQ(list->CListControl::GetRowCount(), 2);
  list->SetPropertyByNumber(1, TextValue("P2"), 0);
  EXPECT_EQ(ValueTextOrEmpty(list, 1), "P2");
  CTestRenderer renderer(kListParts);
  EXPECT_EQ(Body(Answer({{list, -1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"LISTE\" TYPE=\"7\"><JS>.options.length=0</JS><OPTIONS><OPTION>Apple</OPTION>"
            "<OPTION>Pear&lt;</OPTION></OPTIONS><JS>.options[1].selected=true</JS></CHAMP></ZAJAX>");
  services.SetContentContext(nullptr);
}

// A list box on the page bound to a file of 100,000 records of the stand-in database
// (the host's data context): it holds the page of records it shows, and one row more.
// Paging through the facade reads a page of records each time, the row count comes
// from counting ahead (skipping, not reading), the browser's choice on the page
// selects its row, and the AJAX list part shows the rows of the list box (its browse
// batch at most).
// The data context outlives the page, whose lists hold it until they go.
class ListFileKindTest : public ListKindTest {
 protected:
  static constexpr int64_t kCustomers = 100000;
  void TearDown() override {
    Manager().GetSecondInterface()->SetDefaultDataContext(nullptr);
    ListKindTest::TearDown();
  }
  // A file of kCustomers records (ID i, NAME "N" + i), the page's data context.
  void MakeCustomers() {
    using standin::data::Field;
    ASSERT_TRUE(m_data.CreateFile(u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
    m_data.BeginBulk();
    for (int64_t i = 1; i <= kCustomers; ++i) {
      ASSERT_TRUE(m_data.SetBuffer(u"CUSTOMER", {Field::Integer(i), Field::Text("N" + std::to_string(i))}));
      ASSERT_NE(m_data.Add(u"CUSTOMER"), 0);
    }
    m_data.EndBulk();
    Manager().GetSecondInterface()->SetDefaultDataContext(&m_data);
  }
  // The records read so far (first, next, last, previous).
  size_t Reads() const {
    size_t count = 0;
    for (const std::string& call : m_data.Calls()) {
      for (const char* read : {"ReadFirst(", "ReadNext(", "ReadLast(", "ReadPrevious("}) {
        if (call.rfind(read, 0) == 0) ++count;
      }
    }
    return count;
  }
  standin::CStandinDataContext m_data;
};

TEST_F(ListFileKindTest, AFileBoundListPagesThroughItsRecords) {
  standin::CStandinDataContext& data = m_data;
  ASSERT_NO_FATAL_FAILURE(MakeCustomers());
  const auto reads = [&] { return Reads(); };
  const auto bind = [&](const char* alias, int32_t page, int32_t batch) {
    auto* list = AddKind<CListKind>(m_page, kTypeList, alias);
    EXPECT_NE(list, nullptr);
    if (!list) return list;
    list->SetPageSize(page);
    list->SetBrowseBatch(batch);
    list->SetPropertyByNumber(67, IntValue(kSourceBrowsedFile), 0);
    list->SetPropertyByNumber(24, TextValue("NAME"), 0);
    list->SetPropertyByNumber(23, TextValue("ID"), 0);
    list->SetPropertyByNumber(22, TextValue("CUSTOMER"), 0);  // read from here
    return list;
  };

  data.ClearCalls();
  CListKind* list = bind("LISTE", 20, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_LE(reads(), 22u);
  CIfacePtr<CElementFacade> facade(list->GetFacade());
  auto* listFacade = dynamic_cast<CListFacade*>(facade.Get());
  ASSERT_NE(listFacade, nullptr);
  for (int page = 1; page <= 50; ++page) {
    data.ClearCalls();
    ASSERT_EQ(listFacade->PageDown(), 1);
    EXPECT_LE(reads(), 21u) << page;
  }
  EXPECT_EQ(list->GetFirstDisplayedRow(), 1000);
  EXPECT_EQ(ValueTextOrEmpty(list, 21), "N1001");  // the page's first row is selected
  // The browser's choice on the page: the row's number, read from the window.
  data.ClearCalls();
  list->SetPropertyByNumber(1, TextValue(Post(list, "1010")), 0);
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{1009});
  EXPECT_EQ(ValueTextOrEmpty(list, 21), "N1010");
  EXPECT_EQ(reads(), 0u);
  // The end: counted by skipping, the last page read backwards.
  data.ClearCalls();
  EXPECT_EQ(list->ComputeRowCount(-1), kCustomers);
  EXPECT_EQ(list->ScrollToEnd(), 1);
  EXPECT_LE(reads(), 21u);
  const char16_t* last = list->CListControl::GetRowText(kCustomers - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(platform::Utf16ToUtf8(last), "N100000");

  // A list box without page size holds its browse batch: the AJAX list part shows it.
  CListKind* box = bind("LISTE2", 0, 3);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->CListControl::GetRowCount(), 3);
  CTestRenderer renderer(kListParts);
  EXPECT_EQ(Body(Answer({{box, -1}}, renderer)),
            "<ZAJAX><CHAMP ALIAS=\"LISTE2\" TYPE=\"7\"><JS>.options.length=0</JS><OPTIONS><OPTION>N1</OPTION>"
            "<OPTION>N2</OPTION><OPTION>N3</OPTION></OPTIONS><JS>.options[0].selected=true</JS></CHAMP></ZAJAX>");
}

// The same file read by a list box with a stored item, through its facade: the
// browser's value finds its record by a seek (not by reading the rows before it), the
// language's browse loop walks the file record by record without moving the page, and
// a list box browsing in place (its facade's windowed option) keeps only its page,
// moving it through the file.
TEST_F(ListFileKindTest, AListBoxSeeksBrowsesAndMovesItsPageInPlace) {
  standin::CStandinDataContext& data = m_data;
  ASSERT_NO_FATAL_FAILURE(MakeCustomers());
  const auto reads = [&] { return Reads(); };
  const auto bind = [&](const char* alias, bool inPlace) {
    auto* list = AddKind<CListKind>(m_page, kTypeList, alias);
    EXPECT_NE(list, nullptr);
    if (!list) return list;
    CIfacePtr<CElementFacade> facade(list->GetFacade());
    if (auto* listFacade = dynamic_cast<CListFacade*>(facade.Get())) listFacade->SetWindowed(inPlace ? 1 : 0);
    list->SetPageSize(20);
    list->SetBrowseBatch(0);
    list->SetPropertyByNumber(67, IntValue(kSourceBrowsedFile), 0);
    list->SetPropertyByNumber(24, TextValue("NAME"), 0);
    list->SetPropertyByNumber(25, TextValue("ID"), 0);
    list->SetPropertyByNumber(23, TextValue("ID"), 0);
    list->SetPropertyByNumber(22, TextValue("CUSTOMER"), 0);  // read from here
    return list;
  };

  CListKind* list = bind("LISTE", false);
  ASSERT_NE(list, nullptr);
  data.ClearCalls();
  list->SetPropertyByNumber(1, TextValue("50000"), 0);
  EXPECT_LE(reads(), 45u);
  EXPECT_EQ(ValueTextOrEmpty(list, 21), "N50000");
  EXPECT_EQ(ValueTextOrEmpty(list, 1), "50000");
  const int64_t first = list->GetFirstDisplayedRow();

  CIfacePtr<CElementFacade> facade(list->GetFacade());
  auto* listFacade = dynamic_cast<CListFacade*>(facade.Get());
  ASSERT_NE(listFacade, nullptr);
  data.ClearCalls();
  std::vector<std::string> walked;
  ASSERT_EQ(listFacade->BrowseStep(kBrowseBegin), 1);
  do {
    walked.push_back(ValueTextOrEmpty(list, 21));
  } while (walked.size() < 3 && listFacade->BrowseStep(kBrowseNext) == 1);
  EXPECT_EQ(listFacade->BrowseStep(kBrowseEnd), 1);
  EXPECT_EQ(walked, (std::vector<std::string>{"N1", "N2", "N3"}));
  EXPECT_LE(reads(), 3u);
  EXPECT_EQ(list->GetFirstDisplayedRow(), first);
  EXPECT_EQ(ValueTextOrEmpty(list, 21), "N50000");

  CListKind* box = bind("LISTE2", true);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->BrowsesInPlace());
  CIfacePtr<CElementFacade> boxFacade(box->GetFacade());
  auto* inPlace = dynamic_cast<CListFacade*>(boxFacade.Get());
  ASSERT_NE(inPlace, nullptr);
  for (int page = 1; page <= 50; ++page) {
    data.ClearCalls();
    ASSERT_EQ(inPlace->PageDown(), 1);
    EXPECT_LE(reads(), 20u) << page;
  }
  EXPECT_EQ(inPlace->GetFirstDisplayedRow(), 0);
  EXPECT_EQ(inPlace->IsAtTop(), 0);
  EXPECT_EQ(ValueTextOrEmpty(box, 21), "N1001");  // the page's first row is selected
  EXPECT_EQ(ValueTextOrEmpty(box, 1), "1001");
  data.ClearCalls();
  EXPECT_EQ(box->ScrollToEnd(), 1);
  EXPECT_LE(reads(), 21u);
  EXPECT_EQ(box->CListControl::GetRowCount(), 20);
  const char16_t* last = box->CListControl::GetRowText(19);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(platform::Utf16ToUtf8(last).substr(0, 7), "N100000");
  // The browser's value on the page selects its row without a read.
  data.ClearCalls();
  box->SetPropertyByNumber(1, TextValue("99990"), 0);
  EXPECT_EQ(box->GetSelection(), std::vector<int64_t>{9});
  EXPECT_EQ(reads(), 0u);
}

// Turning browsing in place on or off reads the bound file again and rebuilds the rows:
// with any of its allocations failing, nothing reaches the host, and the list shows
// rows of the file or none.
TEST_F(ListFileKindTest, ChangingTheWindowedOptionKeepsAFailureInside) {
  using standin::data::Field;
  ASSERT_TRUE(m_data.CreateFile(u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
  for (int64_t i = 1; i <= 60; ++i) {
    ASSERT_TRUE(m_data.SetBuffer(u"CUSTOMER", {Field::Integer(i), Field::Text("N" + std::to_string(i))}));
    ASSERT_NE(m_data.Add(u"CUSTOMER"), 0);
  }
  Manager().GetSecondInterface()->SetDefaultDataContext(&m_data);
  auto* list = AddKind<CListKind>(m_page, kTypeList, "LISTE");
  ASSERT_NE(list, nullptr);
  list->SetPageSize(20);
  list->SetBrowseBatch(0);
  list->SetPropertyByNumber(67, IntValue(kSourceBrowsedFile), 0);
  list->SetPropertyByNumber(24, TextValue("NAME"), 0);
  list->SetPropertyByNumber(23, TextValue("ID"), 0);
  list->SetPropertyByNumber(22, TextValue("CUSTOMER"), 0);
  ASSERT_GT(list->CListControl::GetRowCount(), 0);
  CIfacePtr<CElementFacade> facade(list->GetFacade());
  auto* listFacade = dynamic_cast<CListFacade*>(facade.Get());
  ASSERT_NE(listFacade, nullptr);
  for (const int32_t on : {1, 0}) {
    const int64_t runs = SweepEntry([&] { listFacade->SetWindowed(on); },
                                    [&](bool failed) {
                                      const int64_t rows = list->CListControl::GetRowCount();
                                      if (!failed) {
                                        EXPECT_EQ(listFacade->IsWindowed(), on);
                                      }
                                      for (int64_t row = 0; row < rows; ++row) {
                                        const char16_t* text = list->CListControl::GetRowText(row);
                                        ASSERT_NE(text, nullptr);
                                        EXPECT_EQ(platform::Utf16ToUtf8(text).substr(0, 1), "N");
                                      }
                                      listFacade->SetWindowed(1 - on);
                                    });
    if (on) {
      EXPECT_GT(runs, 1) << "the rows are read again";
    }
    listFacade->SetWindowed(on);
  }
}

// Lists on a page that runs the code of every event, with the stand-in host's
// execution object: the selection-change event (27) and the content event (29).
class ListEventTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    JoinManager(m_page);
    m_page.m_nFlagsWord = 0x1 | 0x4;
    m_page.m_holder.Attach(Host(), &m_page);
    m_exec.SetAnswer("RunEventCode", 1);
  }
  void TearDown() override {
    m_page.m_holder.Detach(false, false);
    EngineFixture::TearDown();
  }
  // (element, event) of each event code the host was asked to run since the last call.
  std::vector<std::pair<uint64_t, int32_t>> Ran() {
    std::vector<std::pair<uint64_t, int32_t>> ran;
    const std::vector<HostStubCall> calls = Calls("Exec.RunEventCode");
    for (size_t i = m_nSeen; i < calls.size(); ++i) {
      ran.emplace_back(static_cast<uint64_t>(calls[i].anArgs[1]), static_cast<int32_t>(calls[i].anArgs[2] & 0xFFFF));
    }
    m_nSeen = calls.size();
    return ran;
  }
  CListKind* AddList(const char* alias) {
    auto* list = AddKind<CListKind>(&m_page, kTypeList, alias);
    if (!list) return nullptr;
    for (const char16_t* row : {u"a", u"b", u"c"}) EXPECT_GE(list->AppendItem(row, 0), 0);
    return list;
  }

  CEnginePage m_page{u"PAGE"};
  size_t m_nSeen = 0;
};

TEST_F(ListEventTest, SelectingByProgramRunsTheSelectionEventUnlessTheBrowserChooses) {
  CListKind* list = AddList("LISTE");
  ASSERT_NE(list, nullptr);
  const uint64_t id = list->GetUniqueId();
  const std::vector<std::pair<uint64_t, int32_t>> once{{id, kEventSelectionChange}};
  Ran();
  CXError error;
  EXPECT_EQ(list->SelectWithEvent(1, kSelectMakeCurrent | kSelectRunEvent, 0, &error), 1);
  EXPECT_EQ(Ran(), once);
  EXPECT_EQ(list->GetValidCurrentRow(), 1);
  // Without the event bit, nothing runs.
  EXPECT_EQ(list->SelectWithEvent(2, kSelectMakeCurrent, 0, &error), 1);
  EXPECT_TRUE(Ran().empty());

  // A row list posted with the event flag, through the facade.
  CIfacePtr<CElementFacade> facade(list->GetFacade());
  auto* listFacade = dynamic_cast<CListFacade*>(facade.Get());
  ASSERT_NE(listFacade, nullptr);
  listFacade->SelectFromText(u"1", 0, 1, 1);
  EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{0});
  EXPECT_EQ(Ran(), once);
  listFacade->SelectFromText(u"2", 0, 1, 0);
  EXPECT_TRUE(Ran().empty());

  // In an AJAX request the browser selects by itself: the event is its own to run.
  const int32_t bits = kSelectMakeCurrent | kSelectRunEvent | kSelectUnlessBrowser;
  EXPECT_EQ(list->SelectWithEvent(0, bits, 0, &error), 1);
  EXPECT_EQ(Ran(), once);  // not an AJAX request
  m_web.SetAnswer(m_request, "GetRequestKind", 1);
  for (const char* posted : {"LISTE", "LISTE_SEL", "OTHER"}) {
    m_web.SetParameter(m_request, posted, "2");
    EXPECT_EQ(list->SelectWithEvent(2, bits, 0, &error), 1);
    EXPECT_EQ(list->GetSelection(), std::vector<int64_t>{2});
    EXPECT_TRUE(Ran().empty()) << posted;
  }
  m_web.SetAnswer(m_request, "GetRequestKind", 0);

  // A page that stopped running code answers 0.
  m_page.m_nFlagsWord = 0;
  EXPECT_EQ(list->SelectWithEvent(1, kSelectRunEvent, 0, &error), 0);
  EXPECT_TRUE(Ran().empty());
}

TEST_F(ListEventTest, TheEngineAnswersTheCurrentRowOfListsAndComboBoxes) {
  CListKind* list = AddList("LISTE");
  auto* combo = AddKind<CComboKind>(&m_page, kTypeCombo, "COMBO");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(combo, nullptr);
  IBrowserServices& services = BrowserServicesOf(*list);
  EXPECT_EQ(services.GetCurrentRow(*list), -1);
  list->SelectExclusive(2);
  EXPECT_EQ(services.GetCurrentRow(*list), 2);
  for (const char* item : {"un", "deux"}) EXPECT_GE(combo->AddComboItem(TextValue(item)), 0);
  combo->SelectComboRow(1);
  EXPECT_EQ(services.GetCurrentRow(*combo), 1);
  EXPECT_EQ(services.GetCurrentRow(m_page), -1);  // not a list
}

TEST_F(ListEventTest, TheContentEventRunsOnlyWhereTheHostHasItsCode) {
  CListKind* list = AddList("LISTE");
  auto* combo = AddKind<CComboKind>(&m_page, kTypeCombo, "COMBO");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(combo, nullptr);
  Ran();
  list->RunInitContentEvent();
  EXPECT_TRUE(Ran().empty());  // the host reports no code for event 29
  m_exec.SetAnswer("QueryFlag", 1);
  list->RunInitContentEvent();
  EXPECT_EQ(Ran(), (std::vector<std::pair<uint64_t, int32_t>>{{list->GetUniqueId(), kEventInitContent}}));
  // A combo box's list runs it on the list, then on the combo box.
  combo->GetList()->RunInitContentEvent();
  EXPECT_EQ(Ran(), (std::vector<std::pair<uint64_t, int32_t>>{{combo->GetList()->GetUniqueId(), kEventInitContent},
                                                              {combo->GetUniqueId(), kEventInitContent}}));
}

}  // namespace list_kind_test
}  // namespace qz::test
