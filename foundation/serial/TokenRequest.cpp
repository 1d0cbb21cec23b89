/*
 * Loads the request holder pointer kept in the module's foundation services.
 */
#include "foundation/serial/TokenRequest.h"

#include "foundation/core/ModuleServices.h"

namespace qz {

IRequestHolder* GetRequestHolder() { return ModuleServices().foundation.requestHolder.load(); }

}  // namespace qz
