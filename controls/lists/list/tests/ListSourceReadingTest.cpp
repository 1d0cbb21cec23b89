// A list bound to a file of the stand-in database reads its records through its row
// source: the per-row event decides for each record whether the list keeps it, skips
// it or stops there; the filter value keeps the records that hold it; a file that
// cannot be opened leaves the list empty with the data context's error.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/lists/list/ListControl.h"
#include "controls/lists/tests/ListWindowTestSupport.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"
#include "platform/TextCodec.h"
#include "standins/host/StandinDataContext.h"

namespace qz::test {
namespace list_source_reading_test {

using standin::data::Field;

class CFileList final : public CListControl {
 public:
  CFileList() : CListControl(nullptr) { SetName(u"LISTE"); }
  IHostRecordContext* RecordContext() override { return context; }
  IHostRecordContext* context = nullptr;
};

using ListPtr = std::unique_ptr<CFileList, void (*)(CElement*)>;

class ListSourceReadingTest : public ElementFixture {
 protected:
  void SetUp() override {
    ElementFixture::SetUp();
    DefaultHostObjectHolder().Attach(Host(), nullptr);
    ASSERT_TRUE(m_context.CreateFile(u"CUSTOMER", {{"ID", Field::kInteger, true}, {"NAME", Field::kText, true}}));
    m_context.BeginBulk();
    for (int64_t i = 1; i <= 40; ++i) {
      ASSERT_TRUE(m_context.SetBuffer(u"CUSTOMER", {Field::Integer(i), Field::Text("N" + std::to_string(i))}));
      ASSERT_NE(m_context.Add(u"CUSTOMER"), 0);
    }
    m_context.EndBulk();
  }
  void TearDown() override {
    m_exec.SetEventHook(nullptr, nullptr);
    ElementFixture::TearDown();
  }
  ListPtr BoundList(int32_t kind, int32_t page) {
    ListPtr list(new CFileList(), [](CElement* e) { e->Release(); });
    list->context = &m_context;
    list->SetSourceName(u"CUSTOMER");
    list->SetBrowseItem(u"ID");
    list->SetDisplayItem(u"NAME");
    list->SetPageSize(page);
    list->SetSourceKind(kind);
    return list;
  }
  static std::vector<std::string> Rows(CListControl& list) {
    std::vector<std::string> rows;
    for (int64_t r = 0; r < list.GetRowCount(); ++r) rows.push_back(platform::Utf16ToUtf8(list.GetRowText(r)));
    return rows;
  }

  standin::CStandinDataContext m_context;
};

// The per-row event of each record read: odd IDs kept, even ones skipped, the reading
// stopped at ID 15. The records the event passed over are not rows; the reading goes
// on in batches after them and ends where the event stopped it.
TEST_F(ListSourceReadingTest, ThePerRowEventKeepsSkipsOrStops) {
  struct CHook {
    standin::CStandinDataContext* context;
    standin::HostExecutionClient* exec;
    CListControl* list = nullptr;
    int32_t runs = 0;
    bool elementSeen = false;
  } hook{&m_context, &m_exec};
  m_exec.SetAnswer("QueryFlag", 1);
  m_exec.SetEventHook(
      [](void* argument, int32_t event) {
        auto& state = *static_cast<CHook*>(argument);
        if ((event & 0xFFFF) != kEventPerRow) return;
        ++state.runs;
        state.elementSeen |= state.list->GetRowEventElement() != nullptr;
        const int64_t id = state.context->CurrentRecordNumber(u"CUSTOMER");
        state.exec->SetAnswer("EventResult", id >= 15 ? kRowStop : (id % 2 ? kRowKeep : kRowSkip));
      },
      &hook);
  for (const int32_t kind : {kSourceBrowsedFile, kSourceCopiedFile}) {
    SCOPED_TRACE(kind);
    ListPtr list = BoundList(kind, 3);
    hook.list = list.get();
    hook.runs = 0;
    list->Refresh(2, nullptr);
    if (kind == kSourceBrowsedFile) {
      // The first record and a page and one row more after it: five kept rows, nine
      // records seen.
      EXPECT_EQ(Rows(*list), (std::vector<std::string>{"N1", "N3", "N5", "N7", "N9"}));
      EXPECT_EQ(hook.runs, 9);
      EXPECT_TRUE(list->HasRecordsLeft());
    }
    EXPECT_EQ(list->ComputeRowCount(-1), 7);
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"N1", "N3", "N5", "N7", "N9", "N11", "N13"}));
    EXPECT_FALSE(list->HasRecordsLeft());
    // A browsed file counts its rows and reads those it shows apart: some records
    // meet the event twice.
    if (kind == kSourceBrowsedFile) {
      EXPECT_GE(hook.runs, 15);
    } else {
      EXPECT_EQ(hook.runs, 15);
    }
    EXPECT_FALSE(hook.elementSeen);  // a file's record has no element
    EXPECT_EQ(list->GetRowEventElement(), nullptr);
  }
}

