#include "foundation/serial/SerialStream.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "foundation/core/Allocation.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/serial/CodecError.h"
#include "foundation/serial/LzwCodec.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/serial/StreamCompressor.h"
#include "foundation/text/TextConversion.h"
#include "foundation/errors/XErrorModule31.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

constexpr uint32_t kHalfGrowthCap = 0x100000;        // 1 MB
constexpr uint32_t kHalfGrowthCapFrom = 0x200000;    // once the capacity reaches 2 MB
constexpr uint64_t kMaxStreamSize = 0xFFFFFFFFull;
// Room the coding work buffer needs beyond the capacity (CLzwCodec::MaxCodedSize).
constexpr uint32_t kCodingSlack = 7;
// A coding work area above this size is given back once its bytes are decoded.
constexpr size_t kKeptWorkArea = size_t(1) << 20;

inline void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

inline uint32_t GetLe32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

size_t WideLength(const char16_t* text) {
  if (text == nullptr) return 0;
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Clamps an offset computed in 64 bits to [low, high].
uint32_t ClampOffset(int64_t value, uint32_t low, uint32_t high) {
  if (value < int64_t(low)) return low;
  if (value > int64_t(high)) return high;
  return uint32_t(value);
}

// The coding work buffer as the decoder's growable output, `front` bytes into it:
// the bytes in front of the coded region go there once it has decoded, so that
// the work buffer can become the stream's buffer with no copy of the decoded
// bytes. Grown (never zeroed: the decoder writes every byte it hands back) as the
// codes produce bytes; a first growth copies nothing.
class CodingWorkArea final : public ILzwOutputArea {
 public:
  CodingWorkArea(uint8_t*& work, size_t& size, size_t front) : m_work(work), m_size(size), m_front(front) {}
  uint8_t* Grow(size_t needed, size_t kept, size_t* capacity) override {
    const size_t total = m_front + needed;
    if (total > m_size || m_work == nullptr) {
      if (kept == 0) {
        uint8_t* fresh = static_cast<uint8_t*>(AllocOrThrow(total));
        std::free(m_work);
        m_work = fresh;
      } else {
        m_work = static_cast<uint8_t*>(ReallocOrThrow(m_work, total));
      }
      m_size = total;
    }
    *capacity = m_size - m_front;
    return m_work + m_front;
  }

 private:
  uint8_t*& m_work;
  size_t& m_size;
  size_t m_front;
};

}  // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

CSerialStream::CSerialStream() : CSerialStream(0, 0, 0, kDefaultMinGrowth, nullptr) {}

CSerialStream::CSerialStream(uint32_t initialSize, uint32_t minGrowth)
    : CSerialStream(0, 0, initialSize, minGrowth, nullptr) {}

CSerialStream::CSerialStream(int32_t scrambleMode, int32_t compressionMode, uint32_t initialSize,
                             uint32_t minGrowth, const char16_t* key) {
  m_refCount = 0;
  try {
    Initialise(scrambleMode, compressionMode, initialSize, minGrowth, key);
  } catch (...) {
    CSerialStream::FreeBuffer();
    CSerialStream::FreeCodingBuffer();
    CSerialStream::DestroyCompressor();
    CSerialStream::DestroyScrambler();
    throw;
  }
}

CSerialStream::~CSerialStream() {
  CSerialStream::FreeBuffer();
  CSerialStream::FreeCodingBuffer();
  CSerialStream::DestroyCompressor();
  CSerialStream::DestroyScrambler();
  volatile uint8_t* key = m_keyState;
  for (size_t i = 0; i < kScramblerKeySize; ++i) key[i] = 0;
}

void CSerialStream::Initialise(int32_t scrambleMode, int32_t compressionMode, uint32_t initialSize,
                               uint32_t minGrowth, const char16_t* key) {
  m_scrambleMode = scrambleMode;
  m_compressionMode = compressionMode;
  m_scrambled = m_compressed = m_coded = 0;
  m_minGrowth = minGrowth;
  SetKey(key);
  if (m_compressionMode != 0) CreateCompressor();
  AllocateBuffer(initialSize);
}

// ---------------------------------------------------------------------------
// Buffer operations
// ---------------------------------------------------------------------------

void CSerialStream::AllocateBuffer(uint32_t size) {
  FreeBuffer();
  if (size != 0) {
    m_buffer = static_cast<uint8_t*>(AllocOrThrow(size));
    std::memset(m_buffer, 0, size);
  }
  m_capacity = size;
  m_position = 0;
  if (m_compressionMode != 0) AllocateCodingBuffer();
  m_length = size;
}

void CSerialStream::ResizeBuffer(uint32_t capacity) {
  // The room beyond the data is not zeroed here: bytes become data only zero-filled
  // (SetDataLength) or written over.
  if (capacity == 0) {
    FreeBuffer();
  } else {
    m_buffer = static_cast<uint8_t*>(ReallocOrThrow(m_buffer, capacity));
  }
  m_capacity = capacity;
  if (m_length > capacity) m_length = capacity;
  if (m_position > capacity) m_position = 0;
  if (m_compressionMode != 0) AllocateCodingBuffer();
}

void CSerialStream::FreeBuffer() {
  m_decodeFailed = false;
  std::free(m_buffer);
  m_buffer = nullptr;
  m_capacity = 0;
  m_length = 0;
  m_position = 0;
}

