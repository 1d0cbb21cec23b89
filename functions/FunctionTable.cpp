#include "functions/FunctionTable.h"

namespace qz {

// Zero rows until the language functions are added.
const CFunctionDef gstFunctionTable[kFunctionCount] = {};

}  // namespace qz
