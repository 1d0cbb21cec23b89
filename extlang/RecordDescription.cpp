/*
 * Describes a record's items and moves their bytes between a foreign program's buffer and the
 * packed engine record. CreateRecordDescription checks everything the later walks rely on, and
 * LearnDimensions may then split text items into arrays. Packing and unpacking walk the items with
 * two running offsets, e in the engine record and c in the caller's buffer; they drift apart only
 * in the compact layout, where c also skips alignment gaps. BuildCompactRuns does that walk once,
 * so that UnpackCompact can repeat it for each record without looking at the items.
 */
#include "extlang/RecordDescription.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace qz::le {
namespace {

// Answers `limit` when no NUL lies within it, so a text that fills its whole slot is measured
// without reading past it.
size_t BoundedLength(const char* text, size_t limit) {
  const void* nul = std::memchr(text, 0, limit);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : limit;
}

}  // namespace

RecordDescription* CreateRecordDescription(const char* file, uint32_t recordSize, const uint32_t* sizes,
                                           uint32_t count, const char* types, void* callerBuffer,
                                           DescriptionError* error) {
  DescriptionError unused;
  DescriptionError& why = error ? *error : unused;
  why = kDescriptionOk;
  if (recordSize >= kMaxRecordSize) {
    why = kDescriptionRecordTooLarge;
    return nullptr;
  }
  // The type text is measured before the loop below reads it: one shorter than `count` is refused
  // here, so types[i] stays inside it.
  if (count > 0xFFFF || (count > 0 && (!sizes || !types || BoundedLength(types, count) < count))) {
    why = kDescriptionBadItems;
    return nullptr;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (!IsItemTypeCharacter(types[i])) {
      why = kDescriptionBadType;
      return nullptr;
    }
  }
  // Summed in 64 bits: two sizes of 0x80000000 would wrap to 0 in 32 bits and pass the check.
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i) total += sizes[i];
  if (total > recordSize) {
    why = kDescriptionItemsTooLarge;
    return nullptr;
  }

  // Made with the non-throwing new (zero-filled), so that a failing allocation of
  // any of the five blocks answers kDescriptionNoMemory with nothing left behind.
  auto* d = new (std::nothrow) RecordDescription();
  if (!d) {
    why = kDescriptionNoMemory;
    return nullptr;
  }
  if (file) {
    size_t n = BoundedLength(file, kMaxFileNameLength);
    // At most 255 of the 256 zero-filled characters are written, so the name keeps its NUL.
    std::memcpy(d->m_szFile, file, n);
  }
  d->m_nCount = count;
  d->m_nRecordSize = recordSize;
  d->m_pSizes = new (std::nothrow) uint32_t[count ? count : 1]();
  d->m_pDimensions = new (std::nothrow) uint32_t[count ? count : 1]();
  d->m_pszTypes = new (std::nothrow) char[count + 1]();
  d->m_pEngineRecord = new (std::nothrow) uint8_t[recordSize ? recordSize : 1]();
  if (!d->m_pSizes || !d->m_pDimensions || !d->m_pszTypes || !d->m_pEngineRecord) {
    // Works on a half-made description too: a block that was not allocated is null, and delete[]
    // ignores null.
    DestroyRecordDescription(d);
    why = kDescriptionNoMemory;
    return nullptr;
  }
  if (count) {
    std::memcpy(d->m_pSizes, sizes, count * sizeof(uint32_t));
    std::memcpy(d->m_pszTypes, types, count);
  }
  for (uint32_t i = 0; i < count; ++i) d->m_pDimensions[i] = 1;
  d->m_pCallerBuffer = callerBuffer;
  return d;
}

// The caller's buffer is not freed: the description only points to it.
void DestroyRecordDescription(RecordDescription* description) {
  if (!description) return;
  delete[] description->m_pSizes;
  delete[] description->m_pDimensions;
  delete[] description->m_pszTypes;
  delete[] description->m_pEngineRecord;
  delete description;
}

uint32_t ItemAlignment(const RecordDescription& description, uint32_t item) {
  return static_cast<uint8_t>(description.m_pszTypes[item] - '0');
}

bool IsTextItem(const RecordDescription& description, uint32_t item) {
  // A single byte of alignment 1 is plain data, and so is an item of alignment 0 whatever its
  // size; both are copied unchanged.
  return ItemAlignment(description, item) == 1 && description.m_pSizes[item] > 1;
}

// A size of 20 takes dimension 10 (2 bytes each) but refuses 11 (1 byte each). Dimension 1 is
// refused as well, so a learned dimension cannot be set back to 1.
bool SetItemDimension(RecordDescription& description, uint32_t item, int64_t dimension) {
  if (item >= description.m_nCount || dimension < 2) return false;
  // Every element needs room for a length byte (or a NUL) and one character.
  if (static_cast<uint64_t>(description.m_pSizes[item]) / static_cast<uint64_t>(dimension) < 2) return false;
  description.m_pDimensions[item] = static_cast<uint32_t>(dimension);
  return true;
}

