#pragma once
// CSerialStream: the byte stream in which every saved state is written and read.
//
// A growable in-memory buffer with one read/write position. Fields follow each
// other byte by byte, little-endian, never aligned. The tail of the buffer from the
// coded-region start can be coded: compressed (CStreamCompressor), then scrambled
// with the stream's key state (CStreamScrambler); any read or write that reaches
// the coded region decodes it first.
//
// Formats:
//   32-bit field      4 bytes; 64-bit field 8 bytes (low word first)
//   integer array     int32 count n, then n int32 values
//   tagged UTF-8 text FF CE 88 F1, int32 total L + 13, L bytes of UTF-8, 00, FE ED 98 E1
//   zero-terminated   the bytes of the text and one zero byte ("" is the zero byte)
//   block             int32 length counting itself, then the content (empty: 04 00 00 00)
//   version header    int32 12, int32 data version, int32 oldest reader version
//   sub-stream        int32 byte count n (not counting itself), then n bytes
//
// Reading is strict: saved bytes may come back from outside. A read that needs
// more bytes than remain in the data, or in the block being read (see
// CStateBlockReader), raises 310011 and copies nothing; counts read from the bytes
// are checked against what remains before anything is allocated or looped over.
// Room the data extends over is always zero-filled or written at once, so stale
// memory is never written out.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "foundation/core/QZUnknown.h"
#include "foundation/serial/StreamBytes.h"
#include "foundation/serial/StreamScrambler.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"

namespace qz {

class CStreamCompressor;

// Errors raised by the stream (thrown as _CXErrorModule31).
// The module name given with 310014 and 310084.
inline constexpr const char16_t* kStreamModuleName = u"QZPage";

// Text modes.
inline constexpr int32_t kTextModeTaggedOrZero = 1;  // tagged UTF-8, "" as one zero byte
inline constexpr int32_t kTextModeCodePage = 2;      // zero-terminated, in a code page
inline constexpr int32_t kTextModeTagged = 3;        // tagged UTF-8 always ("" is 13 bytes)
inline constexpr int32_t kTextModeUtf8 = 4;          // zero-terminated UTF-8

// Seek origins.
inline constexpr int32_t kSeekFromStart = 0;
inline constexpr int32_t kSeekFromPosition = 1;

class CSerialStream : public CQZUnknown {
 public:
  static constexpr uint32_t kDefaultMinGrowth = 65536;
  static constexpr uint32_t kTextTagHead = 0xF188CEFFu;  // bytes FF CE 88 F1
  static constexpr uint32_t kTextTagTail = 0xE198EDFEu;  // bytes FE ED 98 E1
  static constexpr uint32_t kTaggedTextOverhead = 13;
  static constexpr uint32_t kVersionHeaderSize = 12;
  static constexpr int32_t kIntPairVersion = 15101;
  static constexpr int32_t kIntPairLastVersion = 15199;
  // Version, length, count and two values.
  static constexpr uint32_t kIntPairBlockSize = 20;

  // No coding, initial size 0, minimum growth 65536.
  CSerialStream();
  // CSerialStreamWithSize: no coding; the stream starts with initialSize bytes of
  // data (zero-filled); writers that want it empty call Reset or SetLength(0).
  CSerialStream(uint32_t initialSize, uint32_t minGrowth);
  // The common initialisation with coding: scramble mode (0 none, 1 keyed),
  // compression mode (0 none, 1 or 2), initial size, minimum growth and key text
  // (null: the module's default key setting; raises 310042 in scramble mode 1
  // when that setting is absent).
  CSerialStream(int32_t scrambleMode, int32_t compressionMode, uint32_t initialSize, uint32_t minGrowth,
                const char16_t* key);
  ~CSerialStream() override;  // slot 0 (slot 1: CQZUnknown::Release)

