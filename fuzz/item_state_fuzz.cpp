// Saved states of the item kinds (options, panes, banner items, break pairs, child
// links, and the child-link list of HTML statics and image maps) read from arbitrary
// bytes. The first byte picks the kind (its value modulo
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
#include "controls/framework/indexed/ChildLinkList.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "fuzz/FuzzSupport.h"

namespace item_state_fuzz {

using namespace qz;
using fuzz::Loads;
using fuzz::SameBytes;

class CItemFuzzOwner final : public CContainerElement {
 public:
  CItemFuzzOwner() : CContainerElement(nullptr) { CElement::SetName(u"OWNER"); }
  int32_t GetTypeCode() const override { return 44; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

// 0 stands for the child-link list (block 20700), which is no element of its own.
constexpr int32_t kLinkList = 0;
constexpr int32_t kItemKinds[] = {49, 50, 51, 57, 71, 101, 105, 123, 127, kLinkList};
constexpr size_t kItemKindCount = sizeof(kItemKinds) / sizeof(kItemKinds[0]);

// A new item of the kind, a child of the owner (the owner's reference only).
CElement* MakeItem(int32_t kind, CItemFuzzOwner& owner) {
  CElement* item = nullptr;
  if (!CreateControl(kind, &owner, false, item) || !item) std::abort();
  owner.AddChild(item, true);
  item->Release();
  return item;
}

CByteBuffer SavedList(CChildLinkList& list) {
  CSerialStream stream(0, 0);
  list.SaveState(stream, CSerialOptions{});
  CByteBuffer bytes;
  bytes.Assign(stream.GetData(), static_cast<int32_t>(stream.GetLength()));
  return bytes;
}

void LoadList(CChildLinkList& list, const uint8_t* data, size_t size, const CSerialOptions& options) {
  CSerialStream stream(0, 0);
  if (size > 0) stream.Write(data, static_cast<uint32_t>(size));
  stream.Rewind();
  list.LoadState(stream, options);
}

// The list loaded from the bytes, saved, loaded into a fresh list and saved again.
void FuzzLinkList(const uint8_t* data, size_t size, const CSerialOptions& options) {
  auto* owner = new CItemFuzzOwner();
  {
    CChildLinkList list(owner);
    if (Loads([&] { LoadList(list, data, size, options); })) {
      const CByteBuffer first = SavedList(list);
      CChildLinkList again(owner);
      if (!Loads([&] { LoadList(again, first.GetData(), static_cast<size_t>(first.GetSize()), CSerialOptions{}); }))
        std::abort();
      if (!SameBytes(first, SavedList(again))) std::abort();
    }
  }
  owner->Release();
}

}  // namespace item_state_fuzz

extern "C" int QzFuzz_item_state(const uint8_t* data, size_t size) {
  using namespace item_state_fuzz;
  static const bool ready = (ModuleServices().foundation.maxPlainSize.store(1u << 20), true);
  (void)ready;
  if (size < 1 || size > 0x100000) return 0;
  const int32_t kind = kItemKinds[(data[0] & 0x7F) % kItemKindCount];
  CSerialOptions options;
  if (data[0] & 0x80) options.nBits |= 1u << CSerialOptions::kLoadLegacy;
  if (kind == kLinkList) {
    FuzzLinkList(data + 1, size - 1, options);
    return 0;
  }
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
