#include "foundation/serial/LzwCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/serial/CodecSettings.h"

namespace qz {

namespace {

constexpr uint32_t kResetCode = 0;
constexpr uint32_t kEndCode = 257;
constexpr uint32_t kFirstEntryCode = 258;
constexpr uint32_t kCodeCount = 65536;
constexpr uint32_t kFirstWidth = 9;
constexpr uint32_t kFirstThreshold = 512;
constexpr uint32_t kMaxWidth = 16;
constexpr uint32_t kFurtherProbes = 10;  // an entry lies in the first slot or one of the 10 after it
constexpr uint8_t kEndPadByte = 0x0F;     // the "next byte" paired with the last code

uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void WriteLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// The lookup table of the coder. Its 131072 slots are probed as the block format
// fixes it: the pair (prefix code p, byte c) first looks at the odd slot
// ((c * 256 + p) * 2 + 1) & 0x1FFFF, then at the even slots that follow it
// (s' = ((s + 1019 + k) & 0xFFFF) * 2 for probe k = 0, 1, ...). An entry never
// lies further out than kFurtherProbes slots after its first one.
//
// Slots 2x and 2x + 1 share the 64-bit word x, so that one read answers a probe
// with no second read for the entry's pair:
//   bits 0..15   the code in the odd slot (0 = empty)
//   bits 16..23  its byte (the prefix follows from the slot: p = (x - c * 256) mod 65536)
//   bits 24..39  the code in the even slot (0 = empty)
//   bits 40..63  its pair, (byte << 16) | prefix
using LookupWord = uint64_t;
constexpr uint32_t kLookupWords = 65536;
constexpr uint32_t kOddCodeMask = 0xFFFF;
constexpr uint32_t kEvenShift = 24;

// The word of a pair's first (odd) slot, and the word of the even slot after the
// slot s at probe k (s odd for k = 0, even after).
inline uint32_t FirstWord(uint32_t p, uint32_t c) { return (c * 256 + p) & 0xFFFF; }
inline uint32_t FollowingWord(uint32_t s, uint32_t k) { return (s + 1019 + k) & 0xFFFF; }

// A decoder entry. Every entry's string (a prefix string plus the first byte of
// the string after it) already stands in the output where it was decoded, so the
// decoder keeps its place and length there and copies it in one go instead of
// following prefix links; the bytes are the same. The codes of single bytes (1 to
// 256) have none: their byte is the code less one.
struct DecodeEntry {
  uint32_t offset;
  uint32_t length;
};

// Empties the filled slots and the hints of a dictionary whose codes lie below
// `next`. Every hint is that of the prefix of an entry in the dictionary: a small
// dictionary clears the hints of its entries' prefixes, a large one the whole run
// of codes at once.
void ClearDictionary(LookupWord* lookup, uint32_t* hints, const uint32_t* used, uint32_t count, uint32_t next) {
  constexpr uint32_t kFewEntries = 1024;
  const bool few = count < kFewEntries;
  if (!few) std::fill_n(hints, next, 0u);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t x = used[i];
    const LookupWord word = lookup[x];
    if (few && word != 0) {
      const uint32_t odd = uint32_t(word) & 0xFFFFFF;
      if (odd != 0) hints[(x - (odd >> 16) * 256) & 0xFFFF] = 0;  // the prefix follows from the slot
      const uint64_t even = word >> kEvenShift;
      if (even != 0) hints[uint32_t(even >> 16) & 0xFFFF] = 0;
    }
    lookup[x] = 0;
  }
}

// Where the coder's last match that began with some 16 bytes took it: the match
// began at `start` and reached `code`, whose string is the `depth` bytes from there;
// `parent` is the code of its first depth - 1 bytes (0: none recorded). Every string
// of the dictionary has all its beginnings in the dictionary too, so a match that
// begins with those depth bytes again reaches `code` whatever way it walks: the
// coder goes there at once and walks on from it. A record holds for the dictionary
// of its generation only.
struct MatchRecord {
  uint32_t start;
  uint32_t generation;  // 0: empty
  uint16_t code;
  uint16_t parent;
  uint32_t depth;
};
constexpr uint32_t kMatchRecordBits = 14;
constexpr uint32_t kMatchRecords = 1u << kMatchRecordBits;
constexpr size_t kMatchKeyBytes = 16;
// Records pay where the input repeats itself at length: not in a small input, nor
// in a stretch where few matches go as recorded. Every kMatchTrials matches the
// coder counts those that did; after two counts in a row under kMatchFewFound, it
// codes the next bytes without records: kMatchPauseBytes of them, twice as many
// after each pause that follows another. The first count from the start or after
// a pause, while the records are still being made, does not decide.
constexpr size_t kMatchLeastInput = 4096;
constexpr uint32_t kMatchTrials = 256;
constexpr uint32_t kMatchFewFound = 64;
constexpr size_t kMatchPauseBytes = 16384;
constexpr size_t kMatchLongestPause = size_t(1) << 20;

inline uint64_t LoadLe64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The record of the matches that begin with the 16 bytes at p.
inline uint32_t MatchRecordIndex(const uint8_t* p) {
  uint64_t key = LoadLe64(p) * 0x9E3779B97F4A7C15ull ^ LoadLe64(p + 8) * 0xC2B2AE3D27D4EB4Full;
  key ^= key >> 29;
  return uint32_t((key * 0x9E3779B97F4A7C15ull) >> (64 - kMatchRecordBits));
}

// How far a match at `start` goes as the record says: the record's depth, one less
// when only its last byte differs and its parent is known, else 0.
[[gnu::noinline]] uint32_t RecordedDepth(const MatchRecord& r, uint32_t generation, const uint8_t* in, size_t n,
                                         size_t start) {
  if (r.generation != generation || r.depth > n - start || std::memcmp(in + start, in + r.start, r.depth - 1) != 0)
    return 0;
  if (in[start + r.depth - 1] == in[r.start + r.depth - 1]) return r.depth;
  return r.parent != 0 ? r.depth - 1 : 0;
}

}  // namespace

