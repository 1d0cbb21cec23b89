/*
 * Gives the thrown error type's virtual destructor its single out-of-line definition.
 */
#include "foundation/errors/XErrorModule31.h"

namespace qz {

_CXErrorModule31::~_CXErrorModule31() = default;

}  // namespace qz