  // Virtual operations, in slot order after Release.
  virtual void AllocateBuffer(uint32_t size);        // slot 2
  virtual void ResizeBuffer(uint32_t capacity);      // slot 3
  virtual void FreeBuffer();                         // slot 4
  virtual void AllocateCodingBuffer();               // slot 5
  virtual void FreeCodingBuffer();                   // slot 6
  virtual void CreateCompressor();                   // slot 7
  virtual void DestroyCompressor();                  // slot 8
  virtual void CreateScrambler();                    // slot 9
  virtual void DestroyScrambler();                   // slot 10

  // Buffer.
  void SetLength(uint32_t n);
  void Resize(uint32_t n);
  // Empty data (capacity kept), position 0, plain.
  void Reset();
  uint32_t GetLength() const { return m_length; }
  uint32_t GetCapacity() const { return m_capacity; }
  uint32_t GetPosition() const { return uint32_t(m_position); }
  uint32_t GetMinGrowth() const { return m_minGrowth; }
  // Room for at least `capacity` bytes without changing the data (never shrinks):
  // a writer that knows about how much it writes grows the buffer once.
  void Reserve(uint32_t capacity);
  // The data as it stands (coded or not).
  const uint8_t* GetData() const { return m_buffer; }
  // Bytes that can be read at the position (within the data and the current block).
  uint32_t Remaining() const {
    const uint32_t end = ReadEnd();
    return m_position < end ? end - uint32_t(m_position) : 0;
  }

  // Position. Origin 0 from the start, 1 from the position, other values leave
  // the position; the result is clamped to [0, data length].
  void Seek(int64_t offset, int32_t origin);
  // The same, but a position beyond the data length extends the data (zeros).
  void SeekExtend(int64_t offset, int32_t origin);
  void Rewind() { m_position = 0; }

  // Raw data.
  void Write(const void* bytes, uint32_t n) {
    // A plain stream with the room at hand copies inline; anything else goes the
    // general way.
    if (n != 0 && PlainWrite(n)) {
      std::memcpy(m_buffer + m_position, bytes, n);
      m_position += n;
    } else {
      WriteGeneral(bytes, n);
    }
  }
  // Copies n bytes and advances; raises 310011 (nothing copied, position kept)
  // when fewer remain.
  void Read(void* out, uint32_t n) {
    if (PlainRead(n)) {
      if (n != 0) std::memcpy(out, m_buffer + m_position, n);
      m_position += n;
      return;
    }
    ReadChecked(out, n);
  }
  // Copies min(n, remaining), advances by that much, answers the count.
  uint32_t ReadUpTo(void* out, uint32_t n);
  // n bytes read from the source (310011 when it has fewer) written here.
  void WriteFromStream(CSerialStream& source, uint32_t n);
  // Loads an image that is already coded: a plain stream is first encoded when the
  // write reaches the coded region; the bytes are then copied without decoding.
  void WriteCodedBytes(const void* bytes, uint32_t n);

  // Fixed-size fields. A plain stream with the bytes at hand is read and written
  // inline; anything else (coding, growth, the end of the data or of a block) goes
  // through the general path.
  void WriteByte(uint8_t value) { PutField(value); }
  uint8_t ReadByteValue() { return GetField<uint8_t>(); }
  void WriteWord(uint16_t value) { PutField(value); }
  uint16_t ReadWordValue() { return GetField<uint16_t>(); }
  void WriteDword(int32_t value) { PutField(value); }
  void WriteDwordFrom(const int32_t* value) { WriteDword(*value); }
  void ReadDword(int32_t& out) { out = ReadDwordValue(); }
  int32_t ReadDwordValue() { return GetField<int32_t>(); }
  void WriteQword(int64_t value) { PutField(value); }
  // The two halves of a 64-bit field, low word first.
  void WriteQword(int32_t low, int32_t high) {
    WriteQword(int64_t(uint64_t(uint32_t(low)) | (uint64_t(uint32_t(high)) << 32)));
  }
  void ReadQword(int64_t& out) { out = ReadQwordValue(); }
  int64_t ReadQwordValue() { return GetField<int64_t>(); }
  // A run of fixed-size integer fields, read or written in order with one check of the
  // room the whole run takes: where the bytes are at hand the fields are copied inline
  // without a check each; else each field takes the general path, exactly as the
  // same fields read or written one by one.
  template <class... Fields>
  void ReadFields(Fields&... out) {
    static_assert((IsFieldType<Fields>() && ...), "fixed-size integer fields only");
    constexpr size_t total = (sizeof(Fields) + ...);
    if (PlainRead(total)) {
      const uint8_t* at = m_buffer + m_position;
      ((std::memcpy(&out, at, sizeof(Fields)), at += sizeof(Fields)), ...);
      m_position += total;
    } else {
      ((out = GetField<Fields>()), ...);
    }
  }
  template <class... Fields>
  void WriteFields(Fields... values) {
    static_assert((IsFieldType<Fields>() && ...), "fixed-size integer fields only");
    constexpr size_t total = (sizeof(Fields) + ...);
    if (PlainWrite(total)) {
      uint8_t* at = m_buffer + m_position;
      ((std::memcpy(at, &values, sizeof(Fields)), at += sizeof(Fields)), ...);
      m_position += total;
    } else {
      (PutField(values), ...);
    }
  }
  // A 32-bit field within [minimum, maximum]; raises 310014 below, 310084 above,
  // with "QZPage" as the parameter.
  int32_t ReadBoundedInt(int32_t minimum, int32_t maximum);

