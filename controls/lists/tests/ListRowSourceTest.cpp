// The list row source over the stand-in host: binding to a file or a language
// variable, the copy-mode load and its limits, both directions, the per-row event,
// browse procedures, the search value and its prefix filter, and unbinding.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "controls/lists/ListRowSource.h"
#include "controls/lists/tests/RowSourceTestSupport.h"
#include "foundation/strings/RefBuffer.h"

namespace qz::test {
namespace {

// Runs a row source against a scripted list owner and checks what it reads, reports and leaves
// behind. A test sets the owner's public fields, passes the owner and the host's context to Open,
// then compares the rows, the error and the context's call log. While it works, the source calls
// back into the owner for settings, the per-row event and the browse procedures, and the owner
// records what the tests look at. Case loops replace source and list with emplace, but m_context
// stays the same, so files, item types, positions and logged calls carry over unless a pass resets
// them.
class CTestListControl final : public CTestRowClient, public IListRowSourceOwner {
 public:
  using CTestRowClient::CTestRowClient;

  // The defaults describe a copied file that is read whole in one go. Tests that read record by
  // record set kSourceBrowsedFile before Open.
  int32_t sourceKind = kSourceCopiedFile;
  int32_t options = kListOptionWholeFile;
  int32_t pageRows = INT_MAX;
  bool firstPageOnly = true;
  // An event without an entry gets the default value that the source passes in, so an entry of 0
  // is not the same as no entry.
  std::map<int32_t, int32_t> hostEvents;  // event -> flag
  std::function<void(IHostContentElement*, CXError*, CValue&)> rowEvent;
  std::function<void(int32_t)> procedure;
  std::u16string searchItem;
  int64_t declarationExtra = 0;

  std::vector<std::string> dataErrors;
  std::vector<int32_t> procedures;
  int32_t rowEvents = 0;
  int32_t sorted = 0;

