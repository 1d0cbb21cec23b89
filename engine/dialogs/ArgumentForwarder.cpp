/*
 * Selects arguments of the current language call by index, counted from a first index, and leaves
 * converting and forwarding them to the call object.
 */
#include "engine/dialogs/ArgumentForwarder.h"

#include <algorithm>

#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

// The kinds whose value an argument bound to them carries to another page.
bool CArgumentForwarder::IsForwardedControlType(int32_t typeCode) { return HasKindFlag(typeCode, kKindForwarded); }

void CArgumentForwarder::Push(const CElement* pageLeft) {
  const int32_t last = m_call.LastArgument();
  const bool all = m_call.CallElementIsOnPage(pageLeft);
  // A call without arguments reports -1 as its last index, so nothing is forwarded.
  for (int32_t index = std::max(m_nFirstIndex, 0); index <= last; ++index) {
    if (all || IsForwardedControlType(m_call.ArgumentControlType(index, pageLeft))) m_call.ForwardByReference(index);
  }
}

int32_t CArgumentForwarder::Count() {
  int32_t count = 0;
  for (int32_t index = std::max(m_nFirstIndex, 0); index <= kLastForwardedArgument && m_call.HasArgument(index);
       ++index) {
    ++count;
  }
  return count;
}

bool CArgumentForwarder::Read(int32_t n, int32_t form, CValue& out) {
  // Refuses a negative first index, which Push and Count treat as 0. With first index 2, n = 3
  // reads argument 4.
  if (n < 1 || m_nFirstIndex < 0 || n > kLastForwardedArgument + 1) return false;
  return m_call.ReadArgument(m_nFirstIndex + n - 1, form, out);
}

}  // namespace qz