// Tables of one compression or decompression. The lookup table and the hints are
// all zero whenever the area is in the pool: a compression clears exactly the
// words it filled (listed in usedSlots) and the hints of the codes it made,
// instead of the whole tables. The match records are not cleared: each dictionary
// has a generation of its own, and the records of the others are empty to it.
struct LzwWorkArea {
  std::unique_ptr<LookupWord[]> lookup;     // the coder's slots, two to a word (see LookupWord)
  std::unique_ptr<uint32_t[]> usedSlots;    // words filled since the last clear
  uint32_t usedCount = 0;
  std::unique_ptr<uint32_t[]> hints;        // by code: a child entry, (code << 16) | 0x100 | byte, or 0
  uint32_t hintEnd = 0;                     // the next code of the dictionary the hints belong to
  std::unique_ptr<MatchRecord[]> records;   // by the first 16 bytes of a match
  uint32_t generation = 0;                  // of the coder's current dictionary
  std::unique_ptr<DecodeEntry[]> decoded;   // decoder entries by code

  void PrepareCoder() {
    if (!lookup) {
      // All or none: a failed allocation leaves the area as it was.
      auto newLookup = std::make_unique<LookupWord[]>(kLookupWords);  // zero-filled
      auto newUsed = std::make_unique_for_overwrite<uint32_t[]>(kCodeCount);
      auto newHints = std::make_unique<uint32_t[]>(kCodeCount);  // zero-filled
      auto newRecords = std::make_unique<MatchRecord[]>(kMatchRecords);  // all empty
      usedSlots = std::move(newUsed);
      hints = std::move(newHints);
      records = std::move(newRecords);
      lookup = std::move(newLookup);
      usedCount = 0;
      hintEnd = 0;
      generation = 0;
    }
  }
  // A new dictionary: the records of the earlier ones no longer hold.
  uint32_t NewGeneration() {
    if (++generation == 0) {
      std::fill_n(records.get(), kMatchRecords, MatchRecord{});
      generation = 1;
    }
    return generation;
  }
  void PrepareDecoder() {
    if (!decoded) {
      // One more than the codes: a full dictionary writes its (unused) next entry
      // there rather than testing for room at every code.
      decoded = std::make_unique_for_overwrite<DecodeEntry[]>(kCodeCount + 1);
    }
  }
  void ClearUsedSlots() {
    ClearDictionary(lookup.get(), hints.get(), usedSlots.get(), usedCount, hintEnd);
    usedCount = 0;
    hintEnd = 0;
  }
};

namespace {

// Idle work areas, shared by every codec of the process. Its list has room for
// all the areas it keeps from the start, so handing an area back (which happens
// in a destructor) never allocates and never throws.
class WorkAreaPool {
 public:
  static WorkAreaPool& Instance() {
    static WorkAreaPool pool;
    return pool;
  }
  LzwWorkArea* Take() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (!m_idle.empty()) {
        LzwWorkArea* area = m_idle.back().release();
        m_idle.pop_back();
        return area;
      }
    }
    return new LzwWorkArea();
  }
  void Give(LzwWorkArea* area) noexcept {
    std::unique_ptr<LzwWorkArea> owned(area);
    if (owned == nullptr) return;
    if (owned->lookup) owned->ClearUsedSlots();
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_idle.size() < m_idle.capacity()) m_idle.push_back(std::move(owned));
  }

 private:
  WorkAreaPool() { m_idle.reserve(kMaxIdle); }
  static constexpr size_t kMaxIdle = 8;
  std::mutex m_lock;
  std::vector<std::unique_ptr<LzwWorkArea>> m_idle;
};

// Lends a work area to a codec for the span of one operation.
class WorkAreaLease {
 public:
  explicit WorkAreaLease(LzwWorkArea*& slot) : m_slot(slot) { m_slot = WorkAreaPool::Instance().Take(); }
  ~WorkAreaLease() {
    WorkAreaPool::Instance().Give(m_slot);  // noexcept
    m_slot = nullptr;
  }
  WorkAreaLease(const WorkAreaLease&) = delete;
  WorkAreaLease& operator=(const WorkAreaLease&) = delete;

 private:
  LzwWorkArea*& m_slot;
};

}  // namespace

