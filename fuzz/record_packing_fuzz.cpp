// Arbitrary record descriptions and caller buffers through the record packing: the
// description is refused or accepted, dimensions are learned from an item list, and the
// caller's buffer (exactly as large as its layout needs) is packed and unpacked in both
// layouts, and the compact layout is unpacked by its precomputed runs as by the item
// walk, byte for byte. Nothing may read or write outside the buffers.
//
// Input: flags (1 byte: bit 0 compact), record size (2 bytes), item count (1 byte),
// then per item a 2-byte size, then one type character per item, then an item list
// text up to the first NUL, then the caller's bytes.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "extlang/RecordDescription.h"

using namespace qz::le;

extern "C" int QzFuzz_record_packing(const uint8_t* data, size_t size) {
  size_t at = 0;
  auto take = [&](size_t n) -> const uint8_t* {
    if (size - at < n) return nullptr;
    const uint8_t* p = data + at;
    at += n;
    return p;
  };
  const uint8_t* header = take(4);
  if (!header) return 0;
  const bool compact = header[0] & 1;
  const uint32_t recordSize = header[1] | (header[2] << 8);
  const uint32_t count = header[3];
  std::vector<uint32_t> sizes(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = take(2);
    if (!p) return 0;
    sizes[i] = p[0] | (p[1] << 8);
  }
  const uint8_t* types = take(count);
  if (!types) return 0;
  std::string typeText(reinterpret_cast<const char*>(types), count);
  const char* rest = reinterpret_cast<const char*>(data + at);
  size_t restSize = size - at;
  const void* nul = std::memchr(rest, 0, restSize);
  std::string itemList(rest, nul ? static_cast<const char*>(nul) - rest : restSize);
  at += itemList.size() + (nul ? 1 : 0);

  RecordDescription* d =
      CreateRecordDescription("FUZZ", recordSize, sizes.data(), count, typeText.c_str(), nullptr, nullptr);
  if (!d) return 0;
  LearnDimensions(*d, itemList.c_str());
  d->m_bCompact = compact;
  std::vector<uint8_t> caller(CallerLayoutSize(*d));
  // An empty layout has no buffer at all (its data() is null): nothing to copy.
  const size_t given = std::min(caller.size(), size - at);
  if (given > 0) std::memcpy(caller.data(), data + at, given);
  d->m_pCallerBuffer = caller.empty() ? nullptr : caller.data();
  PackRecordBuffer(*d);
  UnpackRecordBuffer(d);
  // The other layout over the same buffer, after the engine record changed.
  d->m_bCompact = !compact;
  std::vector<uint8_t> other(CallerLayoutSize(*d), 0x5A);
  d->m_pCallerBuffer = other.empty() ? nullptr : other.data();
  UnpackRecordBuffer(d);
  PackRecordBuffer(*d);
  // The compact unpacking by precomputed runs writes what the item walk writes.
  d->m_bCompact = 1;
  std::vector<uint8_t> byWalk(CallerLayoutSize(*d), 0x33);
  std::vector<uint8_t> byRuns = byWalk;
  std::vector<CompactRun> runs(d->m_nCount);
  runs.resize(BuildCompactRuns(*d, runs.data(), runs.size()));
  if (!byWalk.empty() && !runs.empty()) {
    d->m_pCallerBuffer = byWalk.data();
    UnpackRecordBuffer(d);
    d->m_pCallerBuffer = byRuns.data();
    UnpackCompact(*d, runs.data(), runs.size());
    if (byRuns != byWalk) __builtin_trap();
  }
  DestroyRecordDescription(d);
  return 0;
}
