#pragma once
// A list control for the tests of the row records and the record window: it browses
// the stand-in host's CUSTOMER file through a CListRowSource, builds row objects
// holding the row's texts, and records what the row source tells it. Also a request
// with a digest object for the position tokens of keyed files.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "controls/lists/ListRowSource.h"
#include "controls/lists/tests/RowSourceTestSupport.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/serial/TokenRequest.h"
#include "foundation/time/Clock.h"
#include "standins/host/HostWebServerStub.h"
#include "standins/host/StandInHost.h"

namespace qz::test {

// A row object: the row's values as texts. Counts the objects alive.
struct CTestRowObject final : IRowObject {
  explicit CTestRowObject(int32_t& live) : m_live(live) { ++m_live; }
  ~CTestRowObject() override { --m_live; }
  std::vector<std::u16string> values;

 private:
  int32_t& m_live;
};

class CWindowList final : public CTestRowClient, public IListRowSourceOwner, public IListWindowOwner {
 public:
  using CTestRowClient::CTestRowClient;

  int32_t sourceKind = kSourceBrowsedFile;
  bool inPlace = false;
  int32_t pageRows = 20;
  bool keepsLast = false;
  int64_t ownerRows = -1;  // the rows the owner shows (-1: the source's row count)

  int32_t liveObjects = 0;
  int32_t releasedEntries = 0;
  std::vector<int64_t> changedRows;
  int64_t scrolledTo = -1;
  int32_t countDisplays = 0;
  std::vector<std::string> sentTexts;

  // IListRowSourceOwner
  IRowSourceClient* GetRowSourceClient() override { return this; }
  int32_t GetSourceKind() override { return sourceKind; }
  const char16_t* GetBoundSourceName() override { return file.c_str(); }
  int32_t GetOptionsWord() override { return 0; }
  bool IsBrowsingDataFile() override { return inPlace; }
  int32_t GetFirstPageRows() override { return pageRows; }
  bool MayFillFirstPageOnly() override { return true; }
  bool HasValueFilters() override { return false; }
  bool AreValueFiltersSuspended() override { return false; }
  int32_t TestValueFilters(CValue*, int32_t) override { return 1; }
  int32_t QueryHostEvent(int32_t, int32_t defaultValue) override { return defaultValue == 1 ? 1 : 0; }
  void RunRowEvent(IHostContentElement*, CXError*, CValue&) override {}
  void RunBrowseProcedure(int32_t, CXError*) override {}
  void ReportDataError(const CXError&) override {}
  int32_t GetTypeCode() override { return 30; }
  void UpdateRowCountDisplay() override { ++countDisplays; }
  const char16_t* GetSearchItem() override { return u""; }
  int64_t GetDeclarationExtra() override { return 0; }
  bool IsPageFlag3() override { return false; }
  void ReserveMemoryRows(int64_t) override {}
  void DeleteMemoryRow(int64_t row) override {
    TestRow& target = rows[static_cast<size_t>(row)];
    if (target.position != -1) m_context.FreePosition(target.position);
    rows.erase(rows.begin() + row);
  }
  void SwapMemoryRows(int64_t, int64_t) override {}
  bool WantsOwnSort() override { return false; }
  bool UsesOwnComparer() override { return false; }
  void SortRows() override {}

  // IListWindowOwner
  IRowObject* MakeRowObject(CValue* values, int32_t count) override {
    auto* object = new CTestRowObject(liveObjects);
    for (int32_t i = 0; i < count; ++i) object->values.push_back(RowText(values[i]));
    return object;
  }
  void ReleaseRowEntry(IRowObject* object, IHostContentElement* element) override {
    ++releasedEntries;
    delete object;
    if (element) element->Release();
  }
  void RowChanged(int64_t row, int32_t) override { changedRows.push_back(row); }
  bool HasPendingCurrentRow() override { return false; }
  bool ShowsExtraFirstRow() override { return false; }
  bool RowMatchesValues(int64_t, IRowObject*) override { return false; }
  void UpdateRecord(CRowRecord&, int32_t, int32_t) override {}
  void ScrollToRow(int64_t row) override { scrolledTo = row; }
  bool KeepsLastPosition() override { return keepsLast; }
  int64_t GetOwnerRowCount() override {
    if (ownerRows >= 0) return ownerRows;
    if (sourceKind == kSourceCopiedFile) return static_cast<int64_t>(rows.size());
    return source ? source->GetRowCount(false) : 0;
  }
  void SendTextToRequest(const char16_t* text) override { sentTexts.push_back(platform::Utf16ToUtf8(text)); }

