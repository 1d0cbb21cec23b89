// The row source base over the stand-in host: reading a file into a control (limits,
// direction, errors of the data context), positions, writing rows back, and memory
// content through each enumeration the host may offer.
#include <gtest/gtest.h>

#include "controls/lists/RowSourceBase.h"
#include "controls/lists/tests/RowSourceTestSupport.h"

namespace qz::test {
namespace {

class RowSourceBaseTest : public RowSourceFixture {
 protected:
  CTestRowClient m_list{m_context};
  CRowSourceBase m_source;
  CXError m_error;
};

// A fill holds the first record plus at most GetMaxRows further records (one more
// than the maximum, which the callers use to tell that the file holds more).
TEST_F(RowSourceBaseTest, ReadAllStopsOneRecordBeyondTheMaximum) {
  struct Case {
    int64_t records;
    int64_t max;
    size_t rows;
  };
  const Case cases[] = {{10, 3, 4}, {4, 3, 4}, {3, 3, 3}, {2, 3, 2}, {0, 3, 0}, {5, 0, 1}, {5, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("records " + std::to_string(c.records) + ", max " + std::to_string(c.max));
    ASSERT_TRUE(m_context.CreateFile(
        u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}, {"CITY", Field::kText, false}}));
    AddCustomers(c.records);
    CTestRowClient list(m_context);
    list.maxRows = c.max;
    CRowSourceBase source;
    CXError error;
    EXPECT_EQ(source.Open(&list, 0, &m_context, &error), 1);
    EXPECT_TRUE(error.IsCleared());
    EXPECT_EQ(list.rows.size(), c.rows);
    EXPECT_TRUE(source.IsOpen());
    list.FreeRowPositions();
  }
}

TEST_F(RowSourceBaseTest, DirectionDecidesTheReadsAndTheOrder) {
  AddCustomer(2, "B");
  AddCustomer(3, "A");
  AddCustomer(1, "C");
  for (const bool ascending : {true, false}) {
    CTestRowClient list(m_context);
    list.ascending = ascending;
    CRowSourceBase source;
    m_context.ClearCalls();
    ASSERT_EQ(source.Open(&list, 0, &m_context, &m_error), 1);
    EXPECT_EQ(list.Column(0), ascending ? Ids(1, 3) : Ids(3, 1));
    // The first read carries 0x400000; the following ones plain 128.
    EXPECT_TRUE(Called(ascending ? "ReadFirst(CUSTOMER,ID,4194432)" : "ReadLast(CUSTOMER,ID,4194432)"));
    EXPECT_TRUE(Called(ascending ? "ReadNext(CUSTOMER,ID,128)" : "ReadPrevious(CUSTOMER,ID,128)"));
    list.FreeRowPositions();
  }
}

TEST_F(RowSourceBaseTest, OpeningDeclaresTheSourceAndOpensTheFile) {
  AddCustomers(2);
  m_list.writeCapabilities = kRowsModify;
  m_source.SetReadAheadHint(4000);
  ASSERT_EQ(m_source.Open(&m_list, kOpenDeclareOption, &m_context, &m_error), 1);
  const std::vector<std::string> expected{"DeclareSource(CUSTOMER,ID,31,1,8192,128,0)",
                                          "SetReadAheadHint(CUSTOMER,4000)", "OpenFile(CUSTOMER,0,2)"};
  ASSERT_GE(m_context.Calls().size(), 3U);
  EXPECT_EQ(std::vector<std::string>(m_context.Calls().begin(), m_context.Calls().begin() + 3), expected);
  // The row source holds one reference on the context until it goes.
  EXPECT_EQ(m_context.References(), 1);
  m_list.FreeRowPositions();
}

TEST_F(RowSourceBaseTest, SourcesThatCannotOpenLeaveItClosed) {
  // An unknown file: the context's error reaches the caller.
  m_list.file = u"NOSUCHFILE";
  EXPECT_EQ(m_source.Open(&m_list, 0, &m_context, &m_error), 0);
  EXPECT_FALSE(m_source.IsOpen());
  EXPECT_NE(std::u16string(m_error.GetMessage()).find(u"unknown file"), std::u16string::npos);
  // An empty name opens nothing and declares nothing.
  m_context.ClearCalls();
  m_list.file.clear();
  CXError error;
  EXPECT_EQ(m_source.Open(&m_list, 0, &m_context, &error), 0);
  EXPECT_TRUE(error.IsCleared());
  EXPECT_TRUE(m_context.Calls().empty());
  // No data context and no memory content.
  m_list.file = u"CUSTOMER";
  EXPECT_EQ(m_source.Open(&m_list, 0, nullptr, &error), 0);
}

// Which codes of a failed read reach the caller's error object.
TEST_F(RowSourceBaseTest, FailedReadsCopyOnlyTheListedCodes) {
  AddCustomers(3);
  struct Case {
    bool first;
    int32_t code;
    bool copied;
  };
  const Case cases[] = {{true, 70034, true},  {true, 70021, true},  {true, 70052, true},  {true, 70007, true},
                        {true, 70199, true},  {true, 70311, true},  {true, 73001, true},  {true, 70202, true},
                        {true, 70019, false}, {true, 70150, false}, {false, 70034, true}, {false, 70199, true},
                        {false, 70019, true}, {false, 70021, false}};
  ASSERT_EQ(m_source.Open(&m_list, 0, &m_context, &m_error), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.first ? " first" : " next"));
    CXError error;
    if (!c.first) {
      ASSERT_EQ(m_source.ReadFirst(0, &error), 1);
    }
    m_context.FailNextRead(c.code);
    EXPECT_EQ(c.first ? m_source.ReadFirst(0, &error) : m_source.ReadNext(&error), 0);
    EXPECT_EQ(!error.IsCleared(), c.copied);
  }
  m_list.FreeRowPositions();
}

