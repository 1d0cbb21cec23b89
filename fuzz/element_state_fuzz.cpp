// Saved element trees read from arbitrary bytes. The first byte picks the form and the
// options: bit 2 set, the rest is a control's buffer (its type code, then the current
// or the older layout, as LoadFromBuffer tells them apart) read by a control of a kind
// made here, or with bit 3 by an edit field made through the catalogue (with bit 4 as well,
// the rest is instead the data the edit's posted-value handler keeps between requests:
// its value, text shown and tokens); clear, the rest is loaded
// into a root container. Bit 0 passes saved child lists over, bit 1 reads the
// property sets after the container block. Saved child lists make their children
// through the registry's rows (kinds allowed in saved lists only), the kinds that are
// built as themselves, the others as controls of a kind made here.
// A tree that loads is saved again; that form must load, and save to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/SavedChildren.h"
#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/core/ByteBuffer.h"
#include "controls/ControlServices.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"
#include "fuzz/FuzzSupport.h"

namespace element_state_fuzz {

using namespace qz;
using fuzz::Loads;
using fuzz::SameBytes;

class CFuzzControl final : public CControl {
 public:
  CFuzzControl(CElement* owner, int32_t type) : CControl(owner, 0), m_type(type) {}
  int32_t GetTypeCode() const override { return m_type; }
  uint32_t GetObjectSize() override { return sizeof(*this); }

 private:
  int32_t m_type;
};

class CFuzzRoot final : public CContainerElement {
 public:
  CFuzzRoot() : CContainerElement(nullptr) {}
  int32_t GetTypeCode() const override { return 1; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

CElement* MakeFuzzControl(int32_t type, CContainerElement* owner) {
  const CControlTypeDef& row = GetControlTypeDef(type);
  if (!(row.m_nFlags & kTypeFlagSavedChild)) return nullptr;
  // A kind that is built reads its own blocks.
  CElement* built = nullptr;
  if (row.m_pfnCreate && CreateControl(type, owner, false, built)) return built;
  return new CFuzzControl(owner, type);
}

}  // namespace element_state_fuzz

extern "C" int QzFuzz_element_state(const uint8_t* data, size_t size) {
  using namespace element_state_fuzz;
  static const bool ready =
      (ModuleServices().foundation.maxPlainSize.store(1u << 20), ControlServices().framework.savedChildFactory.store(&MakeFuzzControl), true);
  (void)ready;
  if (size < 1 || size > 0x100000) return 0;
  CSerialOptions options;
  CSerialOptions saveOptions;
  if (data[0] & 1) options.nBits |= 1u << CSerialOptions::kLoadSkipChildren;
  if (data[0] & 2) {
    options.nBits |= 1u << CSerialOptions::kLoadPropertySets;
    saveOptions.nBits |= 1u << CSerialOptions::kSavePropertySets;
  }
  CByteBuffer input;
  input.Assign(data + 1, static_cast<int32_t>(size - 1));

  if (data[0] & 4) {
    const bool edit = (data[0] & 8) != 0;
    const auto make = [edit]() -> CControl* {
      if (!edit) return new CFuzzControl(nullptr, 4);
      CElement* made = nullptr;
      if (!CreateControl(kTypeEdit, nullptr, false, made) || !made || !made->AsControl()) std::abort();
      return made->AsControl();
    };
    CControl* control = make();
    if (edit && (data[0] & 16)) {
      // The handler answers 0 for data that does not read, never throws; what it takes
      // saves and reads back to the same bytes.
      auto* handler = control->GetPostedValueHandler();
      if (!handler) std::abort();
      if (handler->Load(input) == 1) {
        CByteBuffer first;
        if (handler->Save(first) != 1) std::abort();
        CControl* again = make();
        auto* other = again->GetPostedValueHandler();
        if (!other || other->Load(first) != 1) std::abort();
        CByteBuffer second;
        if (other->Save(second) != 1 || !SameBytes(first, second)) std::abort();
        other->Release();
        again->Release();
      }
      handler->Release();
      control->Release();
      return 0;
    }
    if (Loads([&] { control->LoadFromBuffer(input, nullptr); })) {
      CByteBuffer first;
      control->SaveToBuffer(first);
      CControl* again = make();
      if (!Loads([&] { again->LoadFromBuffer(first, nullptr); })) std::abort();
      CByteBuffer second;
      again->SaveToBuffer(second);
      if (!SameBytes(first, second)) std::abort();
      again->Release();
    }
    control->Release();
    return 0;
  }

  auto* root = new CFuzzRoot();
  if (Loads([&] { root->LoadFromBufferWithOptions(input, options); })) {
    CByteBuffer first;
    root->SaveToBufferWithOptions(first, saveOptions);
    auto* again = new CFuzzRoot();
    if (!Loads([&] { again->LoadFromBufferWithOptions(first, options); })) std::abort();
    CByteBuffer second;
    again->SaveToBufferWithOptions(second, saveOptions);
    if (!(data[0] & 1) && !SameBytes(first, second)) std::abort();
    again->Release();
  }
  root->Release();
  return 0;
}
