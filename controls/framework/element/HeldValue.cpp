#include "controls/framework/element/HeldValue.h"

namespace qz {

const CValue& CHeldValue::View() const {
  static const CValue kEmpty;
  return m_pValue ? *m_pValue : kEmpty;
}

void CHeldValue::Save(CSerialStream& stream) {
  if (m_pValue) {
    m_pValue->Save(stream);
  } else {
    CValue().Save(stream);
  }
}

void CHeldValue::Load(CSerialStream& stream) {
  if (m_pValue) {
    m_pValue->Load(stream);
    return;
  }
  CValue loaded;
  loaded.Load(stream);
  if (!loaded.IsEmpty()) Get().Assign(loaded);
}

}  // namespace qz
