#include "platform/Export.h"

// Module protocol entry point; the commands are served as the module grows.
QZ_EXPORT int Execution(unsigned int /*command*/, void* /*block*/) { return 0; }
