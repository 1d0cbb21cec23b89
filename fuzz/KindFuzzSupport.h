#pragma once
// What the fuzz targets of the control kinds share: an owner for the controls they
// make, a control made by its type code, and a control's saved bytes with its own
// block (the last in its bytes) replaced by the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/core/ByteBuffer.h"

namespace qz::fuzz {

// The container of the controls a target makes, of the type code given.
class CKindFuzzOwner final : public CContainerElement {
 public:
  explicit CKindFuzzOwner(int32_t type = 40) : CContainerElement(nullptr), m_nType(type) {
    CElement::SetName(u"OWNER");
  }
  int32_t GetTypeCode() const override { return m_nType; }
  uint32_t GetObjectSize() override { return sizeof(*this); }

 private:
  int32_t m_nType;
};

// A control of the type made by the registry and added to the owner (which keeps it).
inline CControl* MakeOwnedControl(int32_t type, CContainerElement& owner) {
  CElement* made = nullptr;
  if (!CreateControl(type, &owner, false, made) || !made || !made->AsControl()) std::abort();
  owner.AddChild(made, true);
  made->Release();
  return made->AsControl();
}

// A new control's saved bytes with its own block, of that version, replaced by the input.
inline CByteBuffer WithOwnBlock(CControl& control, int32_t version, const uint8_t* data, size_t size) {
  CByteBuffer saved;
  control.SaveToBuffer(saved);
  std::vector<uint8_t> bytes(saved.GetData(), saved.GetData() + saved.GetSize());
  size_t at = bytes.size() >= 8 ? bytes.size() - 8 : 0;
  for (; at > 0; --at) {
    int32_t v = 0, length = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    std::memcpy(&length, bytes.data() + at + 4, 4);
    if (v == version && size_t(length) == bytes.size() - at - 4) break;
  }
  if (at == 0) std::abort();
  bytes.resize(at);
  bytes.insert(bytes.end(), data, data + size);
  CByteBuffer framed;
  framed.Assign(bytes.data(), int32_t(bytes.size()));
  return framed;
}

}  // namespace qz::fuzz