CLzwCodec::CLzwCodec(bool storedOnly) : m_storedOnly(storedOnly) {}

CLzwCodec::~CLzwCodec() = default;

int64_t CLzwCodec::CodedSize(const uint8_t* block, size_t available) const {
  if (block == nullptr || available < 1) return -1;
  switch (block[0]) {
    case kLzwBlockStored:
      if (available < kLzwStoredHeaderSize) return -1;
      return int64_t(ReadLe32(block + 1)) + kLzwStoredHeaderSize;
    case kLzwBlockEmpty:
    case kLzwBlockCoded:
      if (available < kLzwCodedHeaderSize) return -1;
      return int64_t(ReadLe32(block + 1)) + kLzwCodedHeaderSize;
    default:
      return -1;
  }
}

int64_t CLzwCodec::PlainSize(const uint8_t* block, size_t available) const {
  if (block == nullptr || available < 1) return -1;
  switch (block[0]) {
    case kLzwBlockStored:
      if (available < kLzwStoredHeaderSize) return -1;
      return ReadLe32(block + 1);
    case kLzwBlockEmpty:
    case kLzwBlockCoded:
      if (available < kLzwCodedHeaderSize) return -1;
      return ReadLe32(block + 5);
    default:
      return -1;
  }
}

int64_t CLzwCodec::MaxCodedSize(uint64_t n) const { return int64_t(n + 7); }

LzwBlockCheck CLzwCodec::InspectBlock(const uint8_t* block, size_t available, LzwBlockInfo* info) {
  if (block == nullptr || available < 1) return LzwBlockCheck::Truncated;
  LzwBlockInfo found;
  found.type = block[0];
  if (found.type == kLzwBlockStored) {
    if (available < kLzwStoredHeaderSize) return LzwBlockCheck::Truncated;
    found.plainSize = ReadLe32(block + 1);
    found.codedSize = uint64_t(found.plainSize) + kLzwStoredHeaderSize;
  } else if (found.type == kLzwBlockEmpty || found.type == kLzwBlockCoded) {
    if (available < kLzwCodedHeaderSize) return LzwBlockCheck::Truncated;
    found.codedSize = uint64_t(ReadLe32(block + 1)) + kLzwCodedHeaderSize;
    found.plainSize = ReadLe32(block + 5);
    if (block[9] != 0 || block[10] != 0) return LzwBlockCheck::BadHeader;
  } else {
    return LzwBlockCheck::UnknownType;
  }
  if (found.plainSize > CCodecSettings::GetMaxPlainSize()) return LzwBlockCheck::TooLarge;
  if (found.codedSize > available) return LzwBlockCheck::Truncated;
  if (info != nullptr) *info = found;
  return LzwBlockCheck::Ok;
}

void CLzwCodec::WriteHeader(uint8_t type, uint32_t codedLength) {
  m_output[0] = type;
  if (type == kLzwBlockStored) {
    WriteLe32(m_output + 1, uint32_t(m_inputLength));
  } else {
    WriteLe32(m_output + 1, codedLength);
    WriteLe32(m_output + 5, uint32_t(m_inputLength));
    m_output[9] = 0;
    m_output[10] = 0;
  }
}

int64_t CLzwCodec::WriteStored() {
  WriteHeader(kLzwBlockStored, 0);
  if (m_inputLength > 0) std::memcpy(m_output + kLzwStoredHeaderSize, m_input, m_inputLength);
  return int64_t(m_inputLength) + kLzwStoredHeaderSize;
}

int64_t CLzwCodec::Compress() {
  const uint64_t n = m_inputLength;
  if (n > UINT32_MAX - 16 || m_output == nullptr || (n > 0 && m_input == nullptr) ||
      uint64_t(m_outputCapacity) < n + 7)
    return -1;
  if (m_storedOnly || n < 20) return WriteStored();
  // A small input does without match records: they pay where an input repeats
  // itself at length.
  return n >= kMatchLeastInput ? CodeInput<true>() : CodeInput<false>();
}

