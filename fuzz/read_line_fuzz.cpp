// File content read line by line (IXStream::ReadLine, narrow and wide, both line
// end rules, a capacity from the first byte) over a memory stream holding
// arbitrary bytes: every call ends its text within the capacity, moves on or
// answers 0, and the reading ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/files/GrowableMemoryStream.h"

extern "C" int QzFuzz_read_line(const uint8_t* data, size_t size) {
  using namespace qz;
  if (size < 1 || size > 0x10000) return 0;
  // A capacity of 1 holds only the terminator: such a call answers 1 without
  // moving on (kept out of the loop below).
  const int32_t capacity = 2 + data[0] % 63;
  const uint32_t flags = (data[0] & 0x40) ? kReadLineCrLfOnly : 0;
  const bool wide = (data[0] & 0x80) != 0;
  std::vector<uint8_t> content(data + 1, data + size);
  CGrowableMemoryStream stream;
  if (stream.AttachBuffer(content.empty() ? nullptr : content.data(), content.size()) == 0) return 0;
  if (stream.Open(u"fuzz", 0x80000000u, 0, 3, 0, nullptr) == 0) return 0;
  std::vector<char> narrowLine(size_t(capacity) + 1, '\x7F');
  std::vector<char16_t> wideLine(size_t(capacity) + 1, u'\x7F');
  for (size_t calls = 0;; ++calls) {
    if (calls > content.size() + 2) std::abort();  // every line consumes something
    const uint64_t before = stream.GetPosition();
    bool truncated = false;
    int32_t answer;
    if (wide) {
      answer = stream.ReadLine(wideLine.data(), capacity, &truncated, flags);
      if (wideLine[size_t(capacity)] != u'\x7F') std::abort();  // nothing written past the capacity
    } else {
      answer = stream.ReadLine(narrowLine.data(), capacity, &truncated, flags);
      if (narrowLine[size_t(capacity)] != '\x7F') std::abort();
    }
    if (answer == 0) break;
    if (stream.GetPosition() <= before) std::abort();
  }
  stream.Close();
  return 0;
}