  // Integer arrays. ReadIntArray reads the stored count c (310011 when negative or
  // larger than the bytes that remain allow), fills min(c, capacity) slots, skips
  // the rest and, with a default, sets the slots beyond c to it; answers c.
  void WriteIntArray(const int32_t* values, int32_t count);
  int32_t ReadIntArray(int32_t* out, int32_t capacity, const int32_t* defaultValue = nullptr);

  // Texts.
  void WriteText(const char* text);
  void WriteTextCp(const char16_t* text, uint32_t codePage);
  void WriteTaggedUtf8(const char16_t* text, bool emptyAsZero);
  void WriteUtf8(const char16_t* text);
  // Mode 1 tagged with "" as a zero byte, 2 code page, 3 tagged, 4 UTF-8; any
  // other mode writes nothing. An empty text in modes 1, 2 and 4 is the one zero
  // byte, written inline.
  void WriteTextInMode(const char16_t* text, int32_t mode, uint32_t codePage) {
    if ((text == nullptr || text[0] == 0) &&
        (mode == kTextModeTaggedOrZero || mode == kTextModeCodePage || mode == kTextModeUtf8)) {
      WriteByte(0);
      return;
    }
    WriteTextOfMode(text, mode, codePage);
  }
  // Read a text of the mode: false (position kept, output unchanged) when a
  // required tagged block is missing or invalid or the code page is unknown; an
  // empty text empties the output. A zero-terminated text without its zero before
  // the end raises 310011.
  [[nodiscard]] bool ReadText(COwnedString& out, int32_t mode, uint32_t codePage) {
    if (TakeEmptyText(mode)) {
      if (out.Get() != nullptr) out.Set(nullptr);
      return true;
    }
    return ReadOwnedText(out, mode, codePage);
  }
  // The same into a standard text, decoded straight into it (no copy of a text that
  // can be as long as the stream); it keeps what comes before a zero character.
  [[nodiscard]] bool ReadText(std::u16string& out, int32_t mode, uint32_t codePage);
  [[nodiscard]] bool ReadRefText(CRefString& out, int32_t mode, uint32_t codePage) {
    if (TakeEmptyText(mode)) {
      if (!out.IsEmpty()) out.Empty();
      return true;
    }
    return ReadCountedText(out, mode, codePage);
  }
  // ReadText into memory the caller gives: room(context, units) answers room for
  // `units` characters and the zero (it may throw); `out` gets the text, null for an
  // empty one. What room gave is the caller's as soon as this answers true (it is
  // not asked when this answers false).
  using TextRoom = char16_t* (*)(void* context, size_t units);
  [[nodiscard]] bool ReadTextInRoom(TextRoom room, void* context, char16_t*& out, int32_t mode, uint32_t codePage);
  // ReadText with the default text mode and code page 1252.
  [[nodiscard]] bool ReadDefaultText(COwnedString& out);
  void SetDefaultTextMode(int32_t mode) { m_defaultTextMode = mode; }
  int32_t GetDefaultTextMode() const { return m_defaultTextMode; }
  // The zero-terminated text at the position converted from the code page;
  // capacity < 0 only measures; capacity > 0 always terminates the output within
  // it; with capacity >= 0 the position moves past the text. Answers the full
  // converted length in characters.
  int32_t ReadCpText(char16_t* out, int32_t capacity, uint32_t codePage);
  [[nodiscard]] bool SkipText(int32_t mode);
  // The zero-terminated 8-bit text at the position with its terminator; an empty
  // text empties the output.
  [[nodiscard]] bool ReadNarrowText(CRefBuffer& out) {
    if (TakeEmptyText(kTextModeCodePage)) {
      if (!out.IsEmpty()) out.Empty();
      return true;
    }
    return ReadNarrowTextAt(out);
  }