void LearnDimensions(RecordDescription& description, const char* itemList) {
  if (!itemList) return;
  const char* line = itemList;
  // Lines and items are paired by position: an empty line still uses up its item, and items beyond
  // the last line keep their dimension.
  for (uint32_t item = 0; item < description.m_nCount && *line; ++item) {
    const char* end = std::strstr(line, "\r\n");
    size_t lineLength = end ? static_cast<size_t>(end - line) : std::strlen(line);
    // Field 4 of the line.
    const char* field = line;
    const char* lineEnd = line + lineLength;
    int tabs = 0;
    // Fields count from 0, so the number starts after the fourth TAB: "a\tb\tc\td\t12" gives 12. A
    // line with fewer TABs teaches nothing.
    while (field < lineEnd && tabs < 4) {
      if (*field++ == '\t') ++tabs;
    }
    if (tabs == 4) {
      int64_t value = 0;
      bool digits = false;
      bool negative = false;
      const char* p = field;
      if (p < lineEnd && (*p == '-' || *p == '+')) negative = *p++ == '-';
      // The bound ends the loop before the 64-bit value can overflow. A number that large is
      // refused by SetItemDimension anyway, as item sizes stay below 65,536.
      while (p < lineEnd && *p >= '0' && *p <= '9' && value < 0x7FFFFFFF) {
        value = value * 10 + (*p++ - '0');
        digits = true;
      }
      if (digits && !negative) SetItemDimension(description, item, value);
    }
    if (!end) break;
    line = end + 2;
  }
}

size_t CompactLayoutSize(const uint32_t* sizes, uint32_t count, const char* types) {
  size_t c = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!IsItemTypeCharacter(types[i])) return 0;
    const uint32_t a = static_cast<uint32_t>(types[i] - '0');
    // Sizes 1, 4, 2 with types "142" give 1, padded to 4, then 8, then 10. Nothing is added after
    // the last item, unlike a C structure's tail padding. The test a > 1 also keeps alignment 0
    // out of the division.
    if (a > 1 && c % a) c += a - c % a;
    c += sizes[i];
  }
  return c;
}

size_t CallerLayoutSize(const RecordDescription& description) {
  size_t c = 0;
  for (uint32_t i = 0; i < description.m_nCount; ++i) {
    uint32_t a = ItemAlignment(description, i);
    if (description.m_bCompact && a > 1 && c % a) c += a - c % a;
    c += description.m_pSizes[i];
  }
  return c;
}

