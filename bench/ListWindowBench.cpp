// Scrolling a list bound to a data file: page after page of a window of 20 rows
// through the stand-in host's database context, for files of 10,000, 100,000 and
// 1,000,000 records. A page costs the window's reads plus one move (the skip to the
// page's first record), whatever the size of the file; the time per page should
// stay flat across the sizes.
//
// The list is opened as a list control opens it (the first page read, counting
// started); the pages go down the file from the top and start again at the top at
// its end. Counters: the data context's moves (reads, skips, seeks) per page and
// the time per page.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/lists/ListRowSource.h"
#include "foundation/values/Value.h"
#include "standins/host/StandinDataContext.h"

namespace {

using qz::CValue;
using qz::standin::data::Field;

constexpr const char16_t* kFile = u"CUSTOMER";
constexpr int32_t kWindow = 20;

struct CRow final : qz::IRowObject {
  int64_t id = 0;
  std::u16string name;
};

class CPagingList final : public qz::IRowSourceClient, public qz::IListRowSourceOwner, public qz::IListWindowOwner {
 public:
  explicit CPagingList(qz::IHostRecordContext* context) {
    for (const char16_t* item : {u"ID", u"NAME"}) m_items.push_back(context->ItemAccessor(kFile, item));
  }
  ~CPagingList() {
    for (qz::IHostDataItem* item : m_items) item->Release();
  }

  // IRowSourceClient
  int32_t GetWriteCapabilities() override { return 0; }
  bool IsMemoryContent() override { return false; }
  int64_t GetMaxRows() override { return 100000; }
  int32_t GetValueCount() override { return 2; }
  int64_t AddRow(CValue*, int32_t, int32_t, qz::IHostContentElement*) override { return -1; }
  int32_t SetRow(int64_t, CValue*, int32_t, int32_t, qz::IHostContentElement*) override { return 0; }
  const char16_t* GetFileName() override { return kFile; }
  const char16_t* GetBrowseItemName() override { return u"ID"; }
  bool IsAscending() override { return true; }
  bool CanBind(qz::IHostRecordContext*) override { return true; }
  void ReadRecordValues(qz::IHostRecordContext*, CValue* values, int32_t count, int32_t) override {
    for (int32_t i = 0; i < count; ++i) (void)m_items[static_cast<size_t>(i)]->Read(values[i], 1, 0);
  }
  int32_t WriteRecordValues(qz::IHostRecordContext*, int64_t, qz::CXError*) override { return 0; }
  int32_t GetRowPosition(int64_t, int32_t*) override { return qz::kRowUnknown; }
  int32_t ModifyRecord(qz::IHostRecordContext*, const char16_t*) override { return 0; }
  int32_t AddRecord(qz::IHostRecordContext*, const char16_t*) override { return 0; }
  int32_t DeleteRecord(qz::IHostRecordContext*, const char16_t*) override { return 0; }
  bool UsesKeyedContent() override { return false; }
  bool RequiresKeyedContent() override { return false; }
  qz::IHostContentContext* GetExecutionContext() override { return nullptr; }
  const char16_t* GetControlName() override { return u"LIST1"; }
  int32_t BeginElementBinding(qz::IHostContentElement*, qz::CXError*) override { return 0; }
  void EndElementBinding() override {}
  int32_t ReadElementValues(CValue*, int32_t, qz::IHostContentElement*, qz::CXError*) override { return 0; }
  int32_t AttachElement(int64_t, qz::IHostContentElement*, qz::CXError*) override { return 0; }
  int32_t WriteElementValues(int64_t, qz::IHostContentElement*, qz::CXError*) override { return 0; }
  int32_t GetRowElement(int64_t, qz::IHostContentElement**) override { return 0; }
  qz::IRowLinkDescription* GetLinkDescription() override { return nullptr; }
  void Report(int32_t, int32_t, std::initializer_list<qz::CMessageInsert>) override {}
  qz::IHostCountedObject* GetSourceDescription() override { return nullptr; }

