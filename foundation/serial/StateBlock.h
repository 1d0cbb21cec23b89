#pragma once
// The one helper every class level uses for its saved state block:
//
//   save:  CStateBlockWriter block(stream, kVersion);  ...fields...;  block.End();
//   load:  CStateBlockReader block(stream, kOldest, kNewest);
//          if (block.Version() >= 3) ...;  ...fields...;  block.End();
//
// The block is the version (int32), then a length-prefixed block whose length
// counts itself. The reader takes the version through ReadBoundedInt (310014 below
// the oldest accepted version, 310084 above the newest, "QZPage"), then the length;
// while the block is open no read can pass its end (310011, position left at the
// block's end); End skips what a newer writer added and raises 310011 when more
// was consumed than the block holds. A stored length of 0 (or fewer than four bytes
// left for it) opens no bound and checks nothing, as older writers left it.
//
// Formats whose version word comes earlier, is optional or is read by rules of
// their own open the block with the length-only forms: the writer writes just the
// length, the reader takes the version the caller already read.
#include <cstdint>
#include <cstring>

#include "foundation/serial/SerialStream.h"

namespace qz {

// The length-only form of a block (see above).
struct LengthOnlyBlock {
  int32_t version;  // what the reader's Version() answers
};

// Every class level opens and closes a block per save and per load: the common case
// (a plain stream with the bytes or the room at hand) is inline, anything else goes
// through the stream's general reads and writes.
class CStateBlockWriter {
 public:
  CStateBlockWriter(CSerialStream& stream, int32_t version) : m_stream(stream), m_offset(0) {
    if (m_stream.PlainWrite(8)) {
      uint8_t* at = m_stream.m_buffer + m_stream.m_position;
      std::memcpy(at, &version, 4);
      std::memset(at + 4, 0, 4);
      m_offset = uint32_t(m_stream.m_position + 4);
      m_stream.m_position += 8;
    } else {
      m_stream.WriteDword(version);
      m_offset = m_stream.BeginBlock();
    }
  }
  // Writes no version: the block's length only.
  explicit CStateBlockWriter(CSerialStream& stream) : m_stream(stream), m_offset(m_stream.BeginBlock()) {}
  CStateBlockWriter(const CStateBlockWriter&) = delete;
  CStateBlockWriter& operator=(const CStateBlockWriter&) = delete;
  // Writes the block's length (as CSerialStream::EndBlock does).
  void End() {
    if (m_ended) return;
    CSerialStream& s = m_stream;
    const size_t here = s.m_position;
    if (!s.m_coded && m_offset <= here && uint64_t(m_offset) + 4 <= s.m_length) {
      const uint32_t length = uint32_t(here - m_offset);
      std::memcpy(s.m_buffer + m_offset, &length, 4);
    } else {
      s.EndBlock(m_offset);
    }
    m_ended = true;
  }

 private:
  CSerialStream& m_stream;
  uint32_t m_offset;
  bool m_ended = false;
};

class CStateBlockReader {
 public:
  CStateBlockReader(CSerialStream& stream, int32_t oldestVersion, int32_t newestVersion) : m_stream(stream) {
    // Version and length at hand, the version accepted and a length that bounds a
    // block: both taken with one check. Anything else is read field by field.
    if (m_stream.PlainRead(8)) {
      const uint8_t* at = m_stream.m_buffer + m_stream.m_position;
      int32_t version;
      int32_t length;
      std::memcpy(&version, at, 4);
      std::memcpy(&length, at + 4, 4);
      if (version >= oldestVersion && version <= newestVersion && length >= 4) {
        m_version = version;
        m_stream.m_position += 4;
        Bound(length);
        return;
      }
    }
    m_version = m_stream.ReadBoundedInt(oldestVersion, newestVersion);
    Open();
  }
  // Reads the block's length only; the version is the one the caller read.
  CStateBlockReader(CSerialStream& stream, LengthOnlyBlock form) : m_stream(stream), m_version(form.version) {
    if (m_stream.PlainRead(4)) {
      int32_t length;
      std::memcpy(&length, m_stream.m_buffer + m_stream.m_position, 4);
      if (length >= 4) {
        Bound(length);
        return;
      }
    }
    Open();
  }
  CStateBlockReader(const CStateBlockReader&) = delete;
  CStateBlockReader& operator=(const CStateBlockReader&) = delete;
  // Closes the bound when End was not reached (an error is on its way).
  ~CStateBlockReader() {
    if (m_open) m_stream.LeaveBlock(m_previous);
  }

  int32_t Version() const { return m_version; }
  // The stored length (0: none).
  int32_t Length() const { return m_length; }
  // Bytes left in the block.
  uint32_t Remaining() const { return m_stream.Remaining(); }
  void End() {
    if (!m_open) return;
    m_stream.LeaveBlock(m_previous);
    m_open = false;
    if (int64_t(m_stream.m_position) - int64_t(m_offset) != m_length) CheckBlockEnd(m_stream, m_offset, m_length);
  }
  // Leaves the block without reading the rest: the position moves to its end
  // (310011 when that lies beyond the data). Nothing moves when the stored length
  // is 0.
  void Skip();

 private:
  // The general path: the length read through the stream (see ReadBlockLength).
  void Open();
  // The length field at the position holds `length` (at least 4) and lies in the
  // data: it is consumed and the block bounds the reads, as Open does.
  void Bound(int32_t length) {
    m_offset = uint32_t(m_stream.m_position);
    m_length = length;
    m_stream.m_position += 4;
    const uint64_t end = uint64_t(m_offset) + uint64_t(length);
    m_previous = m_stream.EnterBlock(m_offset, end > UINT32_MAX ? UINT32_MAX : uint32_t(end));
    m_open = true;
  }

  CSerialStream& m_stream;
  int32_t m_version = 0;
  uint32_t m_offset = 0;
  int32_t m_length = 0;
  CSerialStream::ReadBounds m_previous{0, 0, false};
  bool m_open = false;
};

// A block opened with CSerialStream::BeginBlock, to go back to or to close.
struct BlockScope {
  CSerialStream& stream;
  uint32_t offset;  // of the block's length field
  // Seeks to the block's length field; answers the new position.
  uint32_t Rewind() {
    stream.Seek(offset, kSeekFromStart);
    return stream.GetPosition();
  }
  // Writes the block's length as EndBlock does.
  void End() { stream.EndBlock(offset); }
};

}  // namespace qz
