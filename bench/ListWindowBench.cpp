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

#include "bench/FileListStandIn.h"
#include "controls/lists/ListRowSource.h"
#include "foundation/values/Value.h"
#include "standins/host/StandinDataContext.h"

namespace list_window_bench {

using qz::CValue;
using qz::standin::data::Field;

constexpr const char16_t* kFile = qzbench::kCustomerFile;
constexpr int32_t kWindow = 20;

struct CRow final : qz::IRowObject {
  int64_t id = 0;
  std::u16string name;
};

class CPagingList final : public qzbench::CFileListStandIn, public qz::IListWindowOwner {
 public:
  explicit CPagingList(qz::IHostRecordContext* context)
      : CFileListStandIn(context, {u"ID", u"NAME"}, {qz::kSourceBrowsedFile, 0, kWindow, 100000}) {}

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

}  // namespace list_window_bench