  // Blocks, tags and headers.
  uint32_t BeginBlock();
  void EndBlock(uint32_t offset);
  // Reads the block length (0, position kept, when fewer than four bytes remain)
  // and answers the offset at which the block ends.
  uint32_t ReadBlockLength(int32_t& length);
  // 0 when fewer than four bytes remain; 2 when the next int32 is the tag
  // (consumed); 1 otherwise (not consumed).
  int32_t ReadOptionalTag(int32_t tag);
  void WriteVersionHeader(uint32_t version, uint32_t oldestReaderVersion);
  // 0 accepted, 1 truncated, 2 bad header size, -1 the data needs a newer reader,
  // -2 the data is older than the minimum. *version is set as soon as it is read.
  [[nodiscard]] int32_t ReadVersionHeader(uint32_t readerVersion, uint32_t minimumVersion, uint32_t* version);
  // The two-number array block (version 15101, accepted 15101 to 15199).
  void WriteIntPairBlock(const int32_t values[2]);
  void ReadIntPairBlock(int32_t values[2]);

  // Sub-streams: reading resets the target, copies the n bytes and rewinds it;
  // writing rewinds and decodes the source, then writes its length and data.
  static void ReadSubStream(CSerialStream& source, CSerialStream& target);
  static void WriteSubStream(CSerialStream& source, CSerialStream& target);

  // Coding.
  void SetKey(const char16_t* key);
  // Nothing when unchanged (true); a coded stream is decoded first (false when
  // that fails).
  [[nodiscard]] bool SetCompressionMode(int32_t mode);
  void AttachCompressedState(bool compressed);
  void SetCodedRegionStart(uint32_t offset) {
    m_codedStart = offset;
    m_decodeFailed = false;
  }
  uint32_t GetCodedRegionStart() const { return m_codedStart; }
  // The most bytes this stream's coded region may decode to, below the module's
  // plain-size limit: a reader that knows how small its data must be refuses a larger
  // block before decoding it. Kept until changed.
  void SetPlainCeiling(uint32_t bytes) { m_plainCeiling = bytes; }
  void Encode();
  // False when the coded region cannot be decoded (damaged, truncated, followed
  // by stray bytes or above the configured plain-size limit); the stream then
  // stays coded and unchanged, and
  // the failure is remembered: later reads fail at once, without decoding again,
  // until the data, the coded-region start or the key change. The work is bounded
  // by what the region's bytes produce, whatever size its header announces.
  [[nodiscard]] bool Decode();
  uint32_t EncodeAndRewind();
  // Encode's coding of the data made into the coding work buffer instead: the data
  // stays plain and unchanged, and the coded region's bytes wait at GetCodedBytes()
  // until the stream next changes. Answers their count, or -1 when the stream is
  // coded already or is not coded by compression alone (Encode serves it then).
  int64_t EncodeAside();
  const uint8_t* GetCodedBytes() const { return m_work; }
  // Hands the data over as it stands (a block of exactly GetLength() bytes, none for
  // no data); the stream is left without a buffer, as FreeBuffer leaves it.
  CStreamBytes TakeData();
  // Raises 310011 when the coded region cannot be decoded.
  uint32_t DecodeAndRewind();
  bool IsCoded() const { return m_coded != 0; }
  int32_t GetScrambleMode() const { return m_scrambleMode; }
  int32_t GetCompressionMode() const { return m_compressionMode; }

