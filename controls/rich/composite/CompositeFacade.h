#pragma once
// The control template's facade: the control facade's operations, then the unnamed
// variant's flag and the composite level's state in byte buffers (positions in
// comments, going on from 117).
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CByteBuffer;
class CControlTemplate;

class CControlTemplateFacade : public CControlFacade {
 public:
  explicit CControlTemplateFacade(CControlTemplate& control);

  virtual void SetUnnamed(int32_t on) noexcept;  // 117
  virtual int32_t IsUnnamed() noexcept;          // 118
  // The composite level's state (children and common settings) read from the buffer;
  // 0 when it does not read as a composite's.
  virtual int32_t LoadFromBytes(const CByteBuffer* buffer) noexcept;  // 119
  // The composite level's state into the buffer.
  virtual void SaveToBytes(CByteBuffer* buffer) noexcept;  // 120

 private:
  CControlTemplate& m_template;
};

}  // namespace qz
