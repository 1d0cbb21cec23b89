#pragma once
// The description of one data file's record as a foreign program lays it out, and the
// packing between the program's buffer and the packed engine record.
//
// Engine record: the items in order, each of its size, no gaps; a text element holds a
// NUL-terminated text. Caller layouts:
//  - compact: before each item the caller offset is rounded up to the item's alignment
//    (a C structure); item bytes are the engine's bytes;
//  - length-prefixed: no gaps; every text element starts with a length byte followed
//    by the text (the layout of record-oriented languages).
// Item types: one character per item, the item's alignment written as a digit (the
// character's code minus '0', as an unsigned byte). Alignment 0 and 1 mean no gap; an
// item of alignment 1 longer than one byte is a text item, holding `dimension` text
// elements of (size / dimension) bytes. Only the digits "0" to "9" are type characters:
// a description with any other is refused, so that no layout is sized from a
// character that names no alignment.
#include <cstddef>
#include <cstdint>

namespace qz::le {

// Record sizes must stay below this; item sizes may add up to at most the record size.
inline constexpr uint32_t kMaxRecordSize = 65536;
inline constexpr size_t kMaxFileNameLength = 255;

// Field order as the LE context keeps it (offsets of the 32-bit layout asserted below).
struct RecordDescription {
  char m_szFile[256];        // 0: at most 255 characters and a NUL
  uint32_t* m_pSizes;        // 256: item sizes in bytes
  uint32_t* m_pDimensions;   // 260: array dimensions, 1 until learned from the analysis
  uint32_t m_nCount;         // 264: item count (fits 16 bits)
  uint32_t m_nRecordSize;    // 268: engine record size (below 65,536)
  void* m_pCallerBuffer;     // 272: the foreign program's buffer (may be null)
  uint8_t* m_pEngineRecord;  // 276: the packed engine record
  char* m_pszTypes;          // 280: one type character per item
  uint32_t m_bCompact;       // 284: compact layout when non-zero
};
#if defined(QZ_M32_CHECK) || UINTPTR_MAX == 0xFFFFFFFF
static_assert(sizeof(RecordDescription) == 288);
static_assert(offsetof(RecordDescription, m_pSizes) == 256);
static_assert(offsetof(RecordDescription, m_nCount) == 264);
static_assert(offsetof(RecordDescription, m_pCallerBuffer) == 272);
static_assert(offsetof(RecordDescription, m_bCompact) == 284);
#endif

// Why a description was refused (kDescriptionOk when it was made).
enum DescriptionError : int32_t {
  kDescriptionOk = 0,
  kDescriptionRecordTooLarge = 1,  // record size of 65,536 bytes or more
  kDescriptionItemsTooLarge = 2,   // item sizes add up to more than the record size
  kDescriptionBadItems = 3,        // no sizes or type text for the items, or too many items
  kDescriptionNoMemory = 4,
  kDescriptionBadType = 5,  // a type character that is not a digit
};

// Whether a character names an item alignment.
inline bool IsItemTypeCharacter(char type) { return type >= '0' && type <= '9'; }

// Bytes a caller's buffer needs for the items in the compact layout (the larger of the
// two layouts), or 0 when a type character is refused.
size_t CompactLayoutSize(const uint32_t* sizes, uint32_t count, const char* types);

// Makes a description (engine record zero-filled, dimensions 1, compact flag 0), or
// answers null with the reason in `error`. The name is cut to 255 characters; the type
// text must hold at least `count` characters.
RecordDescription* CreateRecordDescription(const char* file, uint32_t recordSize, const uint32_t* sizes,
                                           uint32_t count, const char* types, void* callerBuffer,
                                           DescriptionError* error = nullptr);
void DestroyRecordDescription(RecordDescription* description);

// Sets the dimension of item `item` when it gives text elements of at least 2 bytes
// (a length byte or NUL and one character); answers whether it was taken.
bool SetItemDimension(RecordDescription& description, uint32_t item, int64_t dimension);

// Learns the dimensions from an item list: one line per item (CR LF between lines,
// TAB between fields), field 4 of line j read as a decimal integer.
void LearnDimensions(RecordDescription& description, const char* itemList);

// Alignment of item i and whether it is a text item.
uint32_t ItemAlignment(const RecordDescription& description, uint32_t item);
bool IsTextItem(const RecordDescription& description, uint32_t item);

// Bytes the caller's buffer needs in the current layout.
size_t CallerLayoutSize(const RecordDescription& description);

// Caller's buffer -> engine record (the engine record is zero-filled first). Nothing
// happens without a caller buffer.
void PackRecordBuffer(RecordDescription& description);
// Engine record -> caller's buffer. Nothing happens for a null description or
// without a caller buffer.
void UnpackRecordBuffer(const RecordDescription* description);

// The compact layout's unpacking worked out once for a description: runs of items that
// lie end to end in both records, each copied at once, and the alignment gap after it
// zero-filled. Sizes and types never change, so a description's runs stay valid.
struct CompactRun {
  uint32_t m_nEngine;  // offset in the engine record
  uint32_t m_nCaller;  // offset in the caller's buffer
  uint32_t m_nBytes;   // bytes copied
  uint32_t m_nGap;     // zero bytes written after them in the caller's buffer
};
// Writes the description's runs into `runs` (room for `capacity`; one per item is
// always enough); answers their count, 0 when they do not fit.
size_t BuildCompactRuns(const RecordDescription& description, CompactRun* runs, size_t capacity);
// UnpackRecordBuffer of a description in the compact layout, by its runs.
void UnpackCompact(const RecordDescription& description, const CompactRun* runs, size_t count);

}  // namespace qz::le
