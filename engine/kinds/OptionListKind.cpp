#include "engine/kinds/OptionListKind.h"

namespace qz {

namespace {

// A new control of the kind, then its creation step; a failed step (out of memory
// included) releases the new control.
template <typename Kind>
int32_t CreateOptionKind(CElement** out, CElement* parent) {
  *out = nullptr;
  auto* control = new Kind(parent);
  int32_t made = 0;
  try {
    made = control->AfterCreate();
  } catch (...) {
    control->Release();
    throw;
  }
  if (!made) {
    control->Release();
    return 0;
  }
  *out = control;
  return 1;
}

}  // namespace

// Rows 5, 6 and 132 of the kind catalogue.
int32_t CreateCheckBox(CElement** out, CElement* parent) { return CreateOptionKind<CCheckBoxKind>(out, parent); }
int32_t CreateRadio(CElement** out, CElement* parent) { return CreateOptionKind<CRadioKind>(out, parent); }
int32_t CreateSwitch(CElement** out, CElement* parent) { return CreateOptionKind<CSwitchKind>(out, parent); }

}  // namespace qz
