#include "engine/kinds/LooperKind.h"

#include "engine/kinds/KindCreator.h"

namespace qz {

int32_t CreateLooper(CElement** out, CElement* parent) { return CreateKind<CLooperKind>(out, parent); }
int32_t CreateLLooper(CElement** out, CElement* parent) { return CreateKind<CLLoopKind>(out, parent); }

}  // namespace qz
