#include "engine/kinds/ListKind.h"

#include "engine/kinds/KindCreator.h"

namespace qz {

// Row 7 of the kind catalogue.
int32_t CreateList(CElement** out, CElement* parent) { return CreateKind<CListKind>(out, parent); }

}  // namespace qz