TEST_F(RowSourceBaseTest, ReadAllFailsOnlyWhenTheFirstReadLeftAnError) {
  AddCustomers(3);
  m_context.FailNextRead(70034);
  EXPECT_EQ(m_source.Open(&m_list, 0, &m_context, &m_error), 0);
  EXPECT_FALSE(m_source.IsOpen());
  CXError error;
  m_context.FailNextRead(70019);  // silent on a first read
  EXPECT_EQ(m_source.Open(&m_list, 0, &m_context, &error), 1);
  EXPECT_TRUE(error.IsCleared());
  EXPECT_TRUE(m_list.rows.empty());
}

TEST_F(RowSourceBaseTest, KeepPositionFlagLeavesTheFileWhereItWas) {
  AddCustomers(5);
  ASSERT_TRUE(m_context.Read(u"CUSTOMER", 4));
  ASSERT_EQ(m_source.Open(&m_list, kOpenKeepPosition, &m_context, &m_error), 1);
  EXPECT_EQ(m_list.rows.size(), 5U);
  EXPECT_EQ(m_context.RecordNumber(u"CUSTOMER"), 4);
  m_list.FreeRowPositions();
  EXPECT_EQ(m_context.PositionCount(), 0U);  // the kept position was freed by its restore
}

TEST_F(RowSourceBaseTest, RestoreModeBits) {
  AddCustomers(2);
  ASSERT_EQ(m_source.Open(&m_list, 0, &m_context, &m_error), 1);
  struct Case {
    int32_t mode;
    int32_t flags;
    bool inRefresh;
    int32_t passed;
  };
  const Case cases[] = {{2, 0, false, 10}, {2, 0x4000, false, 2}, {2, 0x6000, false, 10},
                        {10, 0, true, 2},  {2, 0x2000, true, 10}, {0, 0, false, 8}};
  for (const Case& c : cases) {
    m_source.SetInRefresh(c.inRefresh);
    m_context.ClearCalls();
    EXPECT_EQ(m_source.RestorePosition(m_list.rows[0].position, c.mode, c.flags), 1);
    EXPECT_EQ(m_context.Calls(), std::vector<std::string>{"RestorePosition(" + std::to_string(m_list.rows[0].position) +
                                                          "," + std::to_string(c.passed) + ")"});
  }
  m_source.SetInRefresh(false);
  // A position freed in the meantime is not restored when validity is asked for.
  int32_t copy = -1;
  ASSERT_EQ(m_source.CopyPosition(&copy, m_list.rows[1].position), 1);
  EXPECT_EQ(m_source.SamePosition(copy, m_list.rows[1].position), 1);
  EXPECT_EQ(m_source.SamePosition(copy, m_list.rows[0].position), 0);
  m_source.FreePosition(copy);
  EXPECT_EQ(m_source.RestorePosition(copy, 2, kRestoreIfValid), 0);
  EXPECT_EQ(m_source.RestorePosition(-1, 2, 0), 0);
  m_list.FreeRowPositions();

  // Without a data context every position operation is neutral.
  CRowSourceBase closed;
  int32_t out = 5;
  EXPECT_FALSE(closed.SavePosition(&out, u"CUSTOMER", u"ID"));
  EXPECT_EQ(out, -1);
  EXPECT_EQ(closed.RestorePosition(1, 2, 0), 0);
  EXPECT_EQ(closed.RecordCount(u"CUSTOMER"), 0);
  EXPECT_EQ(closed.RestoreRowPosition(0), 0);
}

