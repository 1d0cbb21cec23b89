#include "foundation/host/ModuleState.h"

namespace qz {
namespace {

ModuleState g_module;

}  // namespace

ModuleState& Module() { return g_module; }

}  // namespace qz
