// Route files and addresses from arbitrary bytes. The first byte gives the address
// length n (0 to 63); the next n bytes are the address (read as UTF-8), the rest the
// route file. The address limit is set to 48 bytes, so longer addresses are refused
// unread. Checks: MatchUrlRoute never faults; it resets the sink first; a file it
// cannot read reports 310142 and nothing else reaches the sink; a match hands over
// the route name, the group count, and spans that lie inside the address for
// groups below that count; a miss leaves the sink reset. The file read as a set
// gives segments that write back the bytes they were read from, and FindRoute
// with the address as the name never faults. No input may take more than 20 times the
// processor time of the costliest input the reader accepts, measured in the same
// process: a route file whose pattern makes the regular-expression engine's work grow
// faster than the pattern must be refused unread. Such a pattern takes seconds or
// minutes, hundreds of times the costliest accepted one in any build; the inputs of
// the corpus take a tenth of it or less. Measured in the same process, the two meet
// the same build, sanitizers and machine.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <time.h>

#include "engine/routes/UrlRoutes.h"
#include "engine/routes/tests/RouteFileBuilder.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/text/TextConversion.h"

namespace url_routes_fuzz {

void CheckAt(bool condition, int line) {
  if (!condition) {
    fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
  }
}
#define Check(c) CheckAt((c), __LINE__)

class CCheckingSink final : public qz::IUrlRouteSink {
 public:
  explicit CCheckingSink(size_t addressBytes) : m_addressBytes(addressBytes) {}
  void Reset() override { ++resets; }
  void SetRouteName(const char16_t* name, int32_t zero) override {
    Check(resets == 1 && names == 0 && name != nullptr && zero == 0);
    ++names;
  }
  void SetGroupCount(int32_t count) override {
    Check(names == 1 && count >= 0);
    groups = count;
  }
  void SetGroupSpan(int32_t group, int32_t start, int32_t length) override {
    Check(group >= 0 && group < groups);
    if (start == -1) {
      Check(length == 0);
    } else {
      Check(start >= 0 && length >= 0 && size_t(start) + size_t(length) <= m_addressBytes);
    }
    ++calls;
  }
  void SetGroupName(int32_t group, const char16_t* name) override {
    Check(group >= 0 && group < groups && name != nullptr);
    ++calls;
  }
  void SetOptions(uint32_t, uint32_t, uint32_t) override {
    Check(names == 1);
    ++calls;
  }
  void Reserved6() override { std::abort(); }
  void SetSeparatorCount(int32_t count) override {
    Check(count >= 0 && size_t(count) <= m_addressBytes);
    ++calls;
  }

  int32_t resets = 0;
  int32_t names = 0;
  int32_t groups = -1;
  int32_t calls = 0;

 private:
  size_t m_addressBytes;
};

// The processor time of this thread, in microseconds (the machine's load does not
// count; what the kernel does for the thread, such as its page faults, does).
int64_t ThreadMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

constexpr int64_t kMostTimesCostliest = 20;

void RunOne(const uint8_t* data, size_t size);

// The least processor time of three runs of the costliest input the reader accepts
// (of those tried: long runs of optional atoms, groups, intervals, lists): 128 optional
// atoms and lists up to the pattern's 1,024 atoms, against a 48-byte address that the
// engine follows to its end. Measured once, at the first input.
int64_t CostliestAcceptedMicroseconds() {
  std::string pattern = "/";
  for (int i = 0; i < 128; ++i) pattern += "[ab]?";
  for (int i = 0; i < 895; ++i) pattern += "[a-z]";
  const std::vector<uint8_t> file = qz::test::RouteFile('/', {{"costliest", {}, pattern}});
  const std::string address = "/" + std::string(47, 'a');
  std::vector<uint8_t> input{uint8_t(address.size())};
  input.insert(input.end(), address.begin(), address.end());
  input.insert(input.end(), file.begin(), file.end());
  qz::CSerialStream stream;
  stream.Write(file.data(), uint32_t(file.size()));
  stream.Rewind();
  qz::CUrlRouteSet set;
  Check(set.Load(stream));  // accepted: a refused pattern would cost nothing
  int64_t least = INT64_MAX;
  for (int run = 0; run < 3; ++run) {
    const int64_t start = ThreadMicroseconds();
    RunOne(input.data(), input.size());
    least = std::min(least, ThreadMicroseconds() - start);
  }
  return std::max<int64_t>(least, 1);
}

}  // namespace url_routes_fuzz

// An input that takes too long is run once more (its first run may pay for pages and
// code met for the first time): it fails when the second run is too long as well.
extern "C" int QzFuzz_url_routes(const uint8_t* data, size_t size) {
  using namespace url_routes_fuzz;
  if (size == 0 || size > 8192) return 0;
  static const int64_t costliest = CostliestAcceptedMicroseconds();
  for (int attempt = 0;; ++attempt) {
    const int64_t start = ThreadMicroseconds();
    RunOne(data, size);
    const int64_t spent = ThreadMicroseconds() - start;
    if (spent <= kMostTimesCostliest * costliest) return 0;
    if (attempt == 1) {
      fprintf(stderr, "input took %lld us twice, over %lld times the costliest accepted input's %lld us\n",
              (long long)spent, (long long)kMostTimesCostliest, (long long)costliest);
      std::abort();
    }
  }
}

namespace url_routes_fuzz {

void RunOne(const uint8_t* data, size_t size) {
  const size_t n = std::min<size_t>(data[0] % 64, size - 1);
  // The host hands a zero-terminated address: it ends at its first zero.
  std::u16string address = qz::WideFromUtf8Text(std::string_view(reinterpret_cast<const char*>(data + 1), n));
  address.resize(std::u16string_view(address.c_str()).size());
  const uint8_t* file = data + 1 + n;
  const uint32_t fileSize = uint32_t(size - 1 - n);
  const std::string utf8 = qz::Utf8FromWideText(address);

  {
    CCheckingSink sink(utf8.size());
    qz::CXError error;
    const bool matched = qz::MatchUrlRoute(file, fileSize, address.c_str(), &sink, &error, 48);
    Check(sink.resets == 1);
    if (matched) {
      Check(error.IsCleared() && sink.names == 1 && sink.groups >= 0 && utf8.size() <= 48);
    } else {
      Check(sink.names == 0 && sink.calls == 0);
      Check(error.IsCleared() || error.GetId() == qz::errors::kErrBadRouteFile);
    }
  }

  // The set as read: each segment writes back the bytes it was read from.
  {
    qz::CSerialStream stream;
    stream.Write(file, fileSize);
    stream.Rewind();
    qz::CUrlRouteSet set;
    (void)set.Load(stream);
    for (qz::CUrlRoute* route : set.m_routes) {
      for (qz::CRouteSegment* segment : route->m_segments) {
        qz::CSerialStream first;
        segment->Save(first);
        first.Rewind();
        auto again = qz::CRouteSegment::Create(segment->GetKind());
        Check(again != nullptr && again->Load(first) && first.Remaining() == 0);
        qz::CSerialStream second;
        again->Save(second);
        Check(first.GetLength() == second.GetLength() &&
              std::equal(first.GetData(), first.GetData() + first.GetLength(), second.GetData()));
        (void)again->GetParameterName();
        (void)again->GetOptionText(0);
      }
    }
  }

  {
    qz::CSerialStream stream;
    stream.Write(file, fileSize);
    stream.Rewind();
    qz::CUrlRoute route;
    (void)qz::FindRoute(stream, address.c_str(), route);
  }
}

}  // namespace url_routes_fuzz

#undef Check  // the targets compile together