void CSerialStream::AllocateCodingBuffer() {
  // Keeps its content: coded bytes may wait in it while the buffer grows. Its
  // bytes never leave the stream unless the codec wrote them, so it is not zeroed.
  const size_t size = size_t(m_capacity) + kCodingSlack;
  if (m_work != nullptr && m_workSize == size) return;
  m_work = static_cast<uint8_t*>(ReallocOrThrow(m_work, size));
  m_workSize = size;
}

void CSerialStream::FreeCodingBuffer() {
  std::free(m_work);
  m_work = nullptr;
  m_workSize = 0;
}

void CSerialStream::CreateCompressor() {
  if (!m_compressor) {
    m_compressor = std::make_unique<CStreamCompressor>();
    m_compressor->SetUp(CStreamCompressor::kModeLzw);
  }
}

void CSerialStream::DestroyCompressor() { m_compressor.reset(); }

void CSerialStream::CreateScrambler() {
  if (m_scrambler == nullptr) {
    m_scrambler = new CStreamScrambler();
    m_scrambler->AddRef();
  }
}

void CSerialStream::DestroyScrambler() {
  if (m_scrambler != nullptr) {
    m_scrambler->Release();
    m_scrambler = nullptr;
  }
}

void CSerialStream::SetLength(uint32_t n) {
  if (n == m_length) return;
  if (n == 0) {
    FreeBuffer();
    AllocateBuffer(0);
    return;
  }
  Resize(n);
}

void CSerialStream::Resize(uint32_t n) { SetDataLength(n, true); }

void CSerialStream::SetDataLength(uint32_t n, bool zeroNew) {
  m_decodeFailed = false;
  const uint32_t oldLength = m_length;
  if (n > m_capacity) {
    uint32_t half = m_capacity / 2;
    if (m_capacity >= kHalfGrowthCapFrom) half = std::min(half, kHalfGrowthCap);
    const uint64_t growth = std::max<uint64_t>({m_minGrowth, uint64_t(n) - m_capacity, half});
    const uint64_t capacity = std::min<uint64_t>(uint64_t(m_capacity) + growth, kMaxStreamSize);
    ResizeBuffer(uint32_t(capacity));
    m_length = n;
  } else if (n > m_length) {
    m_length = n;
  } else {
    if (uint64_t(m_capacity) >= uint64_t(n) + m_minGrowth && n < m_capacity) {
      ResizeBuffer(n);
      m_length = n;
    } else {
      m_length = n;
    }
    if (m_position >= n) m_position = 0;
  }
  // Room that held older data (or nothing) never shows through.
  if (zeroNew && m_length > oldLength) std::memset(m_buffer + oldLength, 0, m_length - oldLength);
}

void CSerialStream::Reserve(uint32_t capacity) {
  if (capacity > m_capacity) ResizeBuffer(capacity);
}

void CSerialStream::Reset() {
  m_decodeFailed = false;
  m_length = 0;
  m_position = 0;
  m_scrambled = m_compressed = m_coded = 0;
}

// ---------------------------------------------------------------------------
// Position
// ---------------------------------------------------------------------------

void CSerialStream::Seek(int64_t offset, int32_t origin) {
  int64_t target;
  if (origin == kSeekFromStart)
    target = offset;
  else if (origin == kSeekFromPosition)
    target = int64_t(m_position) + offset;
  else
    target = m_position;
  m_position = ClampOffset(target, 0, m_length);
}

void CSerialStream::SeekExtend(int64_t offset, int32_t origin) {
  int64_t target;
  if (origin == kSeekFromStart)
    target = offset;
  else if (origin == kSeekFromPosition)
    target = int64_t(m_position) + offset;
  else
    target = m_position;
  if (target > int64_t(m_length)) {
    if (uint64_t(target) > kMaxStreamSize) throw std::bad_alloc();
    SetLength(uint32_t(target));
  }
  m_position = ClampOffset(target, 0, m_length);
}

// ---------------------------------------------------------------------------
// Raw data
// ---------------------------------------------------------------------------

void CSerialStream::RaiseOverrun(uint64_t n) {
  const uint64_t end = uint64_t(m_position) + n;
  if (m_block.active && end > m_block.end && m_block.end <= m_length) {
    // Over-read of the block being read: leave the position at its end so that a
    // caller that catches the error can go on with the next block.
    const uint64_t consumed = end - m_block.start;
    const int64_t length = int64_t(m_block.end) - int64_t(m_block.start);
    m_position = m_block.end;
    ThrowModuleError(errors::kErrStreamOverrun, consumed, length);
  }
  ThrowModuleError(errors::kErrStreamOverrun, uint64_t(m_position), uint64_t(Remaining()));
}

void CSerialStream::Need(uint64_t n) {
  if (n > Remaining()) RaiseOverrun(n);
}

void CSerialStream::DecodeRegion(uint64_t n) {
  if (m_coded && uint64_t(m_codedStart) < uint64_t(m_position) + n) {
    if (!Decode()) ThrowModuleError(errors::kErrStreamOverrun, uint64_t(m_position), uint64_t(m_length));
  }
}

uint8_t* CSerialStream::Room(uint32_t n) {
  DecodeCheck(n);
  const uint64_t end = uint64_t(m_position) + n;
  if (end > kMaxStreamSize) throw std::bad_alloc();
  // The caller fills all n bytes at once, so the extension needs no zero-fill.
  if (end > m_length) SetDataLength(uint32_t(end), false);
  return m_buffer + m_position;
}

