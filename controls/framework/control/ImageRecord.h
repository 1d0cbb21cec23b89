#pragma once
// CImageRecord: the image source record of buttons, options and child links (also
// called the link target record): a kind and a value, a count, the image name, a
// second text, a number and the image's bytes, with its saved block (version 123,
// 120 to 199 accepted).
#include <cstdint>

#include "foundation/core/ByteBuffer.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefString.h"

namespace qz {

class CSerialStream;
struct CSerialOptions;

class CImageRecord {
 public:
  static constexpr int32_t kVersion = 123;
  static constexpr int32_t kOldestVersion = 120;
  static constexpr int32_t kNewestVersion = 199;

  CImageRecord(int32_t kind, int32_t value) : m_nKind(kind), m_nValue(value) {}

  // Kind, image name, second text, number, image bytes, value, count.
  void SaveState(CSerialStream& stream) const;
  // Raises 310014 or 310084 for a version outside 120..199 and 310011 when the block
  // ends early; a failed load leaves the record unchanged. With the legacy load bit the
  // record was saved in the older layout (texts in mode 0, the length after the number).
  void LoadState(CSerialStream& stream, const CSerialOptions& options);

  int32_t m_nKind;
  int32_t m_nValue;
  int32_t m_nCount = 0;
  CRefString m_sImageName;
  COwnedString m_sSecondText;
  int32_t m_nNumber = 0;
  CByteBuffer m_oImageBytes;
};

}  // namespace qz