  // The innermost block being read (for CStateBlockReader): reads stop at its end.
  struct ReadBounds {
    uint32_t start;
    uint32_t end;
    bool active;
  };
  ReadBounds EnterBlock(uint32_t start, uint32_t end) {
    const ReadBounds previous = m_block;
    if (previous.active && previous.end < end) end = previous.end;
    m_block = {start, end, true};
    return previous;
  }
  void LeaveBlock(const ReadBounds& previous) { m_block = previous; }

  // Decodes the stream when the n bytes at the position reach the coded region
  // (raises 310011 when the region cannot be decoded). Every read and write does
  // this itself; a reader that sizes something from Remaining() calls it first.
  void DecodeCheck(uint64_t n) {
    if (m_coded) DecodeRegion(n);
  }

 private:
  // Fields are stored little-endian: the host's own order here.
  static_assert(std::endian::native == std::endian::little, "fields are copied in the host's byte order");

  // True when the n bytes at the position can be read plainly: the stream is not
  // coded and they lie within the data and the block being read.
  bool PlainRead(size_t n) const {
    if (m_coded) return false;
    const size_t end = m_block.active && m_block.end < m_length ? m_block.end : m_length;
    return m_position <= end && end - m_position >= n;
  }
  // True when n bytes can be written plainly at the position (within the capacity of
  // a plain stream); the data is then extended over them, as Room does.
  bool PlainWrite(size_t n) {
    if (m_coded || m_position > m_capacity || m_capacity - m_position < n) return false;
    if (m_position > m_length || m_length - m_position < n) {
      m_length = uint32_t(m_position + n);
      m_decodeFailed = false;
    }
    return true;
  }
  // The field types of ReadFields and WriteFields: integers of 1, 2, 4 or 8 bytes (so
  // that a run never writes a width its reader does not expect).
  template <class Field>
  static constexpr bool IsFieldType() {
    return std::is_same_v<Field, uint8_t> || std::is_same_v<Field, uint16_t> || std::is_same_v<Field, int16_t> ||
           std::is_same_v<Field, int32_t> || std::is_same_v<Field, uint32_t> || std::is_same_v<Field, int64_t> ||
           std::is_same_v<Field, uint64_t>;
  }
  template <class Field>
  Field GetField() {
    Field value;
    if (PlainRead(sizeof(Field))) {
      std::memcpy(&value, m_buffer + m_position, sizeof(Field));
      m_position += sizeof(Field);
    } else {
      ReadChecked(&value, sizeof(Field));
    }
    return value;
  }
  template <class Field>
  void PutField(Field value) {
    if (PlainWrite(sizeof(Field))) {
      std::memcpy(m_buffer + m_position, &value, sizeof(Field));
      m_position += sizeof(Field);
    } else {
      Write(&value, sizeof(Field));
    }
  }
  // DecodeCheck on a coded stream.
  void DecodeRegion(uint64_t n);
  // Read's general path: decodes, checks the bounds, copies.
  void ReadChecked(void* out, uint32_t n);
  // The bytes that can be read plainly at the position: those up to the end of the
  // data and of the block being read; 0 when the stream is coded.
  size_t PlainAvailable() const {
    if (m_coded) return 0;
    const size_t end = ReadEnd();
    return m_position < end ? end - m_position : 0;
  }
  // True, with the byte consumed, when the text at the position is the one zero
  // byte that every mode but the tagged one reads as the empty text; false (nothing
  // consumed) otherwise or when the byte is not plainly at hand.
  bool TakeEmptyText(int32_t mode) {
    if (mode == kTextModeTagged || !PlainRead(1) || m_buffer[m_position] != 0) return false;
    ++m_position;
    return true;
  }
  // WriteTextInMode past its inline case.
  void WriteTextOfMode(const char16_t* text, int32_t mode, uint32_t codePage);
  void Initialise(int32_t scrambleMode, int32_t compressionMode, uint32_t initialSize, uint32_t minGrowth,
                  const char16_t* key);
  // Throws 310011 unless n bytes can be read at the position.
  void Need(uint64_t n);
  [[noreturn]] void RaiseOverrun(uint64_t n);
  // Where reads stop: the end of the data or of the block being read.
  uint32_t ReadEnd() const { return m_block.active && m_block.end < m_length ? m_block.end : m_length; }
  // Makes room for n bytes at the position (data extended, gap zero-filled).
  uint8_t* Room(uint32_t n);
  void WriteGeneral(const void* bytes, uint32_t n);
  void SetDataLength(uint32_t n, bool zeroNew);
  void Compress();
  // Codes the coded region into the work buffer; answers the coded size.
  int64_t CompressIntoWork();
  void Scramble();
  void Unscramble();
  [[nodiscard]] bool Decompress();
  // Length of the zero-terminated text at the position, without its zero; raises
  // 310011 when no zero comes before the end.
  uint32_t MeasureZeroText();
  // The tagged block at the position: 0 not valid, else its total size (1 for the
  // one-byte empty form).
  uint32_t ValidTaggedBlock(bool emptyAsZero) const;
  // Where the text of the mode at the position lies: its bytes, their code page and
  // the bytes the whole field takes. False when a required tagged block is missing
  // or invalid; raises 310011 for a zero-terminated text without its zero.
  struct TextAt {
    const char* bytes;
    uint32_t length;
    uint32_t codePage;
    uint32_t consumed;
  };
  [[nodiscard]] bool LocateText(TextAt& at, int32_t mode, uint32_t codePage);
  [[nodiscard]] bool ReadWideText(std::u16string& out, int32_t mode, uint32_t codePage);
  // The text reads past their inline empty case.
  [[nodiscard]] bool ReadOwnedText(COwnedString& out, int32_t mode, uint32_t codePage);
  template <class RoomFn>
  [[nodiscard]] bool ReadLocatedText(RoomFn&& room, char16_t*& out, int32_t mode, uint32_t codePage);
  [[nodiscard]] bool ReadCountedText(CRefString& out, int32_t mode, uint32_t codePage);
  [[nodiscard]] bool ReadNarrowTextAt(CRefBuffer& out);