TEST_F(RowSourceBaseTest, WriteBackReportsAFailedWrite) {
  AddCustomers(3);
  m_list.writeCapabilities = kRowsModify | kRowsAdd | kRowsDelete;
  ASSERT_EQ(m_source.Open(&m_list, 0, &m_context, &m_error), 1);
  // A changed row goes back to its record.
  m_list.rows[1].values[1] = u"CHANGED";
  CXError error;
  EXPECT_EQ(m_source.WriteBackRow(1, &error), 1);
  std::vector<Field> record;
  ASSERT_TRUE(m_context.Database().Read(0, 2, record));
  EXPECT_EQ(record[1].bytes, "CHANGED");
  // A row whose record cannot be found again: the failure and its reason reach the
  // caller, and nothing is written.
  m_context.FreePosition(m_list.rows[2].position);
  m_list.rows[2].position = 12345;
  m_list.rows[2].values[1] = u"LOST";
  EXPECT_EQ(m_source.WriteBackRow(2, &error), 0);
  EXPECT_NE(std::u16string(error.GetMessage()).find(u"unknown position"), std::u16string::npos);
  m_list.rows[2].position = -1;
  // A value the record cannot take: the client's reason reaches the caller.
  error.Clear();
  m_list.rows[1].values[0] = u"not a number";
  EXPECT_EQ(m_source.WriteBackRow(1, &error), 0);
  EXPECT_EQ(error.GetId(), 310603);
  m_list.rows[1].values[0] = u"2";
  // Insertion stores the row and takes the record's values and position back.
  m_list.rows.push_back({{u"9", u"NEW"}, -1, nullptr});
  EXPECT_EQ(m_source.InsertRow(3, &error), 1);
  EXPECT_EQ(m_context.RecordCount(u"CUSTOMER"), 4);
  EXPECT_NE(m_list.rows[3].position, -1);
  // Deletion removes the row's record.
  EXPECT_EQ(m_source.DeleteRow(0, &error), 1);
  EXPECT_EQ(m_context.RecordCount(u"CUSTOMER"), 3);
  m_list.FreeRowPositions();
}

TEST_F(RowSourceBaseTest, WritesWithoutTheCapabilityDoNothing) {
  AddCustomers(1);
  ASSERT_EQ(m_source.Open(&m_list, 0, &m_context, &m_error), 1);
  m_list.rows[0].values[1] = u"CHANGED";
  m_context.ClearCalls();
  EXPECT_EQ(m_source.WriteBackRow(0, &m_error), 1);
  EXPECT_EQ(m_source.InsertRow(0, &m_error), 1);
  EXPECT_EQ(m_source.DeleteRow(0, &m_error), 1);
  EXPECT_TRUE(m_context.Calls().empty());
  EXPECT_EQ(m_context.RecordCount(u"CUSTOMER"), 1);
  m_list.FreeRowPositions();
}

TEST_F(RowSourceBaseTest, UnreadableItemBecomesTheMarkerTextAndIsReported) {
  AddCustomers(1);
  ASSERT_EQ(m_source.Open(&m_list, 0, &m_context, &m_error), 1);
  ASSERT_EQ(m_source.ReadFirst(0, &m_error), 1);
  CValue value;
  m_source.ReadItemValue(value, u"NAME");
  EXPECT_EQ(std::u16string(value.GetTextPtr()), u"N1");
  m_source.ReadItemValue(value, u"NOSUCHITEM");
  EXPECT_EQ(std::u16string(value.GetTextPtr()), u"#####");
  ASSERT_EQ(m_list.reports.size(), 1U);
  EXPECT_EQ(m_list.reports[0].rfind("0:310603:", 0), 0U) << m_list.reports[0];
  EXPECT_NE(m_list.reports[0].find("NOSUCHITEM"), std::string::npos);
  m_list.FreeRowPositions();
}

