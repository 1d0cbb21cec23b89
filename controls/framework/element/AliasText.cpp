#include "controls/framework/element/AliasText.h"

#include <cstdlib>

#include "foundation/core/Allocation.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefBuffer.h"

namespace qz {

void CAliasText::Assign(const char* bytes, size_t n) {
  if (n <= kInPlace) {
    char* old = InBlock() ? Block() : nullptr;
    std::memmove(m_bytes, bytes, n);  // before the old block goes: the text may lie in it
    SetInPlace(n);
    std::free(old);
    return;
  }
  auto* block = static_cast<char*>(AllocOrThrow(n + 1));
  std::memcpy(block, bytes, n);
  block[n] = 0;
  FreeBlock();
  const auto length = static_cast<uint32_t>(n);
  std::memcpy(m_bytes, &block, sizeof(block));
  std::memcpy(m_bytes + sizeof(block), &length, sizeof(length));
  m_bytes[kTagAt] = kInBlock;
}

void CAliasText::FreeBlock() {
  if (InBlock()) {
    std::free(Block());
    SetInPlace(0);
  }
}

bool ReadAliasText(CSerialStream& stream, CAliasText& out) {
  // A plain stream whose text ends at hand is read in place; anything else (a coded
  // stream, a text without its zero, one longer than a narrow text may be) goes
  // through the stream's reader, which decodes, raises and refuses as it does.
  if (!stream.IsCoded()) {
    const uint32_t available = stream.Remaining();
    const uint8_t* at = stream.GetData() + stream.GetPosition();
    const void* zero = available == 0 ? nullptr : std::memchr(at, 0, available);
    const auto length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - at) : 0;
    if (zero && length <= kRefMaxUnits) {
      out.Assign(reinterpret_cast<const char*>(at), length);
      stream.Seek(static_cast<int64_t>(length) + 1, kSeekFromPosition);
      return true;
    }
  }
  CRefBuffer text;
  if (!stream.ReadNarrowText(text)) return false;
  out.Assign(text.GetText(), static_cast<size_t>(text.GetLength()));
  return true;
}

}  // namespace qz
