#pragma once
// The image control as the engine meets it: CImageControl with its answers to change
// tracking (a running slideshow refreshes the whole image) and to the AJAX answer
// writer. Elements of the registry's row 8 are of this class (CreateImage).
#include <cstdint>

#include "controls/basic/image/ImageControl.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

class CImageKind final : public CImageControl, public ITrackedKind, public IAjaxImageKind {
 public:
  explicit CImageKind(CElement* owner) : CImageControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

  // The slideshow runs.
  bool IsAnimationOn() override { return IsActive() && IsAnimationEnabled(GetImageValue()); }
  // A path or value is set and the style's mode is not 2.
  bool HasImageSource() override;
};

}  // namespace qz
