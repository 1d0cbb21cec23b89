// The controls' services object.
#include "controls/ControlServices.h"

namespace qz::services_detail {

constinit CControlServices gControlServices;

}  // namespace qz::services_detail
