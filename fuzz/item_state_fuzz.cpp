// Saved states of the item kinds (options, panes, banner items, break pairs, child
// links) read from arbitrary bytes. The first byte picks the kind (its value modulo
// the number of kinds) and, with bit 7, the older saved form. An item that loads is
// saved again; that form must load into a fresh item at the same place and save to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/core/ByteBuffer.h"
#include "fuzz/FuzzSupport.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/CodecSettings.h"

namespace {

using namespace qz;
using fuzz::Loads;
using fuzz::SameBytes;

class CItemFuzzOwner final : public CContainerElement {
 public:
  CItemFuzzOwner() : CContainerElement(nullptr) { CElement::SetName(u"OWNER"); }
  int32_t GetTypeCode() const override { return 44; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

constexpr int32_t kItemKinds[] = {49, 50, 51, 57, 71, 101, 105, 123, 127};
constexpr size_t kItemKindCount = sizeof(kItemKinds) / sizeof(kItemKinds[0]);

// A new item of the kind, a child of the owner (the owner's reference only).
CElement* MakeItem(int32_t kind, CItemFuzzOwner& owner) {
  CElement* item = nullptr;
  if (!CreateControl(kind, &owner, false, item) || !item) std::abort();
  owner.AddChild(item, true);
  item->Release();
  return item;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (CCodecSettings::SetMaxPlainSize(1u << 20), true);
  (void)ready;
  if (size < 1 || size > 0x100000) return 0;
  const int32_t kind = kItemKinds[(data[0] & 0x7F) % kItemKindCount];
  CSerialOptions options;
  if (data[0] & 0x80) options.nBits |= 1u << CSerialOptions::kLoadLegacy;
  CByteBuffer input;
  input.Assign(data + 1, static_cast<int32_t>(size - 1));

  auto* owner = new CItemFuzzOwner();
  CElement* item = MakeItem(kind, *owner);
  if (Loads([&] { item->LoadFromBufferWithOptions(input, options); })) {
    CByteBuffer first;
    item->SaveToBuffer(first);
    owner->RemoveChild(item);
    CElement* again = MakeItem(kind, *owner);
    if (!Loads([&] { again->LoadFromBufferWithOptions(first, CSerialOptions{}); })) std::abort();
    CByteBuffer second;
    again->SaveToBuffer(second);
    if (!SameBytes(first, second)) std::abort();
  }
  owner->Release();
  return 0;
}
