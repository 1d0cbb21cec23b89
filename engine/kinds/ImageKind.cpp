#include "engine/kinds/ImageKind.h"

#include "engine/kinds/KindCreator.h"

namespace qz {

namespace {

constexpr int32_t kModeWithoutSource = 2;

}  // namespace

bool CImageKind::HasImageSource() {
  if (ImageStyle().GetMode() == kModeWithoutSource) return false;
  return !GetImagePath().empty() || !GetImageValue().IsEmpty();
}

// Row 8 of the kind catalogue.
int32_t CreateImage(CElement** out, CElement* parent) { return CreateKind<CImageKind>(out, parent); }

}  // namespace qz