template <bool kRecords>
int64_t CLzwCodec::CodeInput() {
  const uint64_t n = m_inputLength;
  WorkAreaLease lease(m_work);
  m_work->PrepareCoder();
  m_work->ClearUsedSlots();

  // The whole state lives in locals for the loop. The counts the full-dictionary
  // rule compares are the input bytes consumed (i) and the whole output bytes
  // written (Written() less the header).
  const uint8_t* const in = m_input;
  uint8_t* const out = m_output;
  LookupWord* const lookup = m_work->lookup.get();
  uint32_t* const usedSlots = m_work->usedSlots.get();
  uint32_t usedCount = 0;
  // One child of each code, the last one the coder made or found there: a long
  // match mostly goes the way it went before, and these few bytes per code stay
  // in the first-level cache where the table's scattered slots do not. A hint is
  // a pair the dictionary holds, so following it finds what the table would.
  uint32_t* const hints = m_work->hints.get();
  MatchRecord* const records = m_work->records.get();
  uint32_t generation = kRecords ? m_work->NewGeneration() : 0;
  // Codes gather in a 64-bit accumulator that goes out four bytes at a time; the
  // bytes written are those stored (pos) and the whole bytes still held.
  size_t pos = kLzwCodedHeaderSize;
  uint64_t bitBuffer = 0;
  uint32_t bitCount = 0;
  uint32_t width = kFirstWidth;
  uint32_t threshold = kFirstThreshold;
  uint32_t next = kFirstEntryCode;
  double bestRatio = 0.0;

  auto written = [&] { return pos + (bitCount >> 3); };
  // At most 16 bits join fewer than 32: four whole bytes go out once 32 are held.
  // The store stays inside the n + 7 bytes of room, as the coding stops once
  // n + 3 bytes are written and a step writes at most two codes.
  auto writeCode = [&](uint32_t code) {
    bitBuffer |= uint64_t(code) << bitCount;
    bitCount += width;
    if (bitCount >= 32) {
      WriteLe32(out + pos, uint32_t(bitBuffer));
      pos += 4;
      bitBuffer >>= 32;
      bitCount -= 32;
    }
  };
  auto resetDictionary = [&] {
    ClearDictionary(lookup, hints, usedSlots, usedCount, next);
    usedCount = 0;
    next = kFirstEntryCode;
    width = kFirstWidth;
    threshold = kFirstThreshold;
    bestRatio = 0.0;
    if constexpr (kRecords) generation = m_work->NewGeneration();
  };

  // The first free slot of a pair the dictionary lacks: the word and the shift of
  // its half (0 odd, kEvenShift even); word kNoWord when its 11 slots are taken.
  constexpr uint32_t kNoWord = kLookupWords;
  uint32_t freeWord = kNoWord;
  uint32_t freeShift = 0;
  // The even slots after a pair's first slot: answers the pair's code when one
  // holds it, else 0 with the first free slot noted.
  auto probeFurther = [&](uint32_t first, uint32_t key) -> uint32_t {
    uint32_t s = first * 2 + 1;
    for (uint32_t k = 0; k < kFurtherProbes; ++k) {
      const uint32_t x = FollowingWord(s, k);
      const uint64_t even = lookup[x] >> kEvenShift;
      if (even == 0) {
        freeWord = x;
        freeShift = kEvenShift;
        return 0;
      }
      if (uint32_t(even >> 16) == key) return uint32_t(even) & 0xFFFF;
      s = x * 2;
    }
    freeWord = kNoWord;
    return 0;
  };
  // The first free slot for a pair whether or not the dictionary holds it.
  auto findFree = [&](uint32_t prefix, uint32_t byte) {
    const uint32_t first = FirstWord(prefix, byte);
    if ((lookup[first] & kOddCodeMask) == 0) {
      freeWord = first;
      freeShift = 0;
      return;
    }
    uint32_t s = first * 2 + 1;
    for (uint32_t k = 0; k < kFurtherProbes; ++k) {
      const uint32_t x = FollowingWord(s, k);
      if ((lookup[x] >> kEvenShift) == 0) {
        freeWord = x;
        freeShift = kEvenShift;
        return;
      }
      s = x * 2;
    }
    freeWord = kNoWord;
  };
  // Adds the entry (prefix, byte) in the free slot found for it, once `consumed`
  // input bytes are coded.
  auto addEntry = [&](uint32_t prefix, uint32_t byte, size_t consumed) __attribute__((always_inline)) {
    if (next >= kCodeCount) {
      // Full dictionary: keep it while it compresses about as well as it ever did.
      const double ratio = 1.0 - double(written() - kLzwCodedHeaderSize) / double(consumed);
      if (ratio > bestRatio) {
        bestRatio = ratio;
      } else if (bestRatio > ratio + std::max(0.2, 1.0 - bestRatio)) {
        writeCode(kResetCode);
        resetDictionary();
      }
      return;
    }
    if (freeWord != kNoWord) {
      const uint64_t half = freeShift == 0 ? (uint64_t(byte) << 16) | next
                                           : ((uint64_t((byte << 16) | prefix) << 16) | next) << kEvenShift;
      lookup[freeWord] |= half;
      usedSlots[usedCount++] = freeWord;
      hints[prefix] = (next << 16) | 0x100 | byte;
      ++next;
      if (width < kMaxWidth && next > threshold) {
        threshold *= 2;
        ++width;
      }
      return;
    }
    // No free slot within reach: start a new dictionary. The decoder has already
    // widened its codes when its next code reached the threshold.
    if (width < kMaxWidth && next == threshold) ++width;
    writeCode(kResetCode);
    resetDictionary();
  };

  const uint64_t limit = n + 3;  // coding never makes the region grow past a stored block
  // Where the matches use records again, and how many of the last trials went as
  // recorded.
  size_t recordsFrom = 0;
  size_t pause = kMatchPauseBytes;
  bool warm = false;
  uint32_t lowCounts = 0;
  uint32_t recordTrials = 0;
  uint32_t recordsFound = 0;
  size_t i = 0;
  while (i < n) {
    if (written() >= limit) break;
    const size_t start = i;
    uint32_t code = uint32_t(in[i++]) + 1;
    // A match that begins as a recorded one goes where that one went, as far as
    // the bytes agree: to its code, or to its parent when only the last byte differs.
    [[maybe_unused]] MatchRecord* record = nullptr;
    if (kRecords && start >= recordsFrom && n - start >= kMatchKeyBytes) {
      record = &records[MatchRecordIndex(in + start)];
      if (const uint32_t depth = RecordedDepth(*record, generation, in, n, start)) {
        code = depth == record->depth ? record->code : record->parent;
        i = start + depth;
        ++recordsFound;
        // A match that went as recorded mostly ends there or one byte further: the
        // records of the next match's likely starts are fetched while this one walks on.
        if (n - i >= kMatchKeyBytes + 1) {
          __builtin_prefetch(&records[MatchRecordIndex(in + i)]);
          __builtin_prefetch(&records[MatchRecordIndex(in + i + 1)]);
        }
      }
      if (++recordTrials == kMatchTrials) {
        if (!warm) {
          warm = true;
        } else if (recordsFound >= kMatchFewFound) {
          pause = kMatchPauseBytes;
          lowCounts = 0;
        } else if (++lowCounts == 2) {
          recordsFrom = start + pause;
          pause = std::min(2 * pause, kMatchLongestPause);
          warm = false;
          lowCounts = 0;
        }
        recordTrials = 0;
        recordsFound = 0;
      }
    }
    // Extend the match while the dictionary holds (code, next byte). A lookup that
    // fails ends at the free slot where that pair goes next.
    uint32_t byte = kEndPadByte;
    for (;;) {
      // The hints first, in a loop of their own: most bytes of a long match follow one.
      {
        const uint8_t* at = in + i;
        const uint8_t* const end = in + n;
        uint32_t hint;
        while (at != end && uint16_t(hint = hints[code]) == uint16_t(0x100 | *at)) {
          code = hint >> 16;
          ++at;
        }
        i = size_t(at - in);
      }
      if (i == n) {
        byte = kEndPadByte;
        findFree(code, byte);
        break;
      }
      byte = in[i];
      const uint32_t first = FirstWord(code, byte);
      const uint32_t odd = uint32_t(lookup[first]) & 0xFFFFFF;
      if (odd == 0) {
        freeWord = first;
        freeShift = 0;
        break;
      }
      uint32_t found;
      if ((odd >> 16) == byte) {
        found = odd & kOddCodeMask;
      } else {
        found = probeFurther(first, (byte << 16) | code);
        if (found == 0) break;
      }
      hints[code] = (found << 16) | 0x100 | byte;
      code = found;
      ++i;
    }
    writeCode(code);
    [[maybe_unused]] const uint32_t entry = next;
    [[maybe_unused]] const uint32_t dictionary = generation;
    addEntry(code, byte, i);
    // The next match that begins with these 16 bytes: the entry just made (the
    // match and its next byte) when there is one, else the match.
    if (kRecords && record != nullptr && generation == dictionary) {
      const uint32_t depth = uint32_t(i - start);
      if (next == entry + 1 && i < n) {
        *record = MatchRecord{uint32_t(start), generation, uint16_t(entry), uint16_t(code), depth + 1};
      } else if (depth >= 2) {
        *record = MatchRecord{uint32_t(start), generation, uint16_t(code), 0, depth};
      }
    }
  }
  m_work->usedCount = usedCount;  // the pool clears these slots and hints
  m_work->hintEnd = next;
  if (written() >= limit) return WriteStored();

  writeCode(kEndCode);
  while (bitCount >= 8) {
    out[pos++] = uint8_t(bitBuffer);
    bitBuffer >>= 8;
    bitCount -= 8;
  }
  if (bitCount > 0) out[pos++] = uint8_t(bitBuffer);
  WriteHeader(kLzwBlockCoded, uint32_t(pos - kLzwCodedHeaderSize));
  return int64_t(pos);
}

