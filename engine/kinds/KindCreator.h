#pragma once
// The creator a catalogue row names: a new control of the kind's engine-side class,
// then its creation step, whose result it answers (a failed step, out of memory
// included, releases the new control).
#include <cstdint>

namespace qz {

class CElement;

template <class Kind>
int32_t CreateKind(CElement** out, CElement* parent) {
  *out = nullptr;
  auto* made = new Kind(parent);
  int32_t created = 0;
  try {
    created = made->AfterCreate();
  } catch (...) {
    made->Release();
    throw;
  }
  if (!created) {
    made->Release();
    return 0;
  }
  *out = made;
  return 1;
}

}  // namespace qz
