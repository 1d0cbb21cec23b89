#pragma once
// The saved blocks of the rich kinds, read and written one way:
//
//   save:  if (!OwnsLevel(options, kTypeSlider)) return;
//          CRichBlockWriter block(stream, kVersion);  ...fields...;  block.End();
//   load:  if (!OwnsLevel(options, kTypeSlider)) return;
//          CRichBlockReader block(stream, kOldest, kNewest);
//          if (block.Version() >= 4) ...;  ...fields...;  block.End();
//
// Over the stream's state block (StateBlock.h: the version, the length patched at
// End, the version bounds 310014/310084, no read past the block's end and the end
// check, 310011), the reader adds what the rich kinds' blocks need besides:
// - counts taken from the bytes are checked against what is left of the block
//   before anything is sized or looped over by them (ReadCount, 310011);
// - blocks nest (a kind's items save their own blocks inside the kind's): the depth
//   of blocks being read at once on a thread is limited (kMaxRichBlockDepth, 310011
//   beyond), so that no saved bytes drive an unbounded recursion;
// - in the page-description form (option bit kLoadLegacy) a level's block may be
//   announced by a marker word and is then read only when the marker is there
//   (TakeLevelMarker).
#include <cstdint>

#include "controls/framework/element/SerialOptions.h"
#include "foundation/serial/StateBlock.h"

namespace qz {

class CSerialStream;

// The most rich blocks read inside one another on a thread.
inline constexpr int32_t kMaxRichBlockDepth = 32;

// Whether the class level of that type reads and writes its own block under these
// options (CSerialOptions::CopyForLevel).
inline bool OwnsLevel(const CSerialOptions& options, int32_t levelType) {
  return CSerialOptions::CopyForLevel(options, levelType).nLevelType == -1;
}

// Whether the options ask for the page-description form.
inline bool IsDescriptionForm(const CSerialOptions& options) { return options.Has(CSerialOptions::kLoadLegacy); }

// In the description form: true, and the marker consumed, when the next word is the
// marker; false (nothing consumed) when another word or fewer than four bytes follow.
// Outside the description form the block always follows: true, nothing read.
bool TakeLevelMarker(CSerialStream& stream, const CSerialOptions& options, int32_t marker);

// A count of items stored as a 32-bit word, each item taking at least
// `minimumItemBytes` of the bytes still to read: 310011 when the count is negative or
// the bytes left cannot hold that many items.
int32_t ReadBoundedCount(CSerialStream& stream, uint32_t minimumItemBytes);

// Counts the rich blocks being read on this thread; 310011 past the limit.
class CRichBlockDepth {
 public:
  CRichBlockDepth();
  ~CRichBlockDepth();
  CRichBlockDepth(const CRichBlockDepth&) = delete;
  CRichBlockDepth& operator=(const CRichBlockDepth&) = delete;
  static int32_t Current();
};

class CRichBlockWriter {
 public:
  CRichBlockWriter(CSerialStream& stream, int32_t version) : m_block(stream, version) {}
  // The length only (a version written before by the caller's own rules).
  explicit CRichBlockWriter(CSerialStream& stream) : m_block(stream) {}
  // Patches the block's length.
  void End() { m_block.End(); }

 private:
  CStateBlockWriter m_block;
};

class CRichBlockReader {
 public:
  CRichBlockReader(CSerialStream& stream, int32_t oldestVersion, int32_t newestVersion)
      : m_stream(stream), m_block(stream, oldestVersion, newestVersion) {}
  CRichBlockReader(CSerialStream& stream, LengthOnlyBlock form) : m_stream(stream), m_block(stream, form) {}

  int32_t Version() const { return m_block.Version(); }
  // Bytes left in the block.
  uint32_t Remaining() const { return m_block.Remaining(); }
  // ReadBoundedCount within the block.
  int32_t ReadCount(uint32_t minimumItemBytes) { return ReadBoundedCount(m_stream, minimumItemBytes); }
  // The end check (what a newer writer added is skipped; 310011 when overrun).
  void End() { m_block.End(); }

 private:
  CRichBlockDepth m_depth;  // first: counted before the block opens
  CSerialStream& m_stream;
  CStateBlockReader m_block;
};

}  // namespace qz