void CSerialStream::WriteGeneral(const void* bytes, uint32_t n) {
  if (n == 0) return;
  uint8_t* target = Room(n);
  std::memcpy(target, bytes, n);
  m_position += n;
}

void CSerialStream::ReadChecked(void* out, uint32_t n) {
  DecodeCheck(n);
  Need(n);
  if (n != 0) std::memcpy(out, m_buffer + m_position, n);
  m_position += n;
}

uint32_t CSerialStream::ReadUpTo(void* out, uint32_t n) {
  DecodeCheck(n);
  const uint32_t count = std::min(n, Remaining());
  if (count != 0) std::memcpy(out, m_buffer + m_position, count);
  m_position += count;
  return count;
}

void CSerialStream::WriteFromStream(CSerialStream& source, uint32_t n) {
  source.DecodeCheck(n);
  source.Need(n);
  if (&source == this) {
    std::vector<uint8_t> copy(m_buffer + m_position, m_buffer + m_position + n);
    m_position += n;
    Write(copy.data(), n);
    return;
  }
  if (n == 0) return;
  uint8_t* target = Room(n);
  std::memcpy(target, source.m_buffer + source.m_position, n);
  source.m_position += n;
  m_position += n;
}

void CSerialStream::WriteCodedBytes(const void* bytes, uint32_t n) {
  m_decodeFailed = false;
  if (!m_coded && uint64_t(m_codedStart) < uint64_t(m_position) + n) Encode();
  if (n == 0) return;
  const uint64_t end = uint64_t(m_position) + n;
  if (end > kMaxStreamSize) throw std::bad_alloc();
  if (end > m_length) SetDataLength(uint32_t(end), false);
  std::memcpy(m_buffer + m_position, bytes, n);
  m_position += n;
}

int32_t CSerialStream::ReadBoundedInt(int32_t minimum, int32_t maximum) {
  const int32_t value = ReadDwordValue();
  if (value < minimum) ThrowModuleError(errors::kErrVersionTooOld, kStreamModuleName);
  if (value > maximum) ThrowModuleError(errors::kErrVersionTooNew, kStreamModuleName);
  return value;
}

void CSerialStream::WriteIntArray(const int32_t* values, int32_t count) {
  if (count < 0) count = 0;
  WriteDword(count);
  for (int32_t i = 0; i < count; ++i) WriteDword(values[i]);
}

