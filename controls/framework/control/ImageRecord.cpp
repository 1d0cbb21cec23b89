/*
 * Saves an image record as one versioned block and loads it back from either of two layouts.
 * SaveState and the first branch of LoadState must keep the same field order and text mode, since
 * nothing in the stream names the fields. Both branches fill a local copy, which replaces the
 * record only in the last step.
 */
#include "controls/framework/control/ImageRecord.h"

#include <utility>

#include "controls/framework/element/SerialOptions.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/ByteBufferSerial.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"

namespace qz {
namespace {

constexpr int32_t kTaggedTextMode = 1;
constexpr int32_t kPlainTextMode = 0;
constexpr uint32_t kRecordCodePage = 1252;

void ReadRecordText(CSerialStream& stream, COwnedString& out, int32_t mode) {
  if (!stream.ReadText(out, mode, kRecordCodePage)) {
    ThrowModuleError(errors::kErrStreamOverrun, uint64_t(stream.GetPosition()), uint64_t(stream.Remaining()));
  }
}

}  // namespace

void CImageRecord::SaveState(CSerialStream& stream) const {
  CStateBlockWriter block(stream, kVersion);
  stream.WriteDword(m_nKind);
  stream.WriteTextInMode(m_sImageName.GetText(), kTaggedTextMode, kRecordCodePage);
  stream.WriteTextInMode(m_sSecondText.GetText(), kTaggedTextMode, kRecordCodePage);
  stream.WriteDword(m_nNumber);
  WriteByteBuffer(stream, m_oImageBytes);
  stream.WriteDword(m_nValue);
  stream.WriteDword(m_nCount);
  block.End();
}

void CImageRecord::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  // Read into a copy: a failed load leaves the record as it was.
  CImageRecord loaded(m_nKind, m_nValue);
  // The constructor takes only kind and value, so the count is carried over by hand; older records
  // that hold no count then keep the present one.
  loaded.m_nCount = m_nCount;
  COwnedString name;
  if (!options.Has(CSerialOptions::kLoadLegacy)) {
    CStateBlockReader block(stream, kOldestVersion, kNewestVersion);
    loaded.m_nKind = stream.ReadDwordValue();
    ReadRecordText(stream, name, kTaggedTextMode);
    ReadRecordText(stream, loaded.m_sSecondText, kTaggedTextMode);
    loaded.m_nNumber = stream.ReadDwordValue();
    ReadByteBuffer(stream, loaded.m_oImageBytes);
    loaded.m_nValue = stream.ReadDwordValue();
    loaded.m_nCount = stream.ReadDwordValue();
    block.End();
  } else {
    // The older layout: the version leads, the block's length follows the number.
    const int32_t version = stream.ReadBoundedInt(kOldestVersion, kNewestVersion);
    loaded.m_nKind = stream.ReadDwordValue();
    ReadRecordText(stream, name, kPlainTextMode);
    ReadRecordText(stream, loaded.m_sSecondText, kPlainTextMode);
    loaded.m_nNumber = stream.ReadDwordValue();
    if (version <= kOldestVersion) {
      // Version 120 has a single dword here, read only to move past it. Value and count stay as
      // they were, while the image bytes become those of the fresh copy.
      int32_t skipped = 0;
      stream.ReadDword(skipped);
    } else {
      // The version was already read ahead of the fields, so this reader is handed it and takes
      // only the length.
      CStateBlockReader block(stream, LengthOnlyBlock{version});
      ReadByteBuffer(stream, loaded.m_oImageBytes);
      // Version 121 ends after the bytes, 122 adds the value and 123 the count: a 122 record
      // brings its own value but keeps the count from before.
      if (version > 121) loaded.m_nValue = stream.ReadDwordValue();
      if (version > 122) loaded.m_nCount = stream.ReadDwordValue();
      block.End();
    }
  }
  // Set on the copy and checked before the move, so a failure here still leaves the record
  // untouched.
  RequireRefOk(loaded.m_sImageName.SetText(name.GetText()));
  *this = std::move(loaded);
}

}  // namespace qz