  // IListRowSourceOwner
  qz::IRowSourceClient* GetRowSourceClient() override { return this; }
  int32_t GetSourceKind() override { return qz::kSourceBrowsedFile; }
  const char16_t* GetBoundSourceName() override { return kFile; }
  int32_t GetOptionsWord() override { return 0; }
  bool IsBrowsingDataFile() override { return false; }
  int32_t GetFirstPageRows() override { return kWindow; }
  bool MayFillFirstPageOnly() override { return true; }
  bool HasValueFilters() override { return false; }
  bool AreValueFiltersSuspended() override { return false; }
  int32_t TestValueFilters(CValue*, int32_t) override { return 1; }
  int32_t QueryHostEvent(int32_t, int32_t) override { return 0; }
  void RunRowEvent(qz::IHostContentElement*, qz::CXError*, CValue&) override {}
  void RunBrowseProcedure(int32_t, qz::CXError*) override {}
  void ReportDataError(const qz::CXError&) override {}
  int32_t GetTypeCode() override { return 30; }
  void UpdateRowCountDisplay() override {}
  const char16_t* GetSearchItem() override { return u""; }
  int64_t GetDeclarationExtra() override { return 0; }
  bool IsPageFlag3() override { return false; }
  void ReserveMemoryRows(int64_t) override {}
  void DeleteMemoryRow(int64_t) override {}
  void SwapMemoryRows(int64_t, int64_t) override {}
  bool WantsOwnSort() override { return false; }
  bool UsesOwnComparer() override { return false; }
  void SortRows() override {}

  // IListWindowOwner
  qz::IRowObject* MakeRowObject(CValue* values, int32_t count) override {
    auto* row = new CRow;
    if (count > 0) (void)values[0].GetInt64Widened(row->id);
    const char16_t* text = nullptr;
    if (count > 1 && values[1].GetText(&text, nullptr) == qz::kValueDone && text) row->name = text;
    return row;
  }
  void ReleaseRowEntry(qz::IRowObject* object, qz::IHostContentElement*) override { delete object; }
  void RowChanged(int64_t, int32_t) override {}
  bool HasPendingCurrentRow() override { return false; }
  bool ShowsExtraFirstRow() override { return false; }
  bool RowMatchesValues(int64_t, qz::IRowObject*) override { return false; }
  void UpdateRecord(qz::CRowRecord&, int32_t, int32_t) override {}
  void ScrollToRow(int64_t) override {}
  bool KeepsLastPosition() override { return false; }
  int64_t GetOwnerRowCount() override { return 0; }
  void SendTextToRequest(const char16_t*) override {}

 private:
  std::vector<qz::IHostDataItem*> m_items;
};

// A file of n records, kept while the benchmark of its size runs.
struct CPagedFile {
  explicit CPagedFile(int64_t n) : records(n) {
    (void)context.CreateFile(kFile, {{"ID", Field::kInteger, true}, {"NAME", Field::kText, false}});
    context.BeginBulk();
    char name[32];
    for (int64_t i = 1; i <= n; ++i) {
      std::snprintf(name, sizeof name, "Customer %07lld", static_cast<long long>(i));
      (void)context.SetBuffer(kFile, {Field::Integer(i), Field::Text(name)});
      (void)context.Add(kFile);
    }
    context.EndBulk();
    context.SetRecording(false);
  }
  int64_t records;
  qz::standin::CStandinDataContext context;
};

CPagedFile& FileOf(int64_t n) {
  static std::unique_ptr<CPagedFile> file;
  if (!file || file->records != n) {
    file.reset();
    file = std::make_unique<CPagedFile>(n);
  }
  return *file;
}

void BM_ListWindowPaging(benchmark::State& state) {
  const int64_t records = state.range(0);
  CPagedFile& file = FileOf(records);
  CPagingList list(&file.context);
  qz::CListRowSource source;
  source.AttachWindowOwner(&list);
  qz::CXError error;
  if (source.Open(&list, 0, 0, &file.context, &error) != 1 || source.ResizeWindow(kWindow, false) != 1) {
    state.SkipWithError("the list did not open");
    return;
  }
  const int64_t lastPage = (records / kWindow - 1) * kWindow;
  int64_t first = 0;
  int64_t pages = 0;
  const int64_t movesBefore = file.context.Moves();
  for (auto _ : state) {
    first = first >= lastPage ? 0 : first + kWindow;
    source.ScrollWindow(first);
    ++pages;
  }
  const int64_t moves = file.context.Moves() - movesBefore;
  // The last page shown must hold the rows asked for.
  const qz::CRowRecord* top = source.Slot(0);
  const auto* row = top ? static_cast<const CRow*>(top->m_pRowObject) : nullptr;
  if (!row || row->id != first + 1 || source.GetWindowCount() != kWindow) {
    state.SkipWithError("the window does not hold the page");
    return;
  }
  state.counters["moves_per_page"] = pages ? static_cast<double>(moves) / static_cast<double>(pages) : 0.0;
  state.counters["window"] = kWindow;
  state.counters["time_per_page"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListWindowPaging)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
