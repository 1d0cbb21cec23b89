// The image source record's saved block on arbitrary bytes: the first byte picks the
// layout (current or older), the rest is the saved block. A failure must be a
// numbered error that leaves the record as it was; what loads must save, load again
// and save the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "controls/framework/control/ImageRecord.h"
#include "controls/framework/element/SerialOptions.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"

namespace image_record_fuzz {

bool SameData(const qz::CSerialStream& a, const qz::CSerialStream& b) {
  return a.GetLength() == b.GetLength() && std::memcmp(a.GetData(), b.GetData(), a.GetLength()) == 0;
}

bool SameRecord(const qz::CImageRecord& a, const qz::CImageRecord& b) {
  return a.m_nKind == b.m_nKind && a.m_nValue == b.m_nValue && a.m_nCount == b.m_nCount &&
         a.m_nNumber == b.m_nNumber && a.m_sImageName.Compare(b.m_sImageName.GetText()) == 0 &&
         a.m_sSecondText.Equals(b.m_sSecondText.GetText()) && a.m_oImageBytes.GetSize() == b.m_oImageBytes.GetSize();
}

}  // namespace image_record_fuzz

extern "C" int QzFuzz_image_record(const uint8_t* data, size_t size) {
  using namespace image_record_fuzz;
  using namespace qz;
  if (size == 0) return 0;
  CSerialStream s;
  s.Write(data + 1, uint32_t(size - 1));
  s.Rewind();
  const CSerialOptions options =
      (data[0] & 1) ? CSerialOptions::CSerialOptionsWithBit(CSerialOptions::kLoadLegacy) : CSerialOptions{};
  CImageRecord record(-7, -8);
  record.m_nNumber = 99;
  const CImageRecord before = record;
  try {
    record.LoadState(s, options);
  } catch (const CXError&) {
    if (!SameRecord(record, before)) std::abort();  // a failed load changes nothing
    return 0;
  }
  if (s.GetPosition() > s.GetLength()) std::abort();
  CSerialStream saved;
  record.SaveState(saved);
  saved.Rewind();
  CImageRecord again(0, 0);
  again.LoadState(saved, CSerialOptions{});  // must not throw
  CSerialStream savedAgain;
  again.SaveState(savedAgain);
  if (!SameData(saved, savedAgain)) std::abort();
  return 0;
}