namespace {

// The bytes from c to the next multiple of a (a = 0 or 1: none). Alignments are
// digits: the common powers of two are masked, the others divided.
inline size_t GapBefore(size_t c, uint32_t a) {
  // Alignment 0 must leave here, before the division below. At c = 5, alignment 4 gives a gap of 3
  // and alignment 3 a gap of 1.
  if (a <= 1) return 0;
  const size_t rest = (a & (a - 1)) == 0 ? (c & (a - 1)) : (c % a);
  return rest ? a - rest : 0;
}

// An item's bytes: short items (the usual fields) copied inline, without a library
// call per item; the two buffers never overlap.
inline void CopyItemBytes(uint8_t* to, const uint8_t* from, size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    // Two 8-byte pieces cover 8 to 16 bytes by overlapping: for n = 11 they are bytes 0-7 and
    // 3-10. The 4-byte branch works the same way.
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    // First, middle and last byte cover lengths 1 to 3; shorter items just write a byte twice or
    // more.
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// A few zero bytes (an alignment gap) without a library call.
inline void ZeroBytes(uint8_t* to, size_t n) {
  // Alignments are digits up to 9, so a gap from GapBefore is at most 8 bytes and takes the
  // branches below.
  if (n > 8) {
    std::memset(to, 0, n);
  } else if (n >= 4) {
    const uint32_t zero = 0;
    std::memcpy(to, &zero, 4);
    std::memcpy(to + n - 4, &zero, 4);
  } else if (n > 0) {
    to[0] = 0;
    to[n / 2] = 0;
    to[n - 1] = 0;
  }
}

}  // namespace

// Sizes 2, 2, 4, 1, 4 with types "22414" give two runs: 9 bytes from 0 to 0 with a gap of 3, then
// 4 bytes from engine offset 9 to caller offset 12. The compact flag is not looked at, so the
// caller must know that the layout is compact.
size_t BuildCompactRuns(const RecordDescription& description, CompactRun* runs, size_t capacity) {
  // The walk of UnpackRecordBuffer's compact branch, merging an item into the run
  // before it when no gap separates them.
  size_t count = 0;
  size_t e = 0;
  size_t c = 0;
  const uint32_t items = description.m_nCount;
  for (uint32_t i = 0; i < items; ++i) {
    const size_t s = description.m_pSizes[i];
    if (count > 0 && runs[count - 1].m_nGap == 0) {
      runs[count - 1].m_nBytes += static_cast<uint32_t>(s);
    } else {
      if (count == capacity) return 0;
      runs[count++] = CompactRun{static_cast<uint32_t>(e), static_cast<uint32_t>(c), static_cast<uint32_t>(s), 0};
    }
    e += s;
    c += s;
    // No gap follows the last item, so unpacking writes no byte beyond the size CompactLayoutSize
    // answers.
    if (i + 1 < items) {
      const size_t gap = GapBefore(c, ItemAlignment(description, i + 1));
      runs[count - 1].m_nGap = static_cast<uint32_t>(gap);
      c += gap;
    }
  }
  return count;
}

// The runs must come from this same description, as their offsets are used unchecked.
void UnpackCompact(const RecordDescription& description, const CompactRun* runs, size_t count) {
  auto* caller = static_cast<uint8_t*>(description.m_pCallerBuffer);
  if (!caller) return;
  const uint8_t* engine = description.m_pEngineRecord;
  for (size_t r = 0; r < count; ++r) {
    const CompactRun& run = runs[r];
    CopyItemBytes(caller + run.m_nCaller, engine + run.m_nEngine, run.m_nBytes);
    ZeroBytes(caller + run.m_nCaller + run.m_nBytes, run.m_nGap);
  }
}

void PackRecordBuffer(RecordDescription& description) {
  const auto* caller = static_cast<const uint8_t*>(description.m_pCallerBuffer);
  if (!caller) return;
  uint8_t* engine = description.m_pEngineRecord;
  // Clears what the walk does not write: bytes behind the last item, behind a short text's NUL,
  // and those left over when a text item's size is not a multiple of its dimension.
  std::memset(engine, 0, description.m_nRecordSize);
  size_t e = 0;
  size_t c = 0;
  for (uint32_t i = 0; i < description.m_nCount; ++i) {
    const size_t s = description.m_pSizes[i];
    if (description.m_bCompact) {
      // The gap is taken before the item here and after it in UnpackRecordBuffer; both reach the
      // same offsets, since the first item starts at 0.
      c += GapBefore(c, ItemAlignment(description, i));
      CopyItemBytes(engine + e, caller + c, s);
    } else if (IsTextItem(description, i)) {
      const uint32_t d = description.m_pDimensions[i];
      const size_t z = s / d;
      for (uint32_t j = 0; j < d; ++j) {
        const size_t at = j * z;
        size_t n = caller[c + at];
        // The length byte comes from the foreign program and may exceed the element. With z = 10,
        // a length of 12 is cut to 9, which leaves the tenth byte for the NUL. z is at least 2, so
        // z - 1 never reaches below 1.
        if (n > z - 1) n = z - 1;
        std::memcpy(engine + e + at, caller + c + at + 1, n);
        engine[e + at + n] = 0;
      }
    } else {
      CopyItemBytes(engine + e, caller + c, s);
    }
    c += s;
    e += s;
  }
}

void UnpackRecordBuffer(const RecordDescription* description) {
  if (!description || !description->m_pCallerBuffer) return;
  auto* caller = static_cast<uint8_t*>(description->m_pCallerBuffer);
  const uint8_t* engine = description->m_pEngineRecord;
  const uint32_t count = description->m_nCount;
  size_t e = 0;
  size_t c = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t s = description->m_pSizes[i];
    const size_t itemStart = c;
    // Text items are copied raw as well; their elements are then rewritten below from the engine
    // record, so bytes behind a shorter text hold the engine's bytes.
    CopyItemBytes(caller + c, engine + e, s);
    const size_t engineStart = e;
    e += s;
    c += s;
    if (description->m_bCompact) {
      if (i + 1 < count) {
        const size_t gap = GapBefore(c, ItemAlignment(*description, i + 1));
        if (gap != 0) {
          std::memset(caller + c, 0, gap);
          c += gap;
        }
      }
    } else if (IsTextItem(*description, i)) {
      const uint32_t d = description->m_pDimensions[i];
      const size_t z = s / d;
      for (uint32_t j = 0; j < d; ++j) {
        const size_t at = j * z;
        size_t n = BoundedLength(reinterpret_cast<const char*>(engine + engineStart + at), z);
        // The length byte takes one place, so a text filling all z bytes loses its last character.
        // "HELLO" in an element of 10 becomes the byte 5 followed by the five letters.
        if (n > z - 1) n = z - 1;
        // One byte holds the length, so longer texts are cut to 255 characters.
        if (n > 255) n = 255;
        caller[itemStart + at] = static_cast<uint8_t>(n);
        std::memcpy(caller + itemStart + at + 1, engine + engineStart + at, n);
      }
    }
  }
}

}  // namespace qz::le
