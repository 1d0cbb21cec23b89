/*
 * Guards reads of saved bytes: nesting is counted per thread, a stored count is checked against
 * the bytes left, and a level's marker word is tested.
 */
#include "controls/rich/RichBlock.h"

#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"

namespace qz {

namespace {

thread_local int32_t t_richBlockDepth = 0;

// ReadOptionalTag's answer when the tag was there and consumed.
constexpr int32_t kTagTaken = 2;

}  // namespace

CRichBlockDepth::CRichBlockDepth() {
  // Checked before the increment: a throwing constructor runs no destructor, so the count must
  // still be unchanged.
  if (t_richBlockDepth >= kMaxRichBlockDepth) ThrowModuleError(errors::kErrStreamOverrun);
  ++t_richBlockDepth;
}

CRichBlockDepth::~CRichBlockDepth() { --t_richBlockDepth; }

int32_t CRichBlockDepth::Current() { return t_richBlockDepth; }

bool TakeLevelMarker(CSerialStream& stream, const CSerialOptions& options, int32_t marker) {
  if (!IsDescriptionForm(options)) return true;
  return stream.ReadOptionalTag(marker) == kTagTaken;
}

int32_t ReadBoundedCount(CSerialStream& stream, uint32_t minimumItemBytes) {
  const int32_t count = stream.ReadDwordValue();
  // 64 bits keep the product from wrapping. A minimum of 0 counts as 1, so 11 items with 10 bytes
  // left are refused.
  const uint64_t needed = uint64_t(uint32_t(count)) * (minimumItemBytes == 0 ? 1u : minimumItemBytes);
  if (count >= 0) stream.DecodeCheck(needed);
  if (count < 0 || needed > stream.Remaining()) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(stream.GetPosition()), int64_t(stream.Remaining()));
  }
  return count;
}

}  // namespace qz
