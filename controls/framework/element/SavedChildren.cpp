#include "controls/framework/element/SavedChildren.h"

#include "controls/framework/element/Element.h"
#include "foundation/errors/XErrorModule31.h"

namespace qz {
namespace {

SavedChildFactory& Factory() {
  static SavedChildFactory factory = nullptr;
  return factory;
}

}  // namespace

void SetSavedChildFactory(SavedChildFactory factory) { Factory() = factory; }

CElement* CreateSavedChild(int32_t typeCode, CContainerElement* owner) {
  CElement* child = Factory() ? Factory()(typeCode, owner) : nullptr;
  if (!child) ThrowModuleError(kErrUnknownSavedChild, int64_t(typeCode));
  return child;
}

}  // namespace qz
