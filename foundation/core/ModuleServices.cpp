// The module's services object.
#include "foundation/core/ModuleServices.h"

namespace qz::services_detail {

constinit CModuleServices gModuleServices;

}  // namespace qz::services_detail