int64_t CLzwCodec::Decompress() {
  if (m_input == nullptr || m_inputLength < 1) return -1;
  const uint8_t type = m_input[0];
  const uint32_t limit = CCodecSettings::GetMaxPlainSize();
  if (type == kLzwBlockStored) {
    if (m_inputLength < kLzwStoredHeaderSize) return -1;
    const uint32_t n = ReadLe32(m_input + 1);
    if (n > limit || m_inputLength - kLzwStoredHeaderSize < n) return -1;
    uint8_t* out = m_output;
    if (m_growable != nullptr) {
      // The input holds the n bytes: the room is bounded by what was given.
      size_t capacity = 0;
      if (n > 0) out = m_growable->Grow(n, 0, &capacity);
    } else if (n > m_outputCapacity || (n > 0 && out == nullptr)) {
      return -1;
    }
    if (n > 0) std::memcpy(out, m_input + kLzwStoredHeaderSize, n);
    return n;
  }
  if (type == kLzwBlockEmpty || type == kLzwBlockCoded) {
    if (m_inputLength < kLzwCodedHeaderSize) return -1;
    const uint32_t m = ReadLe32(m_input + 1);
    const uint32_t n = ReadLe32(m_input + 5);
    if (n > limit || m_inputLength - kLzwCodedHeaderSize < m) return -1;
    if (m_input[9] != 0 || m_input[10] != 0) return -1;
    if (type == kLzwBlockEmpty) return 0;
    if (n == 0) return 0;
    if (m_growable == nullptr && (m_output == nullptr || n > m_outputCapacity)) return -1;
    return DecodeCodes(n, size_t(kLzwCodedHeaderSize) + m);
  }
  return -1;
}

