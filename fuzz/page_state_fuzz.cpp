// Saved page states read from arbitrary bytes. The first byte's bit 0 passes the
// saved child lists over; the rest is the state (header, element blocks or the older
// layout, style record, page block, compressed or not). Saved child lists make their
// children through the registry's rows (kinds allowed in saved lists only): the kinds
// that are built as themselves, the others as controls of a kind made here.
// A state that loads is saved again; that form must load, and save to the same bytes,
// also when saved once more with the unchanged controls copying their last bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/SavedChildren.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/page/Page.h"
#include "foundation/core/ByteBuffer.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "fuzz/FuzzSupport.h"

namespace page_state_fuzz {

using namespace qz;
using fuzz::Loads;
using fuzz::SameBytes;

class CPageFuzzControl final : public CControl {
 public:
  CPageFuzzControl(CElement* owner, int32_t type) : CControl(owner, 0), m_type(type) {}
  int32_t GetTypeCode() const override { return m_type; }
  uint32_t GetObjectSize() override { return sizeof(*this); }

 private:
  int32_t m_type;
};

CElement* MakePageFuzzControl(int32_t type, CContainerElement* owner) {
  const CControlTypeDef& row = GetControlTypeDef(type);
  if (!(row.m_nFlags & kTypeFlagSavedChild)) return nullptr;
  // A kind that is built reads its own blocks.
  CElement* built = nullptr;
  if (row.m_pfnCreate && CreateControl(type, owner, false, built)) return built;
  return new CPageFuzzControl(owner, type);
}

CPage* NewFuzzPage() {
  auto* page = new CPage(nullptr, 0);
  page->AfterCreate();
  return page;
}

// The state of the page as WriteHeader writes it, compressed or not.
void SaveFuzzPage(CPage& page, CByteBuffer& out, bool compressed) {
  if (compressed) {
    page.SaveToBuffer(out);
    return;
  }
  CSerialStream stream(0, 65536);
  page.WriteHeader(stream, CSerialOptions{});
  out.Assign(stream.GetData(), int32_t(stream.GetLength()));
}

bool LoadsPage(CPage& page, const uint8_t* data, size_t size, bool skipChildren) {
  return Loads([&] { page.LoadFromBuffer(data, size, skipChildren, nullptr); });
}

}  // namespace page_state_fuzz

extern "C" int QzFuzz_page_state(const uint8_t* data, size_t size) {
  using namespace page_state_fuzz;
  static const bool ready =
      (ModuleServices().foundation.maxPlainSize.store(1u << 20), ControlServices().framework.savedChildFactory.store(&MakePageFuzzControl), true);
  (void)ready;
  if (size < 1 || size > 0x100000) return 0;
  const bool skipChildren = (data[0] & 1) != 0;
  const bool compressed = (data[0] & 2) != 0;

  CPage* page = NewFuzzPage();
  if (LoadsPage(*page, data + 1, size - 1, skipChildren)) {
    CByteBuffer first;
    SaveFuzzPage(*page, first, compressed);
    CPage* again = NewFuzzPage();
    if (!LoadsPage(*again, first.GetData(), size_t(first.GetSize()), false)) std::abort();
    CByteBuffer second;
    SaveFuzzPage(*again, second, compressed);
    if (!SameBytes(first, second)) std::abort();
    // Saved again unchanged, the controls copy their bytes of the last save: the same state.
    CByteBuffer third;
    SaveFuzzPage(*again, third, compressed);
    if (!SameBytes(second, third)) std::abort();
    again->Release();
  }
  page->Release();
  return 0;
}
