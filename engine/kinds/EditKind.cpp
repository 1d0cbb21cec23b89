#include "engine/kinds/EditKind.h"

namespace qz {

void CEditKind::GetAssistedInputWords(int32_t (&words)[5]) {
  static constexpr int32_t kInitialWords[5] = {31979, 1, 0, 0, 1};
  for (int i = 0; i < 5; ++i) words[i] = kInitialWords[i];
}

// Row 2 of the kind catalogue: a new edit control, then its creation step.
int32_t CreateEdit(CElement** out, CElement* parent) {
  *out = nullptr;
  auto* edit = new CEditKind(parent);
  // A failed creation step (out of memory included) releases the new control.
  int32_t made = 0;
  try {
    made = edit->AfterCreate();
  } catch (...) {
    edit->Release();
    throw;
  }
  if (!made) {
    edit->Release();
    return 0;
  }
  *out = edit;
  return 1;
}

}  // namespace qz