namespace {

// The decoder's output: where it is and how many bytes it holds.
struct DecodeRoom {
  uint8_t* out;
  size_t capacity;
};

// Grows a growable output so that `count` more bytes fit at pos (pos + count never
// exceeds n): to twice its size at least, never beyond n. Kept out of the decoding
// loop, which only compares.
[[gnu::noinline]] DecodeRoom GrowDecodeRoom(ILzwOutputArea* growable, DecodeRoom room, size_t pos, size_t count,
                                            size_t n) {
  const size_t wanted = std::min<size_t>(n, std::max<size_t>(pos + count, 2 * room.capacity));
  room.out = growable->Grow(wanted, pos, &room.capacity);
  return room;
}

// A short string is copied as one block of kShortCopy (or twice that) bytes, which
// may write up to kLongCopy bytes past its end (within the room): later codes
// overwrite them, and a failed decoding clears them.
constexpr size_t kShortCopy = 16;
constexpr size_t kLongCopy = 2 * kShortCopy;
// The room the common loop keeps after its position: any string up to kLongCopy
// bytes, with its block's surplus, fits without a test of its own.
constexpr size_t kRunMargin = 2 * kLongCopy;

// Copies `take` bytes that end at or before `to` (at `to` itself, where the byte
// there is already the one the copy takes from it) from `from` to `to` in blocks of
// kLongCopy bytes, with room for take rounded up to whole blocks at `to`. A block
// is loaded whole before it is stored; a later block takes from an earlier one's
// stores at most the byte at `to`, which it stored unchanged. Most strings fit in
// one block: their length decides no branch.
[[gnu::always_inline]] inline void CopyBlocks(uint8_t* to, const uint8_t* from, size_t take) {
  // Two vector registers hold a block (an array would be stored on the stack too).
  using Half = uint8_t __attribute__((vector_size(kShortCopy)));
  size_t done = 0;
  do {
    Half low, high;
    std::memcpy(&low, from + done, kShortCopy);
    std::memcpy(&high, from + done + kShortCopy, kShortCopy);
    std::memcpy(to + done, &low, kShortCopy);
    std::memcpy(to + done + kShortCopy, &high, kShortCopy);
    done += kLongCopy;
  } while (done < take);
}

// Copies `take` bytes that end at or before `to` from `from` to `to`, with `room`
// bytes of room at `to`. Every block is loaded whole before it is stored, so the
// taken bytes come out right even where a block's surplus overlaps the target.
[[gnu::always_inline]] inline void CopyString(uint8_t* to, const uint8_t* from, size_t take, size_t room) {
  if (take <= kShortCopy && room >= kShortCopy) {
    uint8_t block[kShortCopy];
    std::memcpy(block, from, kShortCopy);
    std::memcpy(to, block, kShortCopy);
  } else if (take <= 2 * kShortCopy && room >= 2 * kShortCopy) {
    uint8_t low[kShortCopy], high[kShortCopy];
    std::memcpy(low, from, kShortCopy);
    std::memcpy(high, from + kShortCopy, kShortCopy);
    std::memcpy(to, low, kShortCopy);
    std::memcpy(to + kShortCopy, high, kShortCopy);
  } else {
    std::memcpy(to, from, take);
  }
}

// The next eight input bytes as a little-endian word.
inline uint64_t ReadLe64(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
  }
}

// Codes come from a 64-bit buffer holding `count` bits (the next bit lowest),
// refilled eight bytes at a time while that many remain and byte by byte at the
// end. Bits above `count` are either zero or the very bits that the following
// input bytes bring, so once the input is used up they are all zero.
struct CodeReader {
  const uint8_t* begin;  // the first code byte
  const uint8_t* p;
  const uint8_t* end;
  uint64_t bits = 0;
  uint32_t count = 0;

  // The bits taken so far.
  uint64_t BitPosition() const { return uint64_t(p - begin) * 8 - count; }
  // Goes to the bit `bit` of the input (at most its whole length in bits).
  void Seek(uint64_t bit) {
    p = begin + bit / 8;
    bits = 0;
    count = 0;
    if (bit % 8 != 0) {
      bits = uint64_t(*p++ >> (bit % 8));
      count = 8 - uint32_t(bit % 8);
    }
  }

  // Leaves at least 56 bits, or all that remain of the input.
  [[gnu::always_inline]] void Refill() {
    if (end - p >= 8) {
      bits |= ReadLe64(p) << count;
      p += (63 - count) >> 3;
      count |= 56;
    } else {
      while (count <= 56 && p < end) {
        bits |= uint64_t(*p++) << count;
        count += 8;
      }
    }
  }
  // The low `width` bits; where fewer remain, those left (the input is used up).
  [[gnu::always_inline]] uint32_t Take(uint32_t width) {
    const uint32_t code = uint32_t(bits) & ((1u << width) - 1);
    bits >>= width;
    count = count > width ? count - width : 0;
    return code;
  }
};