// Without code for the event nothing runs and every record is a row.
TEST_F(ListSourceReadingTest, WithoutAnEventEveryRecordIsARow) {
  ListPtr list = BoundList(kSourceBrowsedFile, 5);
  list->Refresh(2, nullptr);
  EXPECT_TRUE(list->IsReadingThroughSource());
  // Seven records read (the first, then a page and one row more), one skipped over.
  EXPECT_EQ(list->GetRowCount(), 8);
  EXPECT_EQ(list->ComputeRowCount(-1), 40);
  EXPECT_TRUE(Calls("Exec.RunEventCode").empty());
}

// The filter value (property 28) keeps the records whose browse item holds it.
TEST_F(ListSourceReadingTest, TheFilterValueKeepsTheRecordsHoldingIt) {
  ListPtr list = BoundList(kSourceBrowsedFile, 5);
  CValue filter;
  ASSERT_EQ(filter.SetInt64(12), kValueDone);
  list->SetPropertyByNumber(28, filter, 0);
  list->Refresh(2, nullptr);
  EXPECT_EQ(list->ComputeRowCount(-1), 1);
  EXPECT_EQ(Rows(*list), std::vector<std::string>{"N12"});
}

// A file the data context does not know: no rows, the context's error, no crash.
TEST_F(ListSourceReadingTest, AFileThatCannotBeOpenedLeavesTheListEmpty) {
  ListPtr list = BoundList(kSourceBrowsedFile, 5);
  list->SetSourceName(u"NOFILE");
  CXError error;
  list->Refresh(0, &error);
  EXPECT_EQ(list->GetRowCount(), 0);
  EXPECT_FALSE(error.IsCleared());
  EXPECT_FALSE(list->IsReadingThroughSource());
  // Bound again to a file that opens, it reads.
  list->SetSourceName(u"CUSTOMER");
  list->Refresh(2, nullptr);
  EXPECT_EQ(list->GetRowCount(), 8);
}

// Position tokens by the file's kind: a record number for the kinds that number their
// records, the digest of the record's key values for the others (which takes the
// request's digest object: without one no token is made, and nothing breaks).
TEST_F(ListSourceReadingTest, PositionTokensCarryARecordNumberOrAKeyDigest) {
  for (const int32_t fileKind : {52, 60}) {
    SCOPED_TRACE(fileKind);
    m_context.SetFileKind(u"CUSTOMER", fileKind);
    // The lists reach the request through their page (the page of a manager).
    CTestPage page(u"PAGE");
    ListPtr list = BoundList(kSourceBrowsedFile, 10);
    page.AddChild(list.get(), true);
    list->Refresh(2, nullptr);
    EXPECT_EQ(list->GetRowPositionText(7, 1, nullptr).empty(), fileKind == 60);
    CTestTokenRequest request;
    page.pRequestHolder = &request;
    CXError error;
    const std::string token = list->GetRowPositionText(7, 1, &error);
    EXPECT_TRUE(error.IsCleared());
    ASSERT_FALSE(token.empty());
    // Another list of the same file finds the row, reading further records for it.
    ListPtr other = BoundList(kSourceBrowsedFile, 3);
    page.AddChild(other.get(), true);
    other->Refresh(2, nullptr);
    ASSERT_EQ(other->GetRowCount(), 6);
    int32_t found = 0;
    EXPECT_EQ(other->GotoRowPosition(-1, 0, token.c_str(), &found, nullptr), 1);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(other->GetSelection(), std::vector<int64_t>{7});
    // A token of the other kind does not read as one of this file.
    m_context.SetFileKind(u"CUSTOMER", fileKind == 52 ? 60 : 52);
    EXPECT_EQ(other->GotoRowPosition(-1, 0, token.c_str(), &found, nullptr), 0);
  }
}

}  // namespace list_source_reading_test
}  // namespace qz::test
