/*
 * Fills a string with the host's name for a function row, or leaves it empty when there is no such
 * row or name.
 */
#include "engine/host/FunctionComponent.h"

#include "engine/host/HostInterfaces.h"
#include "foundation/host/ModuleState.h"

namespace qz {

void LoadFunctionName(CRefString& out, uint32_t row) {
  out.Empty();
  if (row >= kFunctionCount) return;
  IHostDescriptorNames* names = Module().pHostDescriptorNames;
  const char16_t* name = names ? names->GetFunctionName(row, kFunctionNameAnyForm) : nullptr;
  if (name) out.AssignText(name);
}

}  // namespace qz
