// LE_ record reads over the stand-in virtual machine's database engine, against memcpy
// of the same bytes: one million LE_Hlitsuivant calls over records of 25 bytes and of
// 4 KB (compact caller layout), and FindDescription over 100 described files. The
// pairs measure the module's own cost directly: the same reads over an engine that
// does nothing but hand over its one record, against memcpy of the record.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/PairTiming.h"
#include "extlang/LeContext.h"
#include "extlang/LeFunctions.h"
#include "extlang/WideDatabaseContext.h"
#include "platform/Module.h"

namespace le_bench {

// Records put in each file, and also the length of one pass: ReadNext goes back to the first
// record after this many reads, and LeReadPair times batches of this size. The fill and the wrap
// must use the same number, or reads would run past the last record.
constexpr int kLeRecords = 1000;
// A whole multiple of kLeRecords, so the fixed-count benchmarks make 1,000 complete passes over a
// file, each of 999 LE_Hlitsuivant calls and one LE_Hlitpremier.
constexpr int kCalls = 1000000;

// The item widths, 10 + 4 + 8 + 3, add up to the 25 bytes given as the record size. A changed
// member also needs a change in smallSizes, kSmallSizes and the ITEM lines written by LeSetup.
struct Small {
  char code[10];
  int32_t n1;
  int64_t n2;
  char flags[3];
};

// One LE context over the stand-in engine with the two files filled.
struct LeSetup {
  void* ctx = nullptr;
  qz::le::IWideDatabaseContext* engine = nullptr;
  // Serves twice: the constructor fills it to add records, and later the timed reads write into
  // it, because it is the buffer named when SMALL was described.
  Small small{};
  // 16 bytes of key followed by 4,080 bytes of data, the same split as in bigSizes.
  std::vector<char> big = std::vector<char>(4096);
  // Stays false when the engine's entry point is not found or the analysis does not open. ReadNext
  // checks it before its first read.
  bool ok = false;

