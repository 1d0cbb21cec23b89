#include "controls/framework/element/SavedChildren.h"

#include "controls/ControlServices.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"

namespace qz {
namespace {

}  // namespace

CElement* CreateSavedChild(int32_t typeCode, CContainerElement* owner) {
  if (const SavedChildFactory factory = ControlServices().framework.savedChildFactory.load()) {
    CElement* child = factory(typeCode, owner);
    if (!child) ThrowModuleError(errors::kErrUnknownControlType, int64_t(typeCode));
    return child;
  }
  // The registry's row must allow the kind in saved child lists (codes above 133
  // answer the default row, which does not).
  if (!(GetControlTypeDef(typeCode).m_nFlags & kTypeFlagSavedChild)) {
    ThrowModuleError(errors::kErrUnknownControlType, int64_t(typeCode));
  }
  CElement* child = nullptr;
  if (!CreateControl(typeCode, owner, false, child)) child = nullptr;
  if (!child) ThrowModuleError(errors::kErrUnknownControlType, int64_t(typeCode));
  return child;
}

}  // namespace qz
