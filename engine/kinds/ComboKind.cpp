#include "engine/kinds/ComboKind.h"

#include "engine/kinds/KindCreator.h"

namespace qz {

// Row 14 of the kind catalogue.
int32_t CreateCombo(CElement** out, CElement* parent) { return CreateKind<CComboKind>(out, parent); }

}  // namespace qz