  // Loads the engine, writes a description of the two files, describes the same records to the LE
  // context, hands it the engine, opens the analysis and adds the records. When the entry point is
  // missing it returns before any of this, leaving ctx null and ok false.
  LeSetup() {
    qz::platform::ModuleHandle vm = qz::platform::LoadModule(std::string(QZ_LIB_DIR) + "/libqz240vm.so");
    auto context = qz::platform::GetModuleFunction<void* (*)()>(vm, "QzVmTest_DatabaseContext");
    if (!context) return;
    // The process id keeps two runs at the same time from writing over each other's description.
    std::string path = "/tmp/qz240le_bench_" + std::to_string(::getpid()) + ".ana";
    {
      // The inner block closes the stream, which flushes the text to disk before LE_Houvreanalyse
      // is given the path.
      std::ofstream out(path);
      // The item widths here repeat smallSizes and bigSizes below, in the same order. The two
      // descriptions of a record have to be changed together.
      out << "FILE\tSMALL\nITEM\tCODE\tT\t10\t1\tKEY\nITEM\tN1\tI\t4\nITEM\tN2\tI\t8\nITEM\tFLAGS\tB\t3\n"
             "FILE\tBIG\nITEM\tKEY\tT\t16\t1\tKEY\nITEM\tDATA\tB\t4080\n";
    }
    static const uint32_t smallSizes[] = {10, 4, 8, 3};
    static const uint32_t bigSizes[] = {16, 4080};
    ctx = LE_CreateContexteJT(0);
    // The record size is the sum of the item sizes, and the text holds one character per item:
    // four sizes, a count of 4 and four characters here, two of each for BIG.
    LE_HDecritEnregistrement(ctx, "SMALL", 25, smallSizes, 4, "1481", &small);
    LE_HDecritEnregistrement(ctx, "BIG", 4096, bigSizes, 2, "11", big.data());
    LE_bHinitCTX(ctx);
    engine = static_cast<qz::le::IWideDatabaseContext*>(context());
    // The context gets its engine before the analysis is opened, since the opening and the adds
    // that follow are made through the context alone.
    LE_Hinitpartage(ctx, engine);
    ok = LE_Houvreanalyse(ctx, path.c_str(), "", 0, 0, 0) == 1;
    // The description is needed only for the opening, so it is deleted at once and no run leaves
    // it behind.
    std::remove(path.c_str());
    for (int i = 0; i < kLeRecords; ++i) {
      // Spreads the keys so that records are not added in key order: i = 1 gives K007919, i = 126
      // gives K997794, and i = 127 wraps to K005710. The modulus is prime and larger than
      // kLeRecords, so no two records share a key. The longest possible text, K and seven digits,
      // still fits in 10 bytes with its terminator.
      std::snprintf(small.code, sizeof(small.code), "K%06d", (i * 7919) % 1000003);
      small.n1 = i;
      LE_Hajoute(ctx, "SMALL", &small);
      std::snprintf(big.data(), 16, "K%06d", (i * 7919) % 1000003);
      // Fills everything after the 16-byte key with the low byte of the record's number, so record
      // 300 holds bytes of value 44.
      std::memset(big.data() + 16, i & 0xFF, 4080);
      LE_Hajoute(ctx, "BIG", big.data());
    }
  }
};

using qz::le::WideText16;

// An engine that does nothing: every move succeeds and the record it hands over is a
// fixed block of bytes, so that a read costs the module's own work and one copy.
class CNoOpEngine final : public qz::le::IWideDatabaseContext {
 public:
  // The block has the size of the described record, and each byte is 1.
  explicit CNoOpEngine(size_t bytes) : m_record(bytes, 1) {}
  // Nothing to free: in LeNoOpSetup the engine is a plain member, destroyed with the struct.
  void Release() override {}
  void PutRecord(WideText16, const void*, uint32_t) override {}
  // The only override that does work, and so the one copy counted in a read. It copies the smaller
  // of the two sizes, so it does not read past m_record; if more is asked for, the rest of the
  // caller's buffer stays as it was.
  void GetRecord(WideText16, void* buffer, uint32_t size) override {
    std::memcpy(buffer, m_record.data(), std::min<size_t>(size, m_record.size()));
  }
  void CurrentFile(char16_t*) override {}
  void Notify() override {}
  int32_t SetMemo(WideText16, WideText16, intptr_t, intptr_t) override { return 0; }
  int32_t GetMemo(WideText16, WideText16, intptr_t, intptr_t) override { return 0; }
  int32_t IsOut() override { return 0; }
  int32_t ActivateFilter(WideText16, const void*) override { return 0; }
  int32_t Add(WideText16, int32_t) override { return 0; }
  int64_t Alias(WideText16, WideText16, WideText16) override { return 0; }
  int32_t Advance(WideText16, WideText16, int32_t, int32_t, int32_t) override { return 0; }
  int32_t LockFile(WideText16, int32_t) override { return 0; }
  int32_t ChangeKey(WideText16, WideText16, int32_t) override { return 0; }
  int64_t SubstituteName(WideText16, WideText16) override { return 0; }
  int64_t Assign(WideText16, WideText16) override { return 0; }
  int32_t CopyRecord(WideText16, WideText16, const void*, const void*, int32_t) override { return 0; }
  int64_t Create(WideText16, int32_t) override { return 0; }
  int64_t CreateIfMissing(WideText16, const void*) override { return 0; }
  int32_t CreateView(WideText16, WideText16, WideText16, WideText16, WideText16, uint8_t, int16_t) override {
    return 0;
  }
  int64_t ExternalAlias(WideText16, WideText16, WideText16) override { return 0; }
  int32_t UnlockFile(WideText16) override { return 0; }
  int32_t UnlockRecord(WideText16, int32_t, int32_t) override { return 0; }
  int32_t Last(WideText16, WideText16, int32_t) override { return 0; }
  int32_t DeactivateFilter(WideText16, const void*) override { return 0; }
  int32_t DestroyView(WideText16) override { return 0; }
  int32_t Write(WideText16, int32_t, int32_t, int32_t) override { return 0; }
  int32_t ClearView(WideText16) override { return 0; }
  // Like the other overrides here with an output pointer, it writes nothing, so the caller finds
  // the value it put there itself.
  void IsOutOfFile(int32_t*, const void*) override {}
  void LastError(int32_t*, int32_t) override {}
  void AlreadyLocked(int32_t*) override {}
  void Duplicate(int32_t*) override {}
  void IntegrityError(int32_t*) override {}
  int32_t ExecuteView(WideText16, intptr_t) override { return 0; }
  int64_t Close(WideText16) override { return 0; }
  int64_t CloseAnalysis() override { return 0; }
  void Filter(WideText16*, WideText16, WideText16, intptr_t, uint16_t, intptr_t, uint16_t, WideText16) override {}
  int32_t PositionFile(char16_t*, int32_t, int32_t) override { return 0; }
  void ManageDuplicates(int32_t*, WideText16, WideText16, int32_t) override {}
  void ManageIntegrity(int32_t*, WideText16, WideText16, int32_t, int32_t) override {}
  void ManageMemos(int32_t*, WideText16, WideText16, int32_t) override {}
  void ManageDirectory(int32_t*, int32_t, WideText16, const void*) override {}
  int64_t ImportText(WideText16, WideText16, WideText16, WideText16, int16_t, int32_t) override { return 0; }
  int64_t Free(WideText16) override { return 0; }
  void ListAnalysis(WideText16*, WideText16, WideText16) override {}
  void ListKeys(WideText16*, WideText16, WideText16, WideText16, int32_t) override {}
  void ListFiles(WideText16*, WideText16, WideText16, int32_t) override {}
  void ListLinks(WideText16*, WideText16, WideText16, WideText16, int32_t) override {}
  void ListDirectory(WideText16*, WideText16, WideText16, WideText16, int16_t) override {}
  void ListItems(WideText16*, WideText16, WideText16, WideText16, int32_t) override {}
  void ListItemsOfFile(WideText16*, WideText16, int32_t) override {}
  int32_t Read(WideText16, int32_t, int32_t, int32_t) override { return 0; }
  int32_t ReadLast(WideText16, WideText16, int32_t) override { return 0; }
  int32_t ReadPrevious(WideText16, WideText16, int32_t) override { return 0; }
  int32_t ReadFirst(WideText16, WideText16, int32_t) override { return 0; }
  int32_t ReadSeek(WideText16, WideText16, intptr_t, int32_t, int32_t) override { return 0; }
  int32_t ReadNext(WideText16, WideText16, int32_t) override { return 0; }
  void SetMode(int32_t*, WideText16, int32_t, int32_t) override {}
  int32_t Modify(WideText16, int32_t, int32_t, int32_t) override { return 0; }
  void RecordCount(int64_t*, const void*, int32_t) override {}
  void RecordNumber(int64_t*, const void*) override {}
  void SetRecordNumber(int64_t*, int64_t) override {}
  int64_t Open(WideText16, const void*, int32_t) override { return 0; }
  int32_t OpenAnalysis(WideText16, WideText16) override { return 0; }
  int64_t SetPassword(WideText16, WideText16) override { return 0; }
  int32_t Position(WideText16, WideText16, int32_t, int32_t) override { return 0; }
  int32_t Previous(WideText16, WideText16, int32_t) override { return 0; }
  int32_t First(WideText16, WideText16, int32_t) override { return 0; }
  int32_t Cross(WideText16, int32_t, int32_t, int32_t) override { return 0; }
  int32_t Reset(WideText16, WideText16) override { return 0; }
  int32_t Seek(WideText16, WideText16, intptr_t, int32_t, int32_t) override { return 0; }
  int32_t Back(WideText16, WideText16, int32_t, int32_t, int32_t) override { return 0; }
  void GetItem(WideText16*, WideText16, int16_t, int32_t, const void*) override {}
  int64_t Reindex(WideText16, WideText16, WideText16, int16_t, int32_t) override { return 0; }
  int32_t RestorePosition(int32_t, int32_t) override { return 0; }
  void SavePosition(int32_t*, WideText16, const void*) override {}
  int64_t SubstituteDirectory(WideText16, WideText16) override { return 0; }
  int32_t Next(WideText16, WideText16, int32_t) override { return 0; }
  int32_t Delete(WideText16, int32_t, int32_t) override { return 0; }
  int32_t SortView(WideText16, WideText16) override { return 0; }
  void Found(int32_t*, const void*) override {}
  void CheckIndex(int32_t*, WideText16, WideText16, int32_t) override {}
  void Version(int32_t*, WideText16) override {}
  int32_t ToItem(WideText16, int16_t, int32_t, int32_t, WideText16) override { return 0; }
  int32_t ViewToFile(WideText16) override { return 0; }
  int64_t DescribeKey(WideText16, WideText16, WideText16, int32_t) override { return 0; }
  int64_t DescribeFile(WideText16, WideText16, WideText16) override { return 0; }
  int64_t DescribeItem(WideText16, WideText16, int16_t) override { return 0; }
  void DeletedCount(int64_t*, const void*) override {}
  int32_t Attach() override { return 0; }