TEST_F(RowSourceBaseTest, RowLimitCountIsGroupedByThousands) {
  CXError error;
  CRowSourceBase::ReportRowLimit(&error, 100000);
  EXPECT_EQ(error.GetId(), 310123);
  EXPECT_NE(std::u16string(error.GetMessage()).find(u"(100 000)"), std::u16string::npos);
  CRowSourceBase::ReportRowLimit(nullptr, 5);  // nothing to write into
}

TEST_F(RowSourceBaseTest, RangeItemTypes) {
  m_context.SetItemType(u"CUSTOMER", u"NAME", 2);
  EXPECT_TRUE(CRowSourceBase::IsRangeItemType(&m_context, u"CUSTOMER", u"ID"));  // 1
  EXPECT_FALSE(CRowSourceBase::IsRangeItemType(&m_context, u"CUSTOMER", u"NAME"));
  EXPECT_FALSE(CRowSourceBase::IsRangeItemType(&m_context, u"CUSTOMER", u"NONE"));
  EXPECT_FALSE(CRowSourceBase::IsRangeItemType(&m_context, u"NOFILE", u"ID"));
}

// ---------------------------------------------------------------------------
// Memory content

class MemoryContentTest : public RowSourceFixture {
 protected:
  // A content of three elements whose slot `missing` (when in range) is empty.
  standin::CStandinContent* MakeContent(int32_t enumeration, int missing = -1) {
    auto* content = new standin::CStandinContent(enumeration);
    for (int i = 0; i < 3; ++i) {
      const std::map<std::u16string, std::u16string> values{{u"ID", std::u16string(1, u'1' + i)},
                                                            {u"NAME", u"E" + std::u16string(1, u'1' + i)}};
      content->Add(i == missing ? nullptr : &values);
    }
    m_execution.Define(u"tab", content);
    content->Release();
    return content;
  }
  void UseContent() {
    m_list.memoryContent = true;
    m_list.file = u":tab";
    m_list.execution = &m_execution;
  }
  standin::CStandinContentContext m_execution;
  CTestRowClient m_list{m_context};
  CXError m_error;
};

TEST_F(MemoryContentTest, EveryEnumerationReadsTheElementsInOrder) {
  for (int32_t enumeration = 1; enumeration <= 5; ++enumeration) {
    for (const bool keyed : {false, true}) {
      SCOPED_TRACE("E" + std::to_string(enumeration) + (keyed ? " keyed" : ""));
      standin::CStandinContent* content = MakeContent(enumeration);
      CTestRowClient list(m_context);
      list.memoryContent = true;
      list.file = u":tab";
      list.execution = &m_execution;
      list.usesKeyed = keyed;
      CRowSourceBase source;
      CXError error;
      // The content is looked up without its marker; no data context is needed.
      // The keyed reading needs an enumeration with indexes (E3 to E5).
      if (keyed && enumeration < 3) {
        EXPECT_EQ(source.Open(&list, 0, nullptr, &error), 0);
        EXPECT_EQ(error.GetId(), 310132);
        continue;
      }
      EXPECT_EQ(source.Open(&list, 0, nullptr, &error), 1);
      EXPECT_EQ(m_execution.Lookups().back(), u"tab");
      EXPECT_EQ(list.Column(1), (std::vector<std::string>{"E1", "E2", "E3"}));
      EXPECT_EQ(source.IsKeyedContent(), keyed && enumeration >= 3);
      EXPECT_EQ(content->OpenEnumerations(), 0);
      EXPECT_EQ(list.OpenBindings(), 0);
      // Every row keeps its element: one reference each besides the content's.
      for (size_t i = 0; i < 3; ++i) EXPECT_EQ(content->At(i)->References(), 2);
    }
  }
}

