#include "controls/framework/facades/ElementFacade.h"

#include <new>

#include "controls/framework/element/Element.h"
#include "controls/framework/element/ElementErrors.h"
#include "foundation/errors/XError.h"

namespace qz {
namespace {

constexpr int32_t kErrOutOfMemory = 310027;  // "Mémoire insuffisante (%1)."

// Anything TrySetProperty/TryGetProperty let through (allocation failures and the
// like) becomes an error in the caller's object.
template <typename Fn>
int32_t Guarded(CXError* error, Fn&& fn) {
  try {
    return fn();
  } catch (const std::bad_alloc&) {
    if (error) error->SetError(kErrOutOfMemory, u"");
  } catch (...) {
    if (error) error->SetError(kErrOutOfMemory, u"");
  }
  return 0;
}

}  // namespace

void CElementFacade::AddRef() { m_element.AddRef(); }
int32_t CElementFacade::Release() { return m_element.Release(); }

int32_t CElementFacade::SetProperty(int32_t property, const CValue& value, CXError* error) {
  return Guarded(error, [&] { return TrySetProperty(&m_element, property, value, 1, error); });
}

int32_t CElementFacade::GetProperty(int32_t property, CValue& result, CXError* error) {
  return Guarded(error, [&] { return TryGetProperty(&m_element, property, result, error); });
}

}  // namespace qz