  int32_t m_scrambleMode = 0;
  int32_t m_compressionMode = 0;
  int32_t m_scrambled = 0;
  int32_t m_compressed = 0;
  int32_t m_coded = 0;
  uint32_t m_capacity = 0;
  uint32_t m_length = 0;
  uint32_t m_codedStart = 0;
  uint32_t m_minGrowth = kDefaultMinGrowth;
  uint8_t* m_buffer = nullptr;
  // Never above the data length (a 32-bit count). Held in a wider type than the
  // 32-bit fields a reader stores into its records, so that such a store cannot
  // alias it and a run of inline field reads keeps the position in a register.
  size_t m_position = 0;
  uint8_t* m_work = nullptr;
  size_t m_workSize = 0;
  std::unique_ptr<CStreamCompressor> m_compressor;
  int32_t m_defaultTextMode = 0;
  CStreamScrambler* m_scrambler = nullptr;
  uint8_t m_keyState[kScramblerKeySize] = {};
  ReadBounds m_block{0, 0, false};
  bool m_decodeFailed = false;  // the coded region as it stands does not decode
  uint32_t m_plainCeiling = UINT32_MAX;

  // The block helpers open and close their blocks inline on a plain stream.
  friend class CStateBlockReader;
  friend class CStateBlockWriter;
};

// Ends the reading of a block whose length field lies at `offset`: an unread rest
// is skipped; a reader that consumed more than `length` bytes leaves the position
// at the block's end and raises 310011 with the two counts.
void CheckBlockEnd(CSerialStream& stream, uint32_t offset, int32_t length);

}  // namespace qz