  // IListRowSourceOwner
  IRowSourceClient* GetRowSourceClient() override { return this; }
  int32_t GetSourceKind() override { return sourceKind; }
  const char16_t* GetBoundSourceName() override { return file.c_str(); }
  int32_t GetOptionsWord() override { return options; }
  // Derived from sourceKind, so a test that changes the kind cannot leave the two answers in
  // disagreement.
  bool IsBrowsingDataFile() override { return sourceKind == kSourceBrowsedFile; }
  int32_t GetFirstPageRows() override { return pageRows; }
  bool MayFillFirstPageOnly() override { return firstPageOnly; }
  // The three filter hooks are neutral: there are no value filters, none are suspended and every
  // tested value passes. Rows absent from a result are therefore not the work of value filters.
  bool HasValueFilters() override { return false; }
  bool AreValueFiltersSuspended() override { return false; }
  int32_t TestValueFilters(CValue*, int32_t) override { return 1; }
  int32_t QueryHostEvent(int32_t event, int32_t defaultValue) override {
    auto it = hostEvents.find(event);
    return it == hostEvents.end() ? defaultValue : it->second;
  }
  void RunRowEvent(IHostContentElement* element, CXError* error, CValue& result) override {
    ++rowEvents;
    // With no function set the result stays as it came in; an event that returns no value keeps
    // its row.
    if (rowEvent) rowEvent(element, error, result);
  }
  void RunBrowseProcedure(int32_t event, CXError*) override {
    procedures.push_back(event);
    if (procedure) procedure(event);
  }
  void ReportDataError(const CXError& error) override {
    // Keeps the text as its own UTF-8 copy, so the entry does not depend on how long the caller's
    // error lives.
    dataErrors.push_back(platform::Utf16ToUtf8(error.GetMessage()));
  }
  int32_t GetTypeCode() override { return 30; }
  void UpdateRowCountDisplay() override {}
  const char16_t* GetSearchItem() override { return searchItem.c_str(); }
  int64_t GetDeclarationExtra() override { return declarationExtra; }
  bool IsPageFlag3() override { return false; }
  // The count is for rows still to come and is added to those present: with 5 rows in the list and
  // a count of 10, room is made for 15. The number of rows itself does not change.
  void ReserveMemoryRows(int64_t count) override { rows.reserve(rows.size() + static_cast<size_t>(count)); }
  void DeleteMemoryRow(int64_t row) override {
    TestRow& target = rows[static_cast<size_t>(row)];
    // The row owns its saved position and one reference to its element, so both are given back
    // before it is erased; -1 means that no position is held. The row number is not checked and
    // must exist, and the rows after it move down by one.
    if (target.position != -1) m_context.FreePosition(target.position);
    if (target.element) target.element->Release();
    rows.erase(rows.begin() + row);
  }
  void SwapMemoryRows(int64_t a, int64_t b) override {
    // Whole rows change places, so position and element stay with their values and nothing has to
    // be freed or counted again.
    std::swap(rows[static_cast<size_t>(a)], rows[static_cast<size_t>(b)]);
  }
  bool WantsOwnSort() override { return false; }
  bool UsesOwnComparer() override { return false; }
  // Counts the request and moves nothing, so the rows stay in the order in which they were read.
  void SortRows() override { ++sorted; }
};

class ListRowSourceTest : public RowSourceFixture {
 protected:
  void TearDown() override {
    // The row source and the list hold values and positions of the test's heap.
    m_source.reset();
    m_list.reset();
    RowSourceFixture::TearDown();
  }
  CTestListControl& List() { return *m_list; }
  CListRowSource& Source() { return *m_source; }
  // The ID of the current record of the file, or of the element.
  int64_t CurrentId(IHostContentElement* element) {
    // A row of a variable brings its element, and the ID is parsed from that element's text. A
    // file row comes without one, and the ID is then taken from field 0 of the buffer, so the file
    // must still stand on the row's record.
    if (element) {
      const std::u16string& id = static_cast<standin::CStandinElement*>(element)->Values()[u"ID"];
      return std::stoll(platform::Utf16ToUtf8(id));
    }
    return m_context.Buffer(u"CUSTOMER")[0].integer;
  }
  // Memory content "tab" with elements of IDs 1..n.
  void DefineContent(int n) {
    auto* content = new standin::CStandinContent(1);
    for (int i = 1; i <= n; ++i) {
      const std::u16string id = platform::Utf8ToUtf16(std::to_string(i));
      const std::map<std::u16string, std::u16string> values{{u"ID", id}, {u"NAME", u"E" + id}};
      content->Add(&values);
    }
    m_execution.Define(u"tab", content);
    // Gives up the reference made by new. The tests look the content up after this point, so they
    // rely on the definition keeping it alive.
    content->Release();
  }