// Where a decoding stands between codes.
struct DecodeState {
  CodeReader reader;
  uint32_t width = kFirstWidth;
  uint32_t next = kFirstEntryCode;
  size_t pos = 0;
  // Where the previous code's string stands in the output, and its length: 0 at
  // the start and after a reset, where only a single byte or the end may come.
  size_t previousStart = 0;
  uint32_t previousLength = 0;
};

// The common codes, decoded in a loop of their own with its state in registers:
// while eight input bytes remain and kRunMargin bytes of the `limit` remain after
// the position, each turn decodes a single byte (one store) or an entry's string
// (one block copy; a string longer than kLongCopy tests its own room). A reset, the
// end code and a bad code leave the loop untaken, as does a long string without
// room: the general step in DecodeCodes decodes them, and the codes near the end of
// the input or of the room. Called after a dictionary's first code only.
[[gnu::noinline]] void DecodeRun(DecodeState& state, uint8_t* const area, const size_t limit,
                                 DecodeEntry* const entries) {
  const size_t inputBytes = size_t(state.reader.end - state.reader.begin);
  if (limit < kRunMargin || inputBytes < 8) return;
  const size_t last = limit - kRunMargin;  // the last position with the whole margin after it
  // Each code is read at its bit position from the eight bytes there, so that reading
  // a code waits on no read before it: the position only adds the width.
  const uint8_t* const codes = state.reader.begin;
  const uint64_t lastBit = uint64_t(inputBytes - 8) * 8 + 7;  // the last bit eight whole bytes hold from
  uint64_t bit = state.reader.BitPosition();
  size_t width = state.width;
  uint32_t mask = (1u << width) - 1;
  size_t next = state.next;
  size_t pos = state.pos;
  // The entry the next code adds, whatever it is: the previous string plus the first
  // byte of the next one. Written before that code is read, it is also the string of
  // the code being defined (code == next); a full dictionary writes it to the spare slot.
  entries[next] = DecodeEntry{uint32_t(state.previousStart), state.previousLength + 1};

  while (pos <= last && bit <= lastBit) {
    const uint32_t code = uint32_t(ReadLe64(codes + bit / 8) >> (bit % 8)) & mask;
    uint32_t length;
    if (code - 1 < 256) {
      area[pos] = uint8_t(code - 1);
      length = 1;
    } else if (code - kFirstEntryCode <= next - kFirstEntryCode) {
      const DecodeEntry entry = entries[code];
      const uint8_t* const from = area + entry.offset;
      uint8_t* const to = area + pos;
      length = entry.length;
      // The code being defined ends with its own first byte, which its copy takes
      // from here.
      if (code == next) [[unlikely]]
        *to = *from;
      CopyBlocks(to, from, kLongCopy);
      if (length > kLongCopy) [[unlikely]] {
        // The first block stays within the margin: without room for the rest, the
        // general step decodes the code again.
        if (length + kLongCopy > limit - pos) break;
        CopyBlocks(to + kLongCopy, from + kLongCopy, length - kLongCopy);
      }
    } else {
      break;  // a reset, the end code or a code beyond the next one
    }
    bit += width;
    if (++next > mask) [[unlikely]] {
      if (width < kMaxWidth) {
        ++width;
        mask = (1u << width) - 1;
      } else {
        next = kCodeCount;  // full: no entry is added
      }
    }
    entries[next] = DecodeEntry{uint32_t(pos), length + 1};
    pos += length;
  }

  state.reader.Seek(bit);
  state.width = uint32_t(width);
  state.next = uint32_t(next);
  state.pos = pos;
  state.previousStart = entries[next].offset;
  state.previousLength = entries[next].length - 1;
}

// A damaged stream leaves no half-decoded bytes behind in a fixed output (a
// growable area is the caller's to drop), nor the surplus of a short copy.
[[gnu::noinline]] int64_t FailDecode(ILzwOutputArea* growable, DecodeRoom room, size_t written) {
  written = std::min(room.capacity, written + kLongCopy);
  if (growable == nullptr && written > 0) std::memset(room.out, 0, written);
  return -1;
}

}  // namespace

