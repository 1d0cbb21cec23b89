#pragma once
// _CXErrorModule31: the form in which this module throws its errors. It adds nothing
// to CXError; a thrown error is caught as _CXErrorModule31, CXError or CQZUnknown.
#include <cstdint>

#include "foundation/errors/XError.h"

namespace qz {

class _CXErrorModule31 : public CXError {
 public:
  _CXErrorModule31() = default;
  _CXErrorModule31(const _CXErrorModule31& other) : CXError(other) {}
  // Throws a copy of an error collected elsewhere.
  explicit _CXErrorModule31(const CXError& other) : CXError(other) {}
  _CXErrorModule31& operator=(const _CXErrorModule31& other) {
    Assign(other);
    return *this;
  }
  ~_CXErrorModule31() override;

  // A fresh error set from this module's table with the id and the inserts; the
  // caller throws it.
  template <typename... Inserts>
  static _CXErrorModule31 ConstructFromId(int32_t id, const Inserts&... inserts) {
    _CXErrorModule31 error;
    error.SetError(gModuleErrorSource, id, inserts...);
    return error;
  }
};

// Throws the module error `id` with its inserts.
template <typename... Inserts>
[[noreturn]] void ThrowModuleError(int32_t id, const Inserts&... inserts) {
  throw _CXErrorModule31::ConstructFromId(id, inserts...);
}

}  // namespace qz