int32_t CSerialStream::ReadIntArray(int32_t* out, int32_t capacity, const int32_t* defaultValue) {
  int32_t count;
  const size_t available = PlainAvailable();
  if (available >= 4) {
    // The count and the values at hand: one check for the whole array.
    std::memcpy(&count, m_buffer + m_position, 4);
    if (count < 0 || uint64_t(count) * 4 > available - 4) {
      count = ReadDwordValue();
      if (count < 0) ThrowModuleError(errors::kErrStreamOverrun, int64_t(count), uint64_t(Remaining()));
      Need(uint64_t(count) * 4);
    } else {
      m_position += 4;
    }
  } else {
    count = ReadDwordValue();
    if (count < 0) ThrowModuleError(errors::kErrStreamOverrun, int64_t(count), uint64_t(Remaining()));
    DecodeCheck(uint64_t(count) * 4);
    Need(uint64_t(count) * 4);
  }
  const uint64_t bytes = uint64_t(count) * 4;
  const uint8_t* p = m_buffer + m_position;
  const int32_t kept = std::min(count, std::max(capacity, 0));
  if (kept > 0) std::memcpy(out, p, size_t(kept) * 4);
  if (defaultValue != nullptr)
    for (int32_t i = kept; i < capacity; ++i) out[i] = *defaultValue;
  m_position += uint32_t(bytes);
  return count;
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

void CSerialStream::WriteText(const char* text) {
  const size_t n = text == nullptr ? 0 : std::strlen(text);
  if (n >= kMaxStreamSize) throw std::bad_alloc();
  uint8_t* target = Room(uint32_t(n + 1));
  if (n != 0) std::memcpy(target, text, n);
  target[n] = 0;
  m_position += uint32_t(n + 1);
}

void CSerialStream::WriteTextCp(const char16_t* text, uint32_t codePage) {
  const size_t n = WideLength(text);
  std::string bytes;
  if (n != 0 && WideToMultiByte(codePage, text, n, bytes)) {
    // A code page that maps a character to a zero byte ends the text there.
    bytes.resize(std::strlen(bytes.c_str()));
    WriteText(bytes.c_str());
  } else {
    WriteByte(0);
  }
}

void CSerialStream::WriteTaggedUtf8(const char16_t* text, bool emptyAsZero) {
  // One scan measures the text and tells whether it is all ASCII (its UTF-8 bytes
  // are then its units).
  size_t n = 0;
  char16_t seen = 0;
  if (text != nullptr)
    for (; text[n] != 0; ++n) seen |= text[n];
  if (emptyAsZero && n == 0) {
    WriteByte(0);
    return;
  }
  const bool ascii = seen < 0x80;
  const size_t utf8 = ascii ? n : platform::Utf8FromUtf16(text, n, nullptr, 0);
  const uint64_t total = uint64_t(utf8) + kTaggedTextOverhead;
  if (total > uint64_t(std::numeric_limits<int32_t>::max())) throw std::bad_alloc();
  uint8_t* target = PlainWrite(size_t(total)) ? m_buffer + m_position : Room(uint32_t(total));
  PutLe32(target, kTextTagHead);
  PutLe32(target + 4, uint32_t(total));
  if (ascii) {
    for (size_t i = 0; i < n; ++i) target[8 + i] = uint8_t(text[i]);
  } else {
    platform::Utf8FromUtf16(text, n, reinterpret_cast<char*>(target + 8), utf8);
  }
  target[8 + utf8] = 0;
  PutLe32(target + 9 + utf8, kTextTagTail);
  m_position += uint32_t(total);
}

void CSerialStream::WriteUtf8(const char16_t* text) {
  const size_t n = WideLength(text);
  const size_t utf8 = n == 0 ? 0 : platform::Utf8FromUtf16(text, n, nullptr, 0);
  if (utf8 >= kMaxStreamSize) throw std::bad_alloc();
  uint8_t* target = Room(uint32_t(utf8 + 1));
  if (utf8 != 0) platform::Utf8FromUtf16(text, n, reinterpret_cast<char*>(target), utf8);
  target[utf8] = 0;
  m_position += uint32_t(utf8 + 1);
}

void CSerialStream::WriteTextOfMode(const char16_t* text, int32_t mode, uint32_t codePage) {
  switch (mode) {
    case kTextModeTaggedOrZero:
      WriteTaggedUtf8(text, true);
      break;
    case kTextModeCodePage:
      WriteTextCp(text, codePage);
      break;
    case kTextModeTagged:
      WriteTaggedUtf8(text, false);
      break;
    case kTextModeUtf8:
      WriteUtf8(text);
      break;
    default:
      break;
  }
}

namespace {

// The zero-terminated text over the `available` bytes at p: its length without the
// zero, or `available` when no zero comes before the end.
inline uint32_t ZeroTextLength(const uint8_t* p, uint32_t available) {
  if (available == 0) return 0;
  if (p[0] == 0) return 0;
  const void* zero = std::memchr(p, 0, available);
  return zero == nullptr ? available : uint32_t(static_cast<const uint8_t*>(zero) - p);
}

// The tagged block over the `available` bytes at p: 0 not valid, else its total
// size (1 for the one-byte empty form when emptyAsZero).
inline uint32_t TaggedBlockSize(const uint8_t* p, uint32_t available, bool emptyAsZero) {
  if (emptyAsZero && available >= 1 && p[0] == 0) return 1;
  const uint32_t minimum = emptyAsZero ? CSerialStream::kTaggedTextOverhead + 1 : CSerialStream::kTaggedTextOverhead;
  if (available < minimum) return 0;
  if (GetLe32(p) != CSerialStream::kTextTagHead) return 0;
  const int32_t total = int32_t(GetLe32(p + 4));
  if (total < int32_t(minimum) || uint32_t(total) > available) return 0;
  if (GetLe32(p + total - 4) != CSerialStream::kTextTagTail) return 0;
  if (p[total - 5] != 0) return 0;
  const uint32_t length = uint32_t(total) - CSerialStream::kTaggedTextOverhead;
  if (length != 0 && std::memchr(p + 8, 0, length) != nullptr) return 0;
  return uint32_t(total);
}

// UTF-8 bytes to UTF-16 into room for n units (n bytes never give more): the
// ASCII head here, the rest through the codec, which goes on from a character's
// start as it would have.
inline size_t DecodeUtf8Into(const char* bytes, size_t n, char16_t* out) {
  size_t i = 0;
  // Eight ASCII bytes at a time, then byte by byte.
  while (n - i >= 8) {
    uint64_t block;
    std::memcpy(&block, bytes + i, sizeof block);
    if ((block & 0x8080808080808080ull) != 0) break;
    for (size_t k = 0; k < 8; ++k) out[i + k] = char16_t(uint8_t(bytes[i + k]));
    i += 8;
  }
  while (i < n && uint8_t(bytes[i]) < 0x80) {
    out[i] = char16_t(uint8_t(bytes[i]));
    ++i;
  }
  if (i == n) return n;
  return i + platform::Utf16FromUtf8(bytes + i, n - i, out + i, n - i);
}

// A text located in the stream, in UTF-8 or code page 1252 (the two that never fail
// to convert), decoded into room for `length` units; answers the units written.
inline size_t DecodeInto(const char* bytes, uint32_t length, uint32_t codePage, char16_t* out) {
  return codePage == kCodePageUtf8 ? DecodeUtf8Into(bytes, length, out) : WideFromCp1252(bytes, length, out, length);
}

}  // namespace

uint32_t CSerialStream::MeasureZeroText() {
  const uint32_t available = Remaining();
  const uint32_t length = ZeroTextLength(m_buffer + m_position, available);
  if (length == available) RaiseOverrun(uint64_t(available) + 1);
  return length;
}

uint32_t CSerialStream::ValidTaggedBlock(bool emptyAsZero) const {
  return TaggedBlockSize(m_buffer + m_position, Remaining(), emptyAsZero);
}

bool CSerialStream::LocateText(TextAt& at, int32_t mode, uint32_t codePage) {
  DecodeCheck(kMaxStreamSize);
  const uint32_t available = Remaining();
  const uint8_t* p = m_buffer + m_position;
  const char* here = reinterpret_cast<const char*>(p);
  if (mode != kTextModeCodePage && mode != kTextModeUtf8) {
    const uint32_t total = TaggedBlockSize(p, available, mode != kTextModeTagged);
    if (total == 1) {
      at = TextAt{here, 0, kCodePageUtf8, 1};
      return true;
    }
    if (total != 0) {
      at = TextAt{here + 8, total - kTaggedTextOverhead, kCodePageUtf8, total};
      return true;
    }
    if (mode == kTextModeTaggedOrZero || mode == kTextModeTagged) return false;
  }
  const uint32_t length = ZeroTextLength(p, available);
  if (length == available) RaiseOverrun(uint64_t(available) + 1);
  at = TextAt{here, length, mode == kTextModeUtf8 ? kCodePageUtf8 : codePage, length + 1};
  return true;
}

bool CSerialStream::ReadWideText(std::u16string& out, int32_t mode, uint32_t codePage) {
  if (TakeEmptyText(mode)) {
    out.clear();
    return true;
  }
  TextAt at;
  if (!LocateText(at, mode, codePage)) return false;
  if (at.length == 0) {
    out.clear();
  } else if (at.codePage == kCodePageUtf8 || at.codePage == kCodePage1252) {
    // Decoded straight into the output: these code pages never fail.
    out.resize(at.length);
    out.resize(DecodeInto(at.bytes, at.length, at.codePage, out.data()));
  } else {
    std::u16string converted;
    if (!MultiByteToWide(at.codePage, at.bytes, at.length, converted)) return false;
    out.swap(converted);
  }
  m_position += at.consumed;
  return true;
}

// The text at the position (past its inline empty case) decoded into memory room(units)
// gives, with its zero; `out` is null for an empty text. False as LocateText, or for a
// code page that does not convert: room is not asked then.
template <class RoomFn>
bool CSerialStream::ReadLocatedText(RoomFn&& room, char16_t*& out, int32_t mode, uint32_t codePage) {
  TextAt at;
  if (!LocateText(at, mode, codePage)) return false;
  out = nullptr;
  if (at.length == 0) {
    // empty
  } else if (at.codePage == kCodePageUtf8 || at.codePage == kCodePage1252) {
    // Decoded straight into its room: n bytes give at most n units, and neither
    // decoder makes a zero unit from bytes that hold no zero.
    char16_t* text = room(size_t(at.length));
    text[DecodeInto(at.bytes, at.length, at.codePage, text)] = 0;
    out = text;
  } else {
    std::u16string converted;
    if (!MultiByteToWide(at.codePage, at.bytes, at.length, converted)) return false;
    // A converted text keeps only what comes before a zero character.
    const size_t units = std::char_traits<char16_t>::length(converted.c_str());
    if (units != 0) {
      char16_t* text = room(units);
      std::memcpy(text, converted.c_str(), (units + 1) * sizeof(char16_t));
      out = text;
    }
  }
  m_position += at.consumed;
  return true;
}

bool CSerialStream::ReadOwnedText(COwnedString& out, int32_t mode, uint32_t codePage) {
  char16_t* text = nullptr;
  // A text read again into the same string (a record read over and over, a saved
  // block loaded into the control that saved it) goes into the block the string
  // holds when it is large enough: no allocation and no free for it.
  const auto room = [&out](size_t units) {
    const size_t bytes = (units + 1) * sizeof(char16_t);
    char16_t* held = out.GetBuffer();
    if (held != nullptr && malloc_usable_size(held) >= bytes) return held;
    return static_cast<char16_t*>(AllocOrThrow(bytes));
  };
  if (!ReadLocatedText(room, text, mode, codePage)) return false;
  out.Attach(text);  // null empties
  return true;
}

bool CSerialStream::ReadTextInRoom(TextRoom room, void* context, char16_t*& out, int32_t mode, uint32_t codePage) {
  out = nullptr;
  if (TakeEmptyText(mode)) return true;
  return ReadLocatedText([room, context](size_t units) { return room(context, units); }, out, mode, codePage);
}

bool CSerialStream::ReadText(std::u16string& out, int32_t mode, uint32_t codePage) {
  if (!ReadWideText(out, mode, codePage)) return false;
  const size_t zero = out.find(u'\0');
  if (zero != std::u16string::npos) out.resize(zero);
  return true;
}

bool CSerialStream::ReadCountedText(CRefString& out, int32_t mode, uint32_t codePage) {
  TextAt at;
  if (!LocateText(at, mode, codePage)) return false;
  if (at.length != 0 && (at.codePage == kCodePageUtf8 || at.codePage == kCodePage1252)) {
    // Decoded on the stack (or in one spill block for a long text), then copied
    // once into the string's block.
    constexpr uint32_t kLocalUnits = 256;
    char16_t local[kLocalUnits];
    std::unique_ptr<char16_t[]> spill;
    char16_t* text = local;
    if (at.length > kLocalUnits) {
      spill.reset(new char16_t[at.length]);
      text = spill.get();
    }
    const size_t units = DecodeInto(at.bytes, at.length, at.codePage, text);
    m_position += at.consumed;
    return out.Assign(text, int32_t(std::min<size_t>(units, INT32_MAX))) == 0;
  }
  std::u16string text;
  if (at.length != 0 && !MultiByteToWide(at.codePage, at.bytes, at.length, text)) return false;
  m_position += at.consumed;
  if (text.empty()) {
    if (!out.IsEmpty()) out.Empty();
  } else if (out.Assign(text.c_str(), int32_t(std::min<size_t>(text.size(), INT32_MAX))) != 0) {
    return false;
  }
  return true;
}

bool CSerialStream::ReadDefaultText(COwnedString& out) { return ReadText(out, m_defaultTextMode, kCodePage1252); }

int32_t CSerialStream::ReadCpText(char16_t* out, int32_t capacity, uint32_t codePage) {
  DecodeCheck(kMaxStreamSize);
  const uint32_t length = MeasureZeroText();
  std::u16string text;
  if (length != 0)  // a code page without a converter reads as the empty text
    static_cast<void>(MultiByteToWide(codePage, reinterpret_cast<const char*>(m_buffer + m_position), length, text));
  if (capacity > 0) {
    const size_t copied = std::min<size_t>(text.size(), size_t(capacity) - 1);
    if (copied != 0) std::memcpy(out, text.data(), copied * sizeof(char16_t));
    out[copied] = 0;
  }
  if (capacity >= 0) m_position += length + 1;
  return int32_t(std::min<size_t>(text.size(), INT32_MAX));
}

bool CSerialStream::SkipText(int32_t mode) {
  DecodeCheck(kMaxStreamSize);
  if (mode != kTextModeCodePage) {
    const uint32_t total = ValidTaggedBlock(mode != kTextModeTagged);
    if (total != 0) {
      m_position += total;
      return true;
    }
    if (mode == kTextModeTaggedOrZero || mode == kTextModeTagged) return false;
  }
  m_position += MeasureZeroText() + 1;
  return true;
}

bool CSerialStream::ReadNarrowTextAt(CRefBuffer& out) {
  DecodeCheck(kMaxStreamSize);
  const uint32_t length = MeasureZeroText();
  if (length == 0) {
    if (!out.IsEmpty()) out.Empty();
    m_position += 1;
    return true;
  }
  // Memory that runs out throws (std::bad_alloc): it is not damaged bytes.
  const int32_t answer = out.Assign(reinterpret_cast<const char*>(m_buffer + m_position), int32_t(length));
  m_position += length + 1;
  return answer == 0;
}

// ---------------------------------------------------------------------------
// Blocks, tags and headers
// ---------------------------------------------------------------------------

uint32_t CSerialStream::BeginBlock() {
  const uint32_t offset = m_position;
  WriteDword(0);
  return offset;
}

void CSerialStream::EndBlock(uint32_t offset) {
  const uint32_t here = m_position;
  if (offset > here || uint64_t(offset) + 4 > m_length) return;  // not a block of this stream
  m_position = offset;
  WriteDword(int32_t(here - offset));
  m_position = here;
}

uint32_t CSerialStream::ReadBlockLength(int32_t& length) {
  DecodeCheck(4);
  const uint32_t offset = m_position;
  if (Remaining() < 4) {
    length = 0;
    return offset;
  }
  length = ReadDwordValue();
  return ClampOffset(int64_t(offset) + length, 0, std::numeric_limits<uint32_t>::max());
}

void CheckBlockEnd(CSerialStream& stream, uint32_t offset, int32_t length) {
  const int64_t consumed = int64_t(stream.GetPosition()) - int64_t(offset);
  if (consumed == length) return;
  // Never back into or before the length field, whatever the stored length says.
  const int64_t end = std::max<int64_t>(int64_t(offset) + length, int64_t(offset) + 4);
  stream.Seek(end, kSeekFromStart);
  if (consumed > length) ThrowModuleError(errors::kErrStreamOverrun, consumed, length);
}

int32_t CSerialStream::ReadOptionalTag(int32_t tag) {
  DecodeCheck(4);
  if (Remaining() < 4) return 0;
  if (int32_t(GetLe32(m_buffer + m_position)) != tag) return 1;
  m_position += 4;
  return 2;
}

void CSerialStream::WriteVersionHeader(uint32_t version, uint32_t oldestReaderVersion) {
  WriteDword(int32_t(kVersionHeaderSize));
  WriteDword(int32_t(version));
  WriteDword(int32_t(oldestReaderVersion));
}

int32_t CSerialStream::ReadVersionHeader(uint32_t readerVersion, uint32_t minimumVersion, uint32_t* version) {
  DecodeCheck(kVersionHeaderSize);
  if (Remaining() < 4) return 1;
  const uint32_t size = uint32_t(ReadDwordValue());
  if (Remaining() < 4) return 1;
  const uint32_t dataVersion = uint32_t(ReadDwordValue());
  if (version != nullptr) *version = dataVersion;
  if (Remaining() < 4) return 1;
  const uint32_t oldestReader = uint32_t(ReadDwordValue());
  if (size < kVersionHeaderSize) return 2;
  if (size > kVersionHeaderSize) {
    Seek(int64_t(size) - kVersionHeaderSize, kSeekFromPosition);
    if (Remaining() == 0) return 2;
  }
  if (oldestReader > readerVersion) return -1;
  if (dataVersion < minimumVersion) return -2;
  return 0;
}

void CSerialStream::WriteIntPairBlock(const int32_t values[2]) {
  if (PlainWrite(kIntPairBlockSize)) {
    // Version, length, count and the two values in one run, as the block writes them.
    const int32_t fields[5] = {kIntPairVersion, int32_t(kIntPairBlockSize - 4), 2, values[0], values[1]};
    std::memcpy(m_buffer + m_position, fields, kIntPairBlockSize);
    m_position += kIntPairBlockSize;
    return;
  }
  CStateBlockWriter block(*this, kIntPairVersion);
  WriteIntArray(values, 2);
  block.End();
}

void CSerialStream::ReadIntPairBlock(int32_t values[2]) {
  if (PlainRead(kIntPairBlockSize)) {
    // The block as it is written (an accepted version, the length of a count and two
    // values, the count 2) is taken in one run; any other goes through the block.
    int32_t fields[5];
    std::memcpy(fields, m_buffer + m_position, kIntPairBlockSize);
    if (fields[0] >= kIntPairVersion && fields[0] <= kIntPairLastVersion &&
        fields[1] == int32_t(kIntPairBlockSize - 4) && fields[2] == 2) {
      values[0] = fields[3];
      values[1] = fields[4];
      m_position += kIntPairBlockSize;
      return;
    }
  }
  CStateBlockReader block(*this, kIntPairVersion, kIntPairLastVersion);
  const int32_t none = -1;
  ReadIntArray(values, 2, &none);
  block.End();
}

void CSerialStream::ReadSubStream(CSerialStream& source, CSerialStream& target) {
  const int32_t count = source.ReadDwordValue();
  if (count < 0) ThrowModuleError(errors::kErrStreamOverrun, int64_t(count), uint64_t(source.Remaining()));
  source.DecodeCheck(uint32_t(count));
  source.Need(uint32_t(count));
  target.Reset();
  if (count != 0) target.WriteFromStream(source, uint32_t(count));
  target.Rewind();
}

void CSerialStream::WriteSubStream(CSerialStream& source, CSerialStream& target) {
  const uint32_t length = source.DecodeAndRewind();
  if (length > uint32_t(std::numeric_limits<int32_t>::max())) throw std::bad_alloc();
  target.WriteDword(int32_t(length));
  if (&source == &target) {
    std::vector<uint8_t> copy(source.m_buffer, source.m_buffer + length);
    target.Write(copy.data(), length);
  } else {
    target.Write(source.m_buffer, length);
  }
}

// ---------------------------------------------------------------------------
// Coding
// ---------------------------------------------------------------------------

void CSerialStream::SetKey(const char16_t* key) {
  m_decodeFailed = false;
  if (m_scrambleMode == 0) {
    DestroyScrambler();
    return;
  }
  if (m_scrambleMode != 1) return;
  CreateScrambler();
  try {
    if (key != nullptr)
      m_scrambler->DeriveKeyFromText(m_keyState, key);
    else
      m_scrambler->DeriveKeyFromDefaultSetting(m_keyState);
  } catch (const CCodecError&) {
    ThrowModuleError(errors::kErrBadParameterValue,
                     u"clé de brouillage du flux absente (aucune clé donnée, aucune clé par défaut configurée)");
  }
}

bool CSerialStream::SetCompressionMode(int32_t mode) {
  if (mode == m_compressionMode) return true;
  if (m_coded && !Decode()) return false;
  if (mode == 0) {
    DestroyCompressor();
    FreeCodingBuffer();
  } else {
    CreateCompressor();
  }
  m_compressionMode = mode;
  m_compressed = 0;
  if (mode != 0) AllocateCodingBuffer();
  return true;
}

void CSerialStream::AttachCompressedState(bool compressed) {
  if (m_compressionMode == 1) return;
  m_decodeFailed = false;
  m_compressed = compressed ? 1 : 0;
  m_coded = (m_scrambled != 0 || compressed) ? 1 : 0;
  m_compressionMode = 1;
  CreateCompressor();
  // Coded bytes are decoded into a work area the decoder grows itself: only a plain
  // region needs the coding work buffer now.
  if (!compressed) AllocateCodingBuffer();
}

int64_t CSerialStream::CompressIntoWork() {
  const uint32_t start = m_codedStart;
  AllocateCodingBuffer();
  m_compressor->SetInput(m_buffer + start, m_length - start);
  m_compressor->SetOutput(m_work, m_workSize);
  const int64_t size = m_compressor->Compress();
  if (size < 0 || uint64_t(start) + uint64_t(size) > kMaxStreamSize) throw std::bad_alloc();
  return size;
}

void CSerialStream::Compress() {
  const uint32_t start = m_codedStart;
  const int64_t size = CompressIntoWork();
  // The coded bytes wait in the work buffer, which keeps them while the buffer grows.
  SetDataLength(uint32_t(start + size), false);
  if (size != 0) std::memcpy(m_buffer + start, m_work, size_t(size));
  m_compressed = 1;
}

void CSerialStream::Scramble() {
  const uint32_t start = m_codedStart;
  const uint32_t region = m_length - start;
  const size_t scrambled = m_scrambler->ScrambledSize(region);
  if (uint64_t(start) + scrambled != m_length) SetDataLength(uint32_t(start + scrambled), true);
  m_scrambler->Scramble(m_buffer + start, scrambled, m_keyState);
  m_scrambled = 1;
}

void CSerialStream::Unscramble() {
  const uint32_t start = m_codedStart;
  const uint32_t region = m_length - start;
  m_scrambler->Unscramble(m_buffer + start, region, m_keyState);
  const size_t plain = m_scrambler->PlainSizeOf(region);
  if (uint64_t(start) + plain != m_length) SetDataLength(uint32_t(start + plain), true);
  m_scrambled = 0;
}

bool CSerialStream::Decompress() {
  const uint32_t start = m_codedStart;
  const uint32_t region = m_length - start;
  LzwBlockInfo info;
  // The header is checked (type, fixed bytes, sizes against the bytes held and
  // against the configured plain-size limit) before anything is done with it.
  if (CLzwCodec::InspectBlock(m_buffer + start, region, &info) != LzwBlockCheck::Ok) return false;
  if (info.plainSize > m_plainCeiling) return false;
  // The coded region is exactly one block: bytes after it mean the sizes were altered.
  if (info.codedSize != region) return false;
  if (uint64_t(start) + info.plainSize > kMaxStreamSize) return false;
  // The decoder grows the work buffer as its codes produce bytes: the announced
  // plain size is a ceiling and a final check, so a forged header costs what its
  // code bytes produce, not what it announces. The buffer itself is left alone
  // until the region has decoded.
  CodingWorkArea area(m_work, m_workSize, start);
  int64_t plain;
  try {
    m_compressor->SetInput(m_buffer + start, region);
    m_compressor->SetGrowableOutput(&area);
    plain = m_compressor->Decompress();
  } catch (...) {
    m_compressor->SetGrowableOutput(nullptr);
    throw;
  }
  m_compressor->SetGrowableOutput(nullptr);
  const bool ok = plain >= 0 && (info.type == kLzwBlockEmpty ? plain == 0 : uint64_t(plain) == info.plainSize);
  if (!ok) {
    // Give back the room the failed decoding grew.
    if (m_workSize > size_t(m_capacity) + kCodingSlack) AllocateCodingBuffer();
    return false;
  }
  if (plain == 0) {
    SetDataLength(start, false);
  } else {
    // The work buffer holds the decoded bytes behind room for the bytes in front
    // of the region: with those bytes copied in, it becomes the buffer, and the
    // old buffer the work buffer. Its room past the data becomes data as any
    // room does (zero-filled or written over).
    const size_t length = size_t(start) + size_t(plain);
    const size_t capacity = std::min<size_t>(m_workSize, size_t(kMaxStreamSize));
    if (start != 0) std::memcpy(m_work, m_buffer, start);
    uint8_t* const old = m_buffer;
    m_buffer = m_work;
    m_work = old;
    m_workSize = m_capacity;
    m_capacity = uint32_t(capacity);
    m_length = uint32_t(length);
    m_decodeFailed = false;
  }
  m_compressed = 0;
  // A large work area is as large as the expanded bytes: it goes now rather than
  // with the stream, so that what is read from those bytes does not meet it too
  // (the next coding makes one again).
  if (m_workSize > kKeptWorkArea) CSerialStream::FreeCodingBuffer();
  return true;
}

void CSerialStream::Encode() {
  if (m_coded) return;
  const uint32_t position = m_position;
  if (m_codedStart > m_length) SetDataLength(m_codedStart, true);
  try {
    if (m_compressionMode != 0 && m_compressor) Compress();
    if (m_scrambleMode == 1 && m_scrambler != nullptr) Scramble();
  } catch (...) {
    if (m_scrambled) Unscramble();
    if (m_compressed) static_cast<void>(Decompress());
    m_coded = 0;
    m_position = std::min(position, m_length);
    throw;
  }
  m_coded = 1;
  m_position = std::min(position, m_length);
}

bool CSerialStream::Decode() {
  if (!m_coded) return true;
  // A region that failed once fails again until its bytes or the key change.
  if (m_decodeFailed) return false;
  const uint32_t position = m_position;
  const bool wasScrambled = m_scrambled != 0;
  if (m_codedStart > m_length) return false;
  try {
    if (wasScrambled && m_scrambler != nullptr) Unscramble();
    if (m_compressed && m_compressor) {
      if (!Decompress()) {
        // Put the stream back as it was: still coded and unchanged.
        if (wasScrambled && m_scrambler != nullptr) Scramble();
        m_position = std::min(position, m_length);
        m_decodeFailed = true;
        return false;
      }
    }
  } catch (...) {
    // Decompress leaves the coded bytes in place when it throws: scramble them back.
    if (wasScrambled && !m_scrambled && m_scrambler != nullptr) Scramble();
    m_coded = 1;
    m_position = std::min(position, m_length);
    throw;
  }
  m_coded = 0;
  m_position = std::min(position, m_length);
  return true;
}

int64_t CSerialStream::EncodeAside() {
  if (m_coded || m_codedStart > m_length || m_compressionMode == 0 || !m_compressor ||
      (m_scrambleMode == 1 && m_scrambler != nullptr)) {
    return -1;
  }
  return CompressIntoWork();
}

CStreamBytes CSerialStream::TakeData() {
  uint8_t* block = m_buffer;
  const uint32_t length = m_length;
  if (length == 0) {
    std::free(block);
    block = nullptr;
  } else if (length < m_capacity) {
    // The room past the data goes back; a smaller block is made in place, not copied
    // (and the larger one is kept when it cannot be).
    if (void* smaller = std::realloc(block, length)) block = static_cast<uint8_t*>(smaller);
  }
  m_buffer = nullptr;
  m_capacity = 0;
  m_length = 0;
  m_position = 0;
  m_decodeFailed = false;
  return CStreamBytes(block, length);
}

uint32_t CSerialStream::EncodeAndRewind() {
  if (!m_coded) Encode();
  m_position = 0;
  return m_length;
}

uint32_t CSerialStream::DecodeAndRewind() {
  if (m_coded && !Decode()) ThrowModuleError(errors::kErrStreamOverrun, uint64_t(m_codedStart), uint64_t(m_length));
  m_position = 0;
  return m_length;
}

}  // namespace qz