  standin::CStandinContentContext m_execution;
  // Both objects exist from the start, so a test with a single case need not build them. The
  // source is declared after the list and would therefore also be destroyed before it.
  std::optional<CTestListControl> m_list{std::in_place, m_context};
  std::optional<CListRowSource> m_source{std::in_place};
  CXError m_error;
};

// The copy-mode load: at, under and over the maximum, and the first page.
TEST_F(ListRowSourceTest, CopyModeLoadKeepsToTheMaximum) {
  struct Case {
    const char* name;
    int64_t records;
    int32_t options;
    int32_t pageRows;
    bool firstPageOnly;
    size_t rows;
    // What Open returns. It is 0 when the maximum cuts the load short, yet the 100 rows read up to
    // then stay in the list.
    int32_t answer;
    bool limitReported;
    // The batch size after the load: 12 where the first page stopped the reading and counting is
    // still to go on, 1 where the load came to its end. The short file shows the difference: its 5
    // records run out before the 12th, so nothing is left to count.
    int32_t batch;
  };
  const Case cases[] = {
      {"under the maximum", 99, kListOptionWholeFile, INT_MAX, true, 99, 1, false, 1},
      {"at the maximum", 100, kListOptionWholeFile, INT_MAX, true, 100, 1, false, 1},
      {"one over", 101, kListOptionWholeFile, INT_MAX, true, 100, 0, true, 1},
      {"far over", 250, kListOptionWholeFile, 10, true, 100, 0, true, 1},
      // A first page of 10 rows reads to 11 further records and counts on later.
      {"first page", 50, 0, 10, true, 12, 1, false, 12},
      {"first page, short file", 5, 0, 10, true, 5, 1, false, 1},
      // An AJAX request without the host's bit reads to the maximum at once.
      {"whole file in AJAX", 150, 0, 10, false, 100, 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Creating CUSTOMER again empties it for each case. Otherwise the 99 records of the first case
    // would add to the 100 of the second and push it over the maximum.
    ASSERT_TRUE(m_context.CreateFile(
        u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}, {"CITY", Field::kText, false}}));
    AddCustomers(c.records);
    m_source.emplace();
    m_list.emplace(m_context);
    List().maxRows = 100;
    List().options = c.options;
    List().pageRows = c.pageRows;
    List().firstPageOnly = c.firstPageOnly;
    CXError error;
    EXPECT_EQ(Source().Open(&List(), 0, 0, &m_context, &error), c.answer);
    EXPECT_EQ(List().rows.size(), c.rows);
    EXPECT_EQ(List().Column(0), Ids(1, static_cast<int64_t>(c.rows)));
    EXPECT_EQ(error.GetId(), c.limitReported ? 310123 : 0);
    if (c.limitReported) {
      EXPECT_NE(std::u16string(error.GetMessage()).find(u"(100)"), std::u16string::npos);
      EXPECT_EQ(Source().GetRowsCounted(), 100);
    }
    EXPECT_EQ(Source().GetBatchSize(), c.batch);
    // Every row holds the position of its record; the only other position left is
    // where counting goes on when more batches are to come.
    EXPECT_EQ(m_context.PositionCount(), c.rows + (Source().IsCountPending() ? 1 : 0));
    // Positions are counted in the shared context, so those of the rows are given back before the
    // next case checks its own number. The one kept for further counting belongs to the source and
    // goes when the source is replaced: the first page case ends with 12 + 1 positions, and the
    // next expects just 5.
    List().FreeRowPositions();
  }
}

TEST_F(ListRowSourceTest, CopyModeReadsInTheListsDirection) {
  // The records are added as B, A, C, an order that none of the cases expects, so reading in order
  // of entry would fail each of them.
  AddCustomer(2, "B");
  AddCustomer(3, "A");
  AddCustomer(1, "C");
  struct Case {
    const char16_t* item;
    bool ascending;
    std::vector<std::string> names;
  };
  const Case cases[] = {{u"ID", true, {"C", "B", "A"}},
                        {u"ID", false, {"A", "B", "C"}},
                        {u"NAME", true, {"A", "B", "C"}},
                        {u"NAME", false, {"C", "B", "A"}}};
  for (const Case& c : cases) {
    m_source.emplace();
    m_list.emplace(m_context);
    List().browseItem = c.item;
    List().ascending = c.ascending;
    m_context.ClearCalls();
    ASSERT_EQ(Source().Open(&List(), 0, 0, &m_context, &m_error), 1);
    EXPECT_EQ(List().Column(1), c.names);
    // The first read carries 128 and 0x400000.
    const std::string first = std::string(c.ascending ? "ReadFirst" : "ReadLast") + "(CUSTOMER," +
                              platform::Utf16ToUtf8(c.item) + ",4194432)";
    // 4194432 is 4194304 (0x400000) plus 128. The names alone cannot tell ID ascending from NAME
    // descending, since both give C, B, A; the logged call shows which item was read and from
    // which end.
    EXPECT_TRUE(Called(first)) << first;
    List().FreeRowPositions();
  }
}

TEST_F(ListRowSourceTest, VariableNamesWithAndWithoutAt) {
  DefineContent(3);
  for (const char16_t* name : {u":tab", u"@:tab"}) {
    m_source.emplace();
    m_list.emplace(m_context);
    List().file = name;
    List().sourceKind = kSourceMemoryContent;
    List().execution = &m_execution;
    m_context.ClearCalls();
    // No data context is needed for a variable.
    EXPECT_EQ(Source().Open(&List(), 0, 0, nullptr, &m_error), 1);
    // Both spellings must arrive at the lookup as the bare name: ":tab" loses one character,
    // "@:tab" two.
    EXPECT_EQ(m_execution.Lookups().back(), u"tab");
    EXPECT_EQ(List().Column(1), (std::vector<std::string>{"E1", "E2", "E3"}));
    EXPECT_TRUE(m_context.Calls().empty());  // nothing declared
  }
  // A name that only looks like a variable is a file.
  m_source.emplace();
  m_list.emplace(m_context);
  // Without the colon the at sign remains part of the name. The source tries to declare "@tab" as
  // it stands, and Open answers 0 because this test has made no such file.
  List().file = u"@tab";
  EXPECT_EQ(Source().Open(&List(), 0, 0, &m_context, &m_error), 0);
  EXPECT_TRUE(Called("DeclareSource(@tab,ID,31,0,0,128,0)"));
}

// Every answer of the per-row event, for a file loaded into memory rows and for a
// variable.
TEST_F(ListRowSourceTest, PerRowEventAnswers) {
  struct Case {
    const char* name;
    std::function<void(int64_t id, CXError*, CValue&)> answer;
    std::vector<std::string> ids;
    // What Open returns. 0 says that the load broke off, which need not be an error: the answer 2
    // gives 0 with no error set.
    int32_t fill;
    int32_t error;
  };
  // The row that ends the load is not kept itself. Stopping or a refused answer at ID 3 leaves
  // rows 1 and 2, and an error at ID 4 leaves 1 to 3.
  const Case cases[] = {
      {"no return value keeps", [](int64_t, CXError*, CValue&) {}, Ids(1, 5), 1, 0},
      {"1 keeps", [](int64_t, CXError*, CValue& r) { r.SetInt(1); }, Ids(1, 5), 1, 0},
      {"0 skips", [](int64_t id, CXError*, CValue& r) { r.SetInt(id % 2 ? 1 : 0); }, {"1", "3", "5"}, 1, 0},
      {"2 stops, keeping the rows", [](int64_t id, CXError*, CValue& r) { r.SetInt(id == 3 ? 2 : 1); }, Ids(1, 2), 0,
       0},
      {"7 is refused", [](int64_t id, CXError*, CValue& r) { r.SetInt(id == 3 ? 7 : 1); }, Ids(1, 2), 0, 310124},
      {"an error in the event",
       [](int64_t id, CXError* error, CValue&) {
         // No result is set here, which alone would keep the row; the error by itself has to end
         // the load.
         if (id == 4) error->SetError(310001);
       },
       Ids(1, 3), 0, 310001},
  };
  DefineContent(5);
  AddCustomers(5);
  for (const bool memory : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (memory ? " (variable)" : " (file)"));
      m_source.emplace();
      m_list.emplace(m_context);
      if (memory) {
        List().file = u":tab";
        List().sourceKind = kSourceMemoryContent;
        List().execution = &m_execution;
      }
      List().hostEvents[kEventPerRow] = 1;
      // The function refers to c, so it may run only within this pass; the next pass builds a new
      // list without it.
      List().rowEvent = [&](IHostContentElement* element, CXError* error, CValue& result) {
        c.answer(CurrentId(element), error, result);
      };
      CXError error;
      EXPECT_EQ(Source().Open(&List(), 0, 0, &m_context, &error), c.fill);
      EXPECT_EQ(List().Column(0), c.ids);
      EXPECT_EQ(error.GetId(), c.error);
      // The message must name the refused answer, so that the writer of the event can see which
      // value was returned.
      if (c.error == 310124) {
        EXPECT_NE(std::u16string(error.GetMessage()).find(u"7"), std::u16string::npos);
      }
      List().FreeRowPositions();
    }
  }
}