 private:
  std::vector<uint8_t> m_record;
};

// One LE context over the engine that does nothing, with the record described.
struct LeNoOpSetup {
  void* ctx = nullptr;
  // A member, so that it outlives the context's use of it: the destructor's body closes the
  // context before the members are destroyed.
  CNoOpEngine engine;
  std::vector<char> buffer;

  // One size serves the engine's block, the read buffer and the description, so a read fills the
  // buffer exactly. Unlike LeSetup, this opens no analysis and adds no record; the engine answers
  // without either.
  LeNoOpSetup(const char* file, size_t bytes, const uint32_t* sizes, uint32_t items, const char* kinds)
      : engine(bytes), buffer(bytes) {
    ctx = LE_CreateContexteJT(0);
    LE_HDecritEnregistrement(ctx, file, uint32_t(bytes), sizes, items, kinds, buffer.data());
    LE_bHinitCTX(ctx);
    LE_Hinitpartage(ctx, &engine);
  }
  ~LeNoOpSetup() {
    LE_HftermineCTX(ctx);
    LE_bHinitCTX(ctx);  // without its adapter, the context is freed
  }
};

// Built on the first call and then shared by both read benchmarks, so loading the engine and
// filling the files happens once. The benchmarks make that call while preparing ReadNext's
// arguments, outside the timed loop.
LeSetup& Setup() {
  static LeSetup setup;
  return setup;
}

// Times one read per iteration. The buffer must be the one given when the file was described,
// which is why the callers pass the members of Setup().
void ReadNext(benchmark::State& state, const char* file, void* buffer) {
  LeSetup& s = Setup();
  if (!s.ok) {
    state.SkipWithError("the stand-in database did not open");
    return;
  }
  int n = 0;
  // Reads record 1 before timing starts, so the first timed call already moves to record 2.
  LE_Hlitpremier(s.ctx, file, "", buffer);
  for (auto _ : state) {
    // After 999 further reads the last record has been reached, so the 1,000th iteration starts
    // again at the first one instead of running off the end.
    if (++n == kLeRecords) {
      n = 0;
      LE_Hlitpremier(s.ctx, file, "", buffer);
    } else {
      LE_Hlitsuivant(s.ctx, file, "", buffer);
    }
    benchmark::ClobberMemory();
  }
}

void BM_LeReadNext25Bytes(benchmark::State& state) { ReadNext(state, "SMALL", &Setup().small); }
void BM_LeReadNext4KB(benchmark::State& state) { ReadNext(state, "BIG", Setup().big.data()); }

void Memcpy(benchmark::State& state, size_t bytes) {
  std::vector<char> from(bytes, 1);
  std::vector<char> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    // Lets the buffer's address escape, so that the clobber below makes the compiler treat the
    // copied bytes as used and keep the copy.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
void BM_Memcpy25Bytes(benchmark::State& state) { Memcpy(state, 25); }
void BM_Memcpy4KB(benchmark::State& state) { Memcpy(state, 4096); }

void BM_FindDescription100Files(benchmark::State& state) {
  void* ctx = LE_CreateContexteJT(0);
  static const uint32_t sizes[] = {4};
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "CUSTOMER_FILE_%03d", i);
    LE_HDecritEnregistrement(ctx, name, 4, sizes, 1, "4", nullptr);
    // Asks for the names in lower case although they were described in upper case, and in another
    // order: 0, 37, 74, 11 and so on. As 37 and 100 have no common factor, each of the 100 files
    // is asked for once per round.
    std::snprintf(name, sizeof(name), "customer_file_%03d", (i * 37) % 100);
    names.emplace_back(name);
  }
  // The handle is the context object itself, so the lookup can be timed directly, without an LE_
  // call around it.
  auto& context = *static_cast<qz::le::LEContext*>(ctx);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qz::le::FindDescription(context, names[i].c_str()));
    if (++i == names.size()) i = 0;
  }
  LE_HftermineCTX(ctx);
  LE_bHinitCTX(ctx);
}