int64_t CLzwCodec::DecodeCodes(uint32_t plainLength, size_t codedEnd) {
  // The k-th code of a stream yields at most k bytes (an entry is one byte longer
  // than the string before it), so m code bytes of codes at least 9 bits wide
  // yield at most c(c+1)/2 bytes for c = 8m/9 (rounded up: a last partial code
  // counts). A block announcing more cannot decode: refused before any work.
  const uint64_t mostCodes = (uint64_t(codedEnd - kLzwCodedHeaderSize) * 8 + kFirstWidth - 1) / kFirstWidth;
  if (mostCodes < (uint64_t(1) << 32) && mostCodes * (mostCodes + 1) / 2 < plainLength) return -1;

  WorkAreaLease lease(m_work);
  m_work->PrepareDecoder();
  DecodeEntry* const entries = m_work->decoded.get();
  const size_t n = plainLength;
  ILzwOutputArea* const growable = m_growable;

  // A fixed output holds the n bytes already (checked by the caller). A growable
  // one starts at a bounded multiple of the code bytes (a saved state's codes
  // expand some 8 to 15 times: most decode without growing) and doubles as the
  // codes produce bytes, never beyond n, so its size follows the bytes produced,
  // not the size announced.
  DecodeRoom room{m_output, n};
  if (growable != nullptr) {
    constexpr size_t kFirstRoom = 256;
    constexpr size_t kFirstRoomPerCodeByte = 16;
    room.out = growable->Grow(
        std::min<size_t>(n, std::max<size_t>(kFirstRoom, kFirstRoomPerCodeByte * (codedEnd - kLzwCodedHeaderSize))),
        0, &room.capacity);
  }
  uint8_t* out = room.out;
  size_t capacity = room.capacity;

  const uint8_t* const codes = m_input + kLzwCodedHeaderSize;
  DecodeState state{CodeReader{codes, codes, m_input + codedEnd}};
  CodeReader& reader = state.reader;

  // Each turn decodes one code here, after the run of common codes before it.
  while (state.pos < n) {
    if (state.previousLength != 0) {
      DecodeRun(state, out, std::min(n, capacity), entries);  // stops short of n
    }
    reader.Refill();
    if (reader.count == 0) break;  // the input is exhausted: the end code
    const uint32_t code = reader.Take(state.width);
    const size_t pos = state.pos;

    if (code == kEndCode) break;
    if (state.previousLength == 0) {
      if (code == kResetCode || code > 256) return FailDecode(growable, DecodeRoom{out, capacity}, pos);
      if (capacity == pos) {
        room = GrowDecodeRoom(growable, DecodeRoom{out, capacity}, pos, 1, n);
        out = room.out;
        capacity = room.capacity;
      }
      out[pos] = uint8_t(code - 1);
      state.previousStart = pos;
      state.previousLength = 1;
      state.pos = pos + 1;
      continue;
    }
    if (code == kResetCode) {
      state.next = kFirstEntryCode;
      state.width = kFirstWidth;
      state.previousLength = 0;
      continue;
    }
    if (code > state.next) return FailDecode(growable, DecodeRoom{out, capacity}, pos);

    // The string of the code: a single byte, an entry's string where it was
    // decoded before, or (the code being defined) the previous string followed by
    // its own first byte. Its bytes are cut at the plain length.
    uint32_t length;
    if (code <= 256) {
      length = 1;
    } else if (code < state.next) {
      length = entries[code].length;
    } else {
      length = state.previousLength + 1;
    }
    const size_t take = std::min<size_t>(length, n - pos);
    if (capacity - pos < take) {
      room = GrowDecodeRoom(growable, DecodeRoom{out, capacity}, pos, take, n);
      out = room.out;
      capacity = room.capacity;
    }
    if (code <= 256) {
      out[pos] = uint8_t(code - 1);
    } else if (code < state.next) {
      CopyString(out + pos, out + entries[code].offset, take, capacity - pos);
    } else {
      // The previous string ends at pos: copied whole (or as far as it fits), its
      // first byte follows it.
      const size_t whole = take < length ? take : state.previousLength;
      CopyString(out + pos, out + state.previousStart, whole, capacity - pos);
      if (whole < take) out[pos + whole] = out[state.previousStart];
    }
    // The new entry is the previous string plus the first byte of this one, which
    // now follows it in the output.
    if (state.next < kCodeCount) {
      entries[state.next] = DecodeEntry{uint32_t(state.previousStart), state.previousLength + 1};
      ++state.next;
      if (state.width < kMaxWidth && state.next >= (1u << state.width)) ++state.width;
    }
    state.previousStart = pos;
    state.previousLength = length;
    state.pos = pos + take;
  }
  const size_t pos = state.pos;
  uint32_t& width = state.width;
  // A code stream that ends before the announced plain length is damaged: its
  // missing bytes are never handed out as data.
  if (pos < n) return FailDecode(growable, DecodeRoom{out, capacity}, pos);
  // After the last byte the coder writes at most a reset, then the end code, then
  // zero bits up to the byte boundary, and nothing after it. Anything else there
  // (a changed end code, set padding bits, bytes beyond) means the block was
  // altered, even though the bytes above came out.
  for (;;) {
    reader.Refill();
    if (reader.count < width) {
      // The input ends without an end code: only zero bits may remain.
      if (reader.bits != 0) return FailDecode(growable, DecodeRoom{out, capacity}, pos);
      break;
    }
    const uint32_t code = reader.Take(width);
    if (code == kEndCode) {
      // Only the zero bits that complete the end code's byte may follow it.
      if (reader.bits != 0 || reader.count >= 8 || reader.p != reader.end)
        return FailDecode(growable, DecodeRoom{out, capacity}, pos);
      break;
    }
    if (code != kResetCode) return FailDecode(growable, DecodeRoom{out, capacity}, pos);
    width = kFirstWidth;
  }
  return int64_t(n);
}

}  // namespace qz
