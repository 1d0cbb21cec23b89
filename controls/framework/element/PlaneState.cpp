/*
 * Stores the current plane number and, separately, the sorted list that answers whether a plane is
 * shown. Setting the number checks the kind first and leaves the list alone. The list changes only
 * in OnPlaneChanged and AddCurrentPlane, so a new number is not listed until one of them runs.
 */
#include "controls/framework/element/PlaneState.h"

#include <algorithm>

#include "controls/framework/element/ElementErrors.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/values/Value.h"

namespace qz {

void CPlaneState::CheckUsable(CElement* element) const {
  const int32_t kind = GetKind();
  if (kind == 1 && !HasOption(0)) {
    COwnedString name;
    LoadPropertyName(name, kPropPlane);
    ThrowModuleError(errors::kErrPropertyNotImplemented, name.GetText(), NameOf(element));
  }
  if (kind != 1 && kind != 2) CPropertyAccessors::PropertyNotImplemented();
}

void CPlaneState::SetPlaneProperty(const CValue& value, CElement* element) {
  CheckUsable(element);
  m_nPlane = ValueToInteger(element, true, value);
  ForgetDescendantAnswers(element);
}

void CPlaneState::GetPlaneProperty(CValue& result, CElement* element) {
  CheckUsable(element);
  result.SetInt(m_nPlane);
}

void CPlaneState::OnPlaneChanged(bool flag, CElement* element) {
  if (!flag) return;
  ForgetDescendantAnswers(element);
  if (HasOption(1)) {
    // With option bit 1 the list restarts, ending up empty or holding just the current plane.
    m_tabPlanes.clear();
    if (element && element->IsInCurrentPlane()) AddCurrentPlane();
  }
}

bool CPlaneState::IsPlaneShown(int32_t plane) const {
  return std::binary_search(m_tabPlanes.begin(), m_tabPlanes.end(), plane);
}

void CPlaneState::AddCurrentPlane() {
  // Inserting at the lower bound keeps the order IsPlaneShown's binary search needs, without
  // duplicates: plane 4 turns {1, 3, 5} into {1, 3, 4, 5}, while plane 3 changes nothing.
  auto at = std::lower_bound(m_tabPlanes.begin(), m_tabPlanes.end(), m_nPlane);
  if (at == m_tabPlanes.end() || *at != m_nPlane) m_tabPlanes.insert(at, m_nPlane);
}

}  // namespace qz