TEST_F(MemoryContentTest, MissingElementEndsTheFillWithFailure) {
  MakeContent(4, 1);
  UseContent();
  CRowSourceBase source;
  EXPECT_EQ(source.Open(&m_list, 0, nullptr, &m_error), 0);
  EXPECT_FALSE(source.IsOpen());
  EXPECT_EQ(m_list.Column(1), std::vector<std::string>{"E1"});  // the rows read stay
}

TEST_F(MemoryContentTest, ContentsThatCannotBeReadGiveNumberedErrors) {
  UseContent();
  struct Case {
    int32_t enumeration;
    int32_t version;
    int32_t keyed;
    bool usesKeyed;
    bool requiresKeyed;
    int32_t error;
    size_t rows;
  };
  const Case cases[] = {
      {0, 4, 1, false, false, 310132, 0},                                    // nothing to enumerate
      {0, 4, 1, true, false, 310132, 0},  {4, 4, 0, true, true, 310139, 0},  // keys required, the content has none
      {5, 3, 0, true, true, 310139, 0},   {4, 4, 0, true, false, 0, 3},      // without keys: read plainly
      {4, 3, 0, true, true, 0, 3},  // before version 4 the flags are not asked: keyed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("E" + std::to_string(c.enumeration) + " v" + std::to_string(c.version));
    standin::CStandinContent* content = MakeContent(c.enumeration);
    content->SetVersion(c.version);
    content->SetKeyFlags(c.keyed, c.keyed);
    CTestRowClient list(m_context);
    list.memoryContent = true;
    list.file = u":tab";
    list.execution = &m_execution;
    list.usesKeyed = c.usesKeyed;
    list.requiresKeyed = c.requiresKeyed;
    CRowSourceBase source;
    CXError error;
    EXPECT_EQ(source.Open(&list, 0, nullptr, &error), c.error == 0 ? 1 : 0);
    EXPECT_EQ(error.GetId(), c.error);
    EXPECT_EQ(list.rows.size(), c.rows);
    if (c.error) {
      EXPECT_NE(std::u16string(error.GetMessage()).find(u"<tab>"), std::u16string::npos);
    }
  }
}

TEST_F(MemoryContentTest, UnknownVariableNamesTheContentAndTheControl) {
  UseContent();
  m_list.file = u":nothing";
  CRowSourceBase source;
  EXPECT_EQ(source.Open(&m_list, 0, nullptr, &m_error), 0);
  const std::u16string message = m_error.GetMessage();
  EXPECT_NE(message.find(u"<nothing>"), std::u16string::npos);
  EXPECT_NE(message.find(u"<LIST1>"), std::u16string::npos);
  EXPECT_NE(message.find(u"Unknown variable."), std::u16string::npos);
  EXPECT_EQ(m_error.GetSeverity(), kSeverityError);
}

TEST_F(MemoryContentTest, WriteBackAndInsertionReachTheElements) {
  standin::CStandinContent* content = MakeContent(1);
  UseContent();
  m_list.writeCapabilities = kRowsModify | kRowsAdd | kRowsDelete;
  CRowSourceBase source;
  ASSERT_EQ(source.Open(&m_list, 0, nullptr, &m_error), 1);
  m_list.rows[0].values[1] = u"CHANGED";
  EXPECT_EQ(source.WriteBackRow(0, &m_error), 1);
  EXPECT_EQ(content->At(0)->Values()[u"NAME"], u"CHANGED");
  m_list.rows.push_back({{u"4", u"E4"}, -1, nullptr});
  EXPECT_EQ(source.InsertRow(3, &m_error), 1);
  ASSERT_EQ(content->Size(), 4U);
  EXPECT_EQ(content->At(3)->Values()[u"NAME"], u"E4");
  // Deleting leaves the content as it is.
  EXPECT_EQ(source.DeleteRow(0, &m_error), 1);
  EXPECT_EQ(content->Size(), 4U);
  // A content that cannot grow: the insertion fails and says why.
  content->RefuseAppend();
  CXError error;
  EXPECT_EQ(source.InsertRow(3, &error), 0);
  EXPECT_EQ(error.GetSeverity(), kSeverityError);
  EXPECT_EQ(content->Size(), 4U);
}

}  // namespace
}  // namespace qz::test
