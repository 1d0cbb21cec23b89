#pragma once
// The LZW block codec of coded stream regions.
//
// A coded region is one self-describing block (little-endian):
//   stored (type 0): [0]=0, [1..4]=plain length n, [5..]=the n plain bytes
//   coded  (type 4): [0]=4, [1..4]=coded length m, [5..8]=n, [9..10]=0, [11..]=m code bytes
//   empty  (type 2): the type-4 header; it decodes to no bytes.
// Bytes 9 and 10 of a type-2 or type-4 header are always 0; a block with other
// values there is refused.
// Code stream: codes packed least significant bit first, 9 bits wide at first and
// growing to 16. Code 0 resets the dictionary, 1..256 are the bytes 0..255, 257
// ends the data, 258..65535 are dictionary entries (prefix code + one byte).
//
// These bytes are part of every saved state: the coder's rules (table probing,
// width growth, resets, the stored fallback) must never change.
#include <cstddef>
#include <cstdint>

#include "platform/Sync.h"

namespace qz {

inline constexpr uint8_t kLzwBlockStored = 0;
inline constexpr uint8_t kLzwBlockEmpty = 2;
inline constexpr uint8_t kLzwBlockCoded = 4;
inline constexpr uint32_t kLzwStoredHeaderSize = 5;
inline constexpr uint32_t kLzwCodedHeaderSize = 11;

// What InspectBlock found at the start of a coded region.
enum class LzwBlockCheck {
  Ok,
  Truncated,    // the header is incomplete or the block runs past the bytes given
  UnknownType,  // type byte other than 0, 2 and 4
  TooLarge,     // the announced plain size exceeds the configured limit
  BadHeader,    // a header byte whose value is fixed (bytes 9 and 10 of types 2 and 4) differs
};

struct LzwBlockInfo {
  uint8_t type = 0;
  uint64_t codedSize = 0;  // the whole block, header included
  uint32_t plainSize = 0;  // as announced by the header (a type-2 block decodes to none)
};

struct LzwWorkArea;

// An output area that the decoder grows as its codes produce bytes: the plain size
// a block announces is a ceiling and a final check, never a first allocation, so
// the work done for a block is bounded by what its bytes actually produce.
class ILzwOutputArea {
 public:
  // Makes the area hold at least `needed` bytes, keeping its first `kept` bytes;
  // answers the area and sets *capacity (>= needed). Throws std::bad_alloc.
  virtual uint8_t* Grow(size_t needed, size_t kept, size_t* capacity) = 0;

 protected:
  ~ILzwOutputArea() = default;
};

class CLzwCodec {
 public:
  // A stored-only codec (compressor mode 0) writes every block as type 0.
  explicit CLzwCodec(bool storedOnly = false);
  CLzwCodec(const CLzwCodec&) = delete;
  CLzwCodec& operator=(const CLzwCodec&) = delete;

  virtual ~CLzwCodec();  // slot 0
  // Slot 1: total size of the block at `block` (n + 5 for type 0, m + 11 for types
  // 2 and 4), -1 for an unknown type or when `available` does not hold the header.
  virtual int64_t CodedSize(const uint8_t* block, size_t available) const;
  // Slot 2: plain size announced by the block, -1 for an unknown type or a short header.
  virtual int64_t PlainSize(const uint8_t* block, size_t available) const;
  // Slot 3: the output room Compress needs for n input bytes (n + 7).
  virtual int64_t MaxCodedSize(uint64_t n) const;
  // Slot 4: codes the input into the output; answers the block size, or -1 when
  // the output has less room than MaxCodedSize(input length).
  virtual int64_t Compress();
  // Slot 5: decodes the block at the input into the output (or into the growable
  // output area when one is set); answers the plain size, 0 for a type-2 block,
  // -1 for a damaged, over-limit or unknown block and for a block larger than a
  // fixed output. A failure leaves no half-decoded bytes in a fixed output.
  virtual int64_t Decompress();
  // Slot 6: writes the header of a block of the given type at the output start.
  virtual void WriteHeader(uint8_t type, uint32_t codedLength);

  // Strict check of a block header against the bytes that hold it and the
  // configured plain-size limit, before a reader sizes anything from it.
  static LzwBlockCheck InspectBlock(const uint8_t* block, size_t available, LzwBlockInfo* info);

  void SetInput(const uint8_t* data, size_t length) {
    m_input = data;
    m_inputLength = length;
  }
  void SetOutput(uint8_t* area, size_t capacity) {
    m_output = area;
    m_outputCapacity = capacity;
  }
  // With an area set, Decompress writes into it instead of the output, growing it
  // as the codes produce bytes (null goes back to the fixed output).
  void SetGrowableOutput(ILzwOutputArea* area) { m_growable = area; }
  platform::CriticalSection& Lock() { return m_lock; }
  bool StoredOnly() const { return m_storedOnly; }

 private:
  int64_t WriteStored();
  // Compress's coding, with or without match records.
  template <bool kRecords>
  int64_t CodeInput();
  int64_t DecodeCodes(uint32_t plainLength, size_t codedEnd);

  const uint8_t* m_input = nullptr;
  size_t m_inputLength = 0;
  uint8_t* m_output = nullptr;
  size_t m_outputCapacity = 0;
  ILzwOutputArea* m_growable = nullptr;
  // The lookup table and the entries, borrowed from a process-wide pool for one
  // compression or decompression and handed back clean, so that a request does not
  // allocate or clear its tables for every small region.
  LzwWorkArea* m_work = nullptr;
  bool m_storedOnly;
  platform::CriticalSection m_lock;
};

}  // namespace qz
