// A host module that exports no Execution: a module attached with it cannot bind the
// host's services.
#include "platform/Export.h"

QZ_EXPORT int HostBare_Marker() { return 1; }
