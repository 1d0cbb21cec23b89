#include "engine/kinds/EditKind.h"

namespace qz {

void CEditKind::GetAssistedInputWords(int32_t (&words)[5]) {
  static constexpr int32_t kInitialWords[5] = {31979, 1, 0, 0, 1};
  for (int i = 0; i < 5; ++i) words[i] = kInitialWords[i];
}

// Row 2 of the kind catalogue: a new edit control, then its creation step.
int32_t CreateEdit(CElement** out, CElement* parent) {
  auto* edit = new CEditKind(parent);
  if (!edit->AfterCreate()) {
    edit->Release();
    *out = nullptr;
    return 0;
  }
  *out = edit;
  return 1;
}

}  // namespace qz