// In one run, in a random order: 1,000 LE_Hlitsuivant calls (after LE_Hlitpremier)
// over the engine that does nothing, and 1,000 memcpy of the record.
// "speed_memcpy" = memcpy's time / LE's time, so LE costs 1 / speed_memcpy memcpys.
void LeReadPair(benchmark::State& state, const char* file, size_t bytes, const uint32_t* sizes, uint32_t items,
                const char* kinds) {
  LeNoOpSetup s(file, bytes, sizes, items, kinds);
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  // The order matters: the ratio below takes index 0 as the LE reads and index 1 as memcpy. The
  // lambdas hold references to s, from and to, which live until the run is over.
  std::vector<qzbench::Contender> contenders{
      {"le",
       [&] {
         LE_Hlitpremier(s.ctx, file, "", s.buffer.data());
         // Starts at 1 because LE_Hlitpremier was the first read, which makes 1,000 reads against
         // 1,000 copies.
         for (int i = 1; i < kLeRecords; ++i) LE_Hlitsuivant(s.ctx, file, "", s.buffer.data());
         benchmark::ClobberMemory();
       }},
      {"memcpy",
       [&] {
         for (int i = 0; i < kLeRecords; ++i) {
           std::memcpy(to.data(), from.data(), bytes);
           benchmark::DoNotOptimize(to.data());
           // Needed after each copy: the copies are identical, and without it the compiler could
           // drop the repeated ones.
           benchmark::ClobberMemory();
         }
       }},
  };
  const std::vector<double> seconds = qzbench::RunInRandomOrder(state, contenders, kLeRecords);
  // The inverse of speed_memcpy: a value of 4 means that one LE read takes as long as four copies
  // of the record.
  state.counters["le_over_memcpy"] = seconds[0] / seconds[1];
}

// The sizes must add up to the byte count in the registration below, 25 here and 16 + 4,080 =
// 4,096 for kBigSizes, and the item count there must be the array's length.
const uint32_t kSmallSizes[] = {10, 4, 8, 3};
const uint32_t kBigSizes[] = {16, 4080};

BENCHMARK_CAPTURE(LeReadPair, Record25Bytes, "SMALL", 25, kSmallSizes, 4, "1481")->Name("LeReadPair/25Bytes");
BENCHMARK_CAPTURE(LeReadPair, Record4KB, "BIG", 4096, kBigSizes, 2, "11")->Name("LeReadPair/4KB");
// The fixed count gives the reads and the copies the same number of iterations, where the library
// would otherwise choose one for each benchmark.
BENCHMARK(BM_LeReadNext25Bytes)->Iterations(kCalls);
BENCHMARK(BM_Memcpy25Bytes)->Iterations(kCalls);
BENCHMARK(BM_LeReadNext4KB)->Iterations(kCalls);
BENCHMARK(BM_Memcpy4KB)->Iterations(kCalls);
BENCHMARK(BM_FindDescription100Files);

}  // namespace le_bench