  CListRowSource* source = nullptr;
};

// The ID shown by a record's row object ("" for a slot not read).
inline std::string RecordId(const CRowRecord* record) {
  if (!record || !record->m_pRowObject) return "";
  const auto* object = static_cast<const CTestRowObject*>(record->m_pRowObject);
  return object->values.empty() ? "" : platform::Utf16ToUtf8(object->values[0]);
}

// The current request of the tokens: a request of the stand-in web server, whose
// digest object (SHA-1) each token takes.
class CTestTokenRequest final : public ITokenRequest, public IRequestHolder {
 public:
  CTestTokenRequest() : m_pRequest(m_web.NewRequest()) {}
  ~CTestTokenRequest() { m_web.FreeRequest(m_pRequest); }
  CTestTokenRequest(const CTestTokenRequest&) = delete;
  CTestTokenRequest& operator=(const CTestTokenRequest&) = delete;
  IDigestObject* GetStorageObject() override { return m_web.NewDigest(m_pRequest); }
  ITokenRequest* GetCurrentRequest() override { return this; }

 private:
  standin::HostWebClient m_web{testing::StandInHost().Handle()};
  void* m_pRequest;
};

// A tick count that moves by `step` milliseconds at every reading.
class CSteppingClock final : public IClock {
 public:
  void GetLocalTime(CSystemTime& now) override { now = CSystemTime{2024, 1, 1, 1, 0, 0, 0, 0}; }
  void GetUtcTime(CSystemTime& now) override { now = CSystemTime{2024, 1, 1, 1, 0, 0, 0, 0}; }
  bool GetTimeZoneInfo(CTimeZoneInfo&) override { return false; }
  uint32_t GetTickCount() override {
    const uint32_t now = tick;
    tick += step;
    return now;
  }
  uint32_t tick = 0xFFFFFF00u;  // wraps during the tests: elapsed is unsigned 32-bit
  uint32_t step = 0;

 private:
  CScopedService<IClock*> m_scope{ModuleServices().foundation.clock, this};
};

// CUSTOMER with IDs 1..n (NAME "N<id>"), a list with its row source over it.
class ListWindowFixture : public RowSourceFixture {
 protected:
  void SetUp() override {
    RowSourceFixture::SetUp();
    m_list.emplace(m_context);
    m_source.emplace();
    m_list->source = &*m_source;
    m_source->AttachWindowOwner(&*m_list);
  }
  void TearDown() override {
    m_source.reset();
    EXPECT_EQ(m_list->liveObjects, 0) << "row objects left behind";
    m_list.reset();
    EXPECT_EQ(m_context.PositionCount(), 0u) << "positions left behind";
    RowSourceFixture::TearDown();
  }
  // Opens the list on the file (a counted browse unless in place).
  void OpenList() { ASSERT_EQ(m_source->Open(&*m_list, 0, 0, &m_context, &m_error), 1); }
  // Counts the whole file.
  void CountAll() {
    for (int i = 0; i < 1000 && m_source->ContinueCounting(); ++i) {
    }
    ASSERT_FALSE(m_source->IsCountPending());
  }
  // The IDs in the window, in slot order.
  std::vector<std::string> WindowIds() const {
    std::vector<std::string> ids;
    for (int32_t slot = 0; slot < m_source->GetWindowCount(); ++slot) ids.push_back(RecordId(m_source->Slot(slot)));
    return ids;
  }
  CListRowSource& Source() { return *m_source; }
  CWindowList& List() { return *m_list; }

  std::optional<CWindowList> m_list;
  std::optional<CListRowSource> m_source;
  CXError m_error;
};

}  // namespace qz::test
