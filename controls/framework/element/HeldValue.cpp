#include "controls/framework/element/HeldValue.h"

#include "controls/framework/element/SavedFields.h"

namespace qz {
namespace {

// The saved form of the empty value, which most held values are never made to leave.
const savedfield::CFieldForm& EmptyValueField() {
  static const savedfield::CFieldForm form =
      savedfield::CFieldForm::Of([](CSerialStream& stream) { CValue().Save(stream); });
  return form;
}

}  // namespace

const CValue& CHeldValue::View() const {
  static const CValue kEmpty;
  return m_pValue ? *m_pValue : kEmpty;
}

void CHeldValue::Save(CSerialStream& stream) {
  if (m_pValue) {
    m_pValue->Save(stream);
  } else if (!EmptyValueField().Write(stream)) {
    CValue().Save(stream);
  }
}

void CHeldValue::Load(CSerialStream& stream) {
  if (m_pValue) {
    m_pValue->Load(stream);
    return;
  }
  // The empty value's bytes load as the empty value: nothing to make.
  if (EmptyValueField().Pass(stream)) return;
  CValue loaded;
  loaded.Load(stream);
  if (!loaded.IsEmpty()) Get().Assign(loaded);
}

}  // namespace qz
