#include "engine/PageComponent.h"

#include <new>

namespace qz {

int32_t CComponentObject::Destroy() {
  delete this;
  return 0;
}

void* CreatePageComponent() noexcept {
  CComponentObject* component = new (std::nothrow) CPageComponent();
  return component;
}

}  // namespace qz