TEST_F(ListRowSourceTest, ProcedureModeNeedsTheFirstProcedure) {
  AddCustomers(3);
  List().sourceKind = kSourceBrowsedFile;
  Source().SetProcedureMode(true);
  // The 0 has to be entered: without an entry the owner hands back the source's own default, and
  // with that Open succeeds, as the next test shows.
  List().hostEvents[kEventBrowseFirst] = 0;
  EXPECT_EQ(Source().Open(&List(), 0, 0, &m_context, &m_error), 0);
  EXPECT_EQ(m_error.GetId(), 310112);
  EXPECT_NE(std::u16string(m_error.GetMessage()).find(u"<LIST1>"), std::u16string::npos);
  EXPECT_FALSE(Source().IsOpen());
}

// In procedure mode the reads are the list's browse procedures, in its direction.
TEST_F(ListRowSourceTest, ProcedureModeReadsThroughTheProcedures) {
  AddCustomers(3);
  for (const bool ascending : {true, false}) {
    m_source.emplace();
    m_list.emplace(m_context);
    List().sourceKind = kSourceBrowsedFile;
    List().ascending = ascending;
    Source().SetProcedureMode(true);
    List().procedure = [&](int32_t event) {
      // The procedures browse by NAME themselves.
      if (event == kEventBrowseFirst) (void)m_context.ReadFirst(u"CUSTOMER", u"NAME", 128);
      if (event == kEventBrowseLast) (void)m_context.ReadLast(u"CUSTOMER", u"NAME", 128);
      if (event == kEventBrowseNext) (void)m_context.ReadNext(u"CUSTOMER", u"NAME", 128);
      if (event == kEventBrowsePrevious) (void)m_context.ReadPrevious(u"CUSTOMER", u"NAME", 128);
    };
    ASSERT_EQ(Source().Open(&List(), 0, 0, &m_context, &m_error), 1);
    EXPECT_EQ(Source().ReadFirstRecord(0, &m_error), 1);
    EXPECT_EQ(Source().ReadNextRecord(nullptr, nullptr, 0), 1);
    EXPECT_EQ(Source().ReadLastRecord(), 1);
    EXPECT_EQ(Source().ReadPreviousRecord(0), 1);
    // The reads above are first, next, last and previous. A descending list turns each of them
    // round: its first read runs 23, which is the last read of an ascending list, and its next
    // read runs 22. The comparison is exact, so it also shows that Open runs no procedure.
    const std::vector<int32_t> expected =
        ascending ? std::vector<int32_t>{20, 21, 23, 22} : std::vector<int32_t>{23, 22, 20, 21};
    EXPECT_EQ(List().procedures, expected);
    // Positions are saved under the item the procedure browsed by.
    m_context.ClearCalls();
    const int32_t position = Source().SaveCurrentPosition(false);
    EXPECT_TRUE(Called("SavePosition(CUSTOMER,NAME)"));
    // The saved position belongs to the caller, who must free it.
    m_context.FreePosition(position);
  }
}

