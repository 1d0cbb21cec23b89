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

#include "foundation/serial/SerialStream.h"

namespace qz {

// The length-only form of a block (see above).
struct LengthOnlyBlock {
  int32_t version;  // what the reader's Version() answers
};

class CStateBlockWriter {
 public:
  CStateBlockWriter(CSerialStream& stream, int32_t version);
  // Writes no version: the block's length only.
  explicit CStateBlockWriter(CSerialStream& stream);
  CStateBlockWriter(const CStateBlockWriter&) = delete;
  CStateBlockWriter& operator=(const CStateBlockWriter&) = delete;
  // Writes the block's length.
  void End();

 private:
  CSerialStream& m_stream;
  uint32_t m_offset;
  bool m_ended = false;
};

class CStateBlockReader {
 public:
  CStateBlockReader(CSerialStream& stream, int32_t oldestVersion, int32_t newestVersion);
  // Reads the block's length only; the version is the one the caller read.
  CStateBlockReader(CSerialStream& stream, LengthOnlyBlock form);
  CStateBlockReader(const CStateBlockReader&) = delete;
  CStateBlockReader& operator=(const CStateBlockReader&) = delete;
  // Closes the bound when End was not reached (an error is on its way).
  ~CStateBlockReader();

  int32_t Version() const { return m_version; }
  // The stored length (0: none).
  int32_t Length() const { return m_length; }
  // Bytes left in the block.
  uint32_t Remaining() const { return m_stream.Remaining(); }
  void End();
  // Leaves the block without reading the rest: the position moves to its end
  // (310011 when that lies beyond the data). Nothing moves when the stored length
  // is 0.
  void Skip();

 private:
  void Open();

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