TEST_F(ListRowSourceTest, WhatCountsAsASearchValue) {
  struct Case {
    const char* name;
    std::function<void(CValue&)> make;
    bool counts;
  };
  // The bytes are captured by value because the returned function outlives this call. The cases
  // with zero bytes give an explicit length, since a plain literal would end at the first zero.
  auto binary = [](std::string bytes) {
    return [bytes](CValue& v) {
      CRefBuffer buffer;
      (void)buffer.AssignBinary(bytes.data(), static_cast<int32_t>(bytes.size()));
      RequireRefOk(v.SetBinary(buffer));
    };
  };
  // Zero bytes are no search value at a length of one or two, but count at three, and one byte
  // other than zero is enough. The number 0 counts, while an empty text does not.
  const Case cases[] = {
      {"no value", [](CValue&) {}, false},
      {"empty text", [](CValue& v) { RequireRefOk(v.SetText(u"")); }, false},
      {"text", [](CValue& v) { RequireRefOk(v.SetText(u"DU")); }, true},
      {"zero", [](CValue& v) { v.SetInt(0); }, true},
      {"one zero byte", binary(std::string(1, '\0')), false},
      {"one byte", binary("\x01"), true},
      {"two zero bytes", binary(std::string(2, '\0')), false},
      {"two bytes, second set", binary(std::string("\0\x01", 2)), true},
      {"three zero bytes", binary(std::string(3, '\0')), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CValue value;
    c.make(value);
    // The source has not been opened, so the value is judged by itself, without a file.
    Source().SetSearchValue(value);
    EXPECT_EQ(Source().HasSearchValue(), c.counts);
  }
  Source().SetSearchValue(CValue());
}

// Adds names whose order differs from that of their records: by NAME the file reads 5, 2, 4, 3, 1,
// with DUPONT twice at records 2 and 4. The list settings are made on the list built at the start,
// so a test that emplaces a new one must make them again.
class ListSearchTest : public ListRowSourceTest {
 protected:
  void SetUp() override {
    ListRowSourceTest::SetUp();
    AddCustomer(1, "MARTIN");
    AddCustomer(2, "DUPONT");
    AddCustomer(3, "DURAND");
    AddCustomer(4, "DUPONT");
    AddCustomer(5, "BERNARD");
    List().browseItem = u"NAME";
    List().sourceKind = kSourceBrowsedFile;
  }
  std::string CurrentName() { return m_context.Buffer(u"CUSTOMER")[1].bytes; }
  void Search(const char16_t* text) {
    CValue value;
    RequireRefOk(value.SetText(text));
    Source().SetSearchValue(value);
  }
};

TEST_F(ListSearchTest, SearchSeeksEqualRecords) {
  ASSERT_EQ(Source().Open(&List(), 0, 0, &m_context, &m_error), 1);
  Search(u"DUPONT");
  ASSERT_EQ(Source().ReadFirstRecord(0, &m_error), 1);
  EXPECT_EQ(m_context.RecordNumber(u"CUSTOMER"), 2);
  EXPECT_EQ(Source().ReadNextRecord(nullptr, nullptr, 0), 1);
  EXPECT_EQ(m_context.RecordNumber(u"CUSTOMER"), 4);
  EXPECT_EQ(Source().ReadNextRecord(nullptr, nullptr, 0), 0);  // DURAND is not equal
  // With a search value the last read finds the last equal record, here 4; the last record of the
  // whole file by NAME would be MARTIN, record 1.
  EXPECT_EQ(Source().ReadLastRecord(), 1);
  EXPECT_EQ(m_context.RecordNumber(u"CUSTOMER"), 4);
  EXPECT_TRUE(Called("SeekFirst(CUSTOMER,NAME)"));
  // An empty text is no search value: the plain first read.
  Search(u"");
  ASSERT_EQ(Source().ReadFirstRecord(0, &m_error), 1);
  EXPECT_EQ(CurrentName(), "BERNARD");
  Source().SetSearchValue(CValue());
}

// With bit 4 a text search value shows every record whose item begins with it; an
// item of another type is filtered on the value exactly.
TEST_F(ListSearchTest, PrefixFilterShowsTheRecordsThatBeginWithTheText) {
  struct Case {
    int32_t itemType;
    const char16_t* search;
    std::vector<std::string> names;
  };
  // For type 2, DU matches both DUPONT records and DURAND, and DUR only DURAND. For type 29 the
  // same DU equals no whole name and finds nothing, while DUPONT finds its two records.
  const Case cases[] = {{2, u"DU", {"DUPONT", "DUPONT", "DURAND"}},
                        {2, u"DUR", {"DURAND"}},
                        {2, u"X", {}},
                        {29, u"DU", {}},
                        {29, u"DUPONT", {"DUPONT", "DUPONT"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.search) + " type " + std::to_string(c.itemType));
    m_source.emplace();
    m_list.emplace(m_context);
    List().browseItem = u"NAME";
    List().sourceKind = kSourceBrowsedFile;
    List().options = kListOptionPrefixSearch;
    // The type is kept in the shared context and outlasts source and list, so each case sets its
    // own before Open.
    m_context.SetItemType(u"CUSTOMER", u"NAME", c.itemType);
    ASSERT_EQ(Source().Open(&List(), 0, 0, &m_context, &m_error), 1);
    Search(c.search);
    std::vector<std::string> names;
    for (int32_t found = Source().ReadFirstRecord(0, &m_error); found;
         found = Source().ReadNextRecord(nullptr, nullptr, 0)) {
      names.push_back(CurrentName());
    }
    EXPECT_EQ(names, c.names);
    // The search value is removed while the source is still open, because undoing the filter works
    // on the file. After Close no position may remain from either step.
    Source().SetSearchValue(CValue());
    Source().Close();
    EXPECT_EQ(m_context.PositionCount(), 0U);
  }
}

// Removing the search value undoes the filter: the position saved before it comes
// back (mode 8), then the one the file had just before the removal (mode 0).
TEST_F(ListSearchTest, RemovingThePrefixFilterRestoresThePositions) {
  List().options = kListOptionPrefixSearch;
  m_context.SetItemType(u"CUSTOMER", u"NAME", 2);
  ASSERT_EQ(Source().Open(&List(), 0, 0, &m_context, &m_error), 1);
  // Places the file on record 5, so that the position saved ahead of the filter differs from
  // record 4, where the filtered reading ends.
  ASSERT_TRUE(m_context.Read(u"CUSTOMER", 5));  // BERNARD, before the filter
  Search(u"DU");
  ASSERT_EQ(Source().ReadFirstRecord(0, &m_error), 1);
  ASSERT_EQ(Source().ReadNextRecord(nullptr, nullptr, 0), 1);  // the second DUPONT
  ASSERT_EQ(m_context.RecordNumber(u"CUSTOMER"), 4);
  m_context.ClearCalls();
  Source().SetSearchValue(CValue());
  std::vector<std::string> calls;
  for (const std::string& call : m_context.Calls()) {
    if (call.rfind("ResetFilter", 0) == 0 || call.rfind("SavePosition", 0) == 0 ||
        call.rfind("RestorePosition", 0) == 0) {
      calls.push_back(call);
    }
  }
  // The order matters: the filter goes first, then the place at record 4 is saved, then the two
  // restores follow. With the restores the other way round the file would end on record 5 instead
  // of 4.
  ASSERT_EQ(calls.size(), 4U);
  EXPECT_EQ(calls[0], "ResetFilter(CUSTOMER,NAME)");
  EXPECT_EQ(calls[1], "SavePosition(CUSTOMER,)");
  // The number of the position is not known to the test, so only the part from the comma on, the
  // mode, is compared.
  EXPECT_EQ(calls[2].substr(calls[2].find(',')), ",8)");
  EXPECT_EQ(calls[3].substr(calls[3].find(',')), ",0)");
  // The file stands where it stood before the removal, the filter is gone and no
  // position is left behind.
  EXPECT_EQ(m_context.RecordNumber(u"CUSTOMER"), 4);
  EXPECT_EQ(m_context.PositionCount(), 0U);
  std::u16string item;
  EXPECT_FALSE(Source().GetFilterItem(item));
  ASSERT_EQ(Source().ReadFirstRecord(0, &m_error), 1);
  EXPECT_EQ(CurrentName(), "BERNARD");
}

TEST_F(ListSearchTest, ReadingOnFromARemovedRecord) {
  List().browseItem = u"ID";
  ASSERT_EQ(Source().Open(&List(), 0, 0, &m_context, &m_error), 1);
  ASSERT_EQ(Source().ReadFirstRecord(0, &m_error), 1);
  ASSERT_EQ(Source().ReadNextRecord(nullptr, nullptr, 0), 1);
  ASSERT_TRUE(m_context.Delete(u"CUSTOMER"));  // record 2 goes
  int32_t variant = 0;
  // The record under the file is gone, but reading goes on from its place: the answer is record 3,
  // neither a failure nor a fresh start at record 1. The variant changes from 0 to 1 in this case.
  EXPECT_EQ(Source().ReadNextRecord(nullptr, &variant, 0), 1);
  EXPECT_EQ(variant, 1);
  EXPECT_EQ(m_context.RecordNumber(u"CUSTOMER"), 3);
}

TEST_F(ListSearchTest, SkipsAndDataErrorsOfFollowingReads) {
  List().browseItem = u"ID";
  ASSERT_EQ(Source().Open(&List(), 0, 0, &m_context, &m_error), 1);
  ASSERT_EQ(Source().ReadFirstRecord(0, &m_error), 1);
  // A skip of 0 succeeds and stays on record 1. From there 3 forward gives record 4 and 2 back
  // gives record 2; 10 forward would pass the fifth and last record and answers 0.
  EXPECT_EQ(Source().SkipForward(0), 1);
  EXPECT_EQ(Source().SkipForward(3), 1);
  EXPECT_EQ(m_context.RecordNumber(u"CUSTOMER"), 4);
  EXPECT_EQ(Source().SkipBackward(2), 1);
  EXPECT_EQ(m_context.RecordNumber(u"CUSTOMER"), 2);
  EXPECT_EQ(Source().SkipForward(10), 0);
  // Which codes of a failed following read the list hears of.
  struct Case {
    int32_t code;
    bool told;
  };
  // The read itself answers 0 for each code. The only difference is the report: 70019 and 70021
  // fail without a word to the list, and the other four are reported once.
  const Case cases[] = {{70034, true}, {70150, true}, {70199, true}, {70311, true}, {70019, false}, {70021, false}};
  for (const Case& c : cases) {
    List().dataErrors.clear();
    m_context.FailNextRead(c.code);
    EXPECT_EQ(Source().ReadNextRecord(nullptr, nullptr, 0), 0);
    EXPECT_EQ(List().dataErrors.size(), c.told ? 1U : 0U) << c.code;
  }
}

TEST_F(ListSearchTest, EmptinessFollowsTheFile) {
  ASSERT_TRUE(m_context.CreateFile(u"EMPTY", {{"ID", Field::kInteger, true}}));
  List().file = u"EMPTY";
  List().browseItem = u"ID";
  // An empty file still opens with 1: the answer tells that the file is bound, not that it has
  // rows.
  ASSERT_EQ(Source().Open(&List(), 0, 0, &m_context, &m_error), 1);
  EXPECT_FALSE(Source().MayHaveRows());
  EXPECT_EQ(Source().ReadFirstRecord(0, &m_error), 0);
  EXPECT_TRUE(Source().IsAtStart());
  ASSERT_TRUE(m_context.SetBuffer(u"EMPTY", {Field::Integer(1)}));
  ASSERT_NE(m_context.Add(u"EMPTY"), 0);
  // A file that had no records and has some now must be reloaded.
  EXPECT_EQ(Source().RefreshIfChanged(), 0);
  EXPECT_TRUE(Source().MayHaveRows());
  // The first call has taken note of the new record, so the second finds no further change and
  // answers 1, although nothing was reloaded in between.
  EXPECT_EQ(Source().RefreshIfChanged(), 1);
}

TEST_F(ListSearchTest, UnbindingClosesOrReleasesTheFile) {
  ASSERT_TRUE(m_context.CreateFile(u"TMP$1", {{"ID", Field::kInteger, true}}));
  struct Case {
    const char16_t* file;
    int32_t kind;
    const char* call;
  };
  // The name alone does not decide: TMP$1 is closed with kind 3, but released with kinds 0 and 51,
  // just as CUSTOMER is with kind 0.
  const Case cases[] = {{u"CUSTOMER", 0, "ReleaseSource(0,CUSTOMER,0,8,1,0)"},
                        {u"TMP$1", 0, "ReleaseSource(0,TMP$1,0,8,1,0)"},
                        {u"TMP$1", 51, "ReleaseSource(0,TMP$1,0,8,1,0)"},
                        {u"TMP$1", 3, "CloseFile(TMP$1)"}};
  for (const Case& c : cases) {
    m_source.emplace();
    List().file = c.file;
    List().browseItem = u"ID";
    m_context.SetFileKind(c.file, c.kind);
    ASSERT_EQ(Source().Open(&List(), 0, 0, &m_context, &m_error), 1);
    m_context.ClearCalls();
    Source().Unbind();
    EXPECT_TRUE(Called(c.call)) << c.call;
    EXPECT_FALSE(Source().IsOpen());
    // Unbinding must also give back the source's hold on the data context, whichever way the file
    // was let go.
    EXPECT_EQ(m_context.References(), 0);
  }
}

TEST_F(ListSearchTest, ClosingDuringTheRowEventStopsTheRead) {
  List().sourceKind = kSourceCopiedFile;
  List().browseItem = u"ID";
  List().hostEvents[kEventPerRow] = 1;
  List().rowEvent = [&](IHostContentElement*, CXError*, CValue&) {
    // Closes the source from inside the event, while Open is still running. Open must notice this
    // on return from the event: it answers 0, the row of ID 3 is not kept, and rows 1 and 2
    // remain.
    if (CurrentId(nullptr) == 3) Source().Close();
  };
  EXPECT_EQ(Source().Open(&List(), 0, 0, &m_context, &m_error), 0);
  EXPECT_EQ(List().Column(0), Ids(1, 2));
  EXPECT_FALSE(Source().IsOpen());
  // The rows belong to the list and outlive the closed source, so their positions still have to be
  // freed here.
  List().FreeRowPositions();
}

}  // namespace
}  // namespace qz::test
