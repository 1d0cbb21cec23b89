#pragma once
// The image map, the thumbnail and the webcam as the engine meets them: their control
// classes with the image's answers to change tracking (a running slideshow refreshes
// the whole image) and to the AJAX answer writer, and the image's client state.
// Elements of the registry's rows 20, 22 and 26 are of these classes (CreateWebcam,
// CreateImageMap, CreateThumbnail).
#include <cstdint>
#include <memory>

#include "controls/basic/imagemap/ImageMapControl.h"
#include "controls/basic/thumbnail/ThumbnailControl.h"
#include "controls/basic/webcam/WebcamControl.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/kinds/ImageClientState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

template <class Control>
class CImageFamilyKind : public Control, public ITrackedKind, public IAjaxImageKind {
 public:
  explicit CImageFamilyKind(CElement* owner) : Control(owner) {}

  // The slideshow runs.
  bool IsAnimationOn() override { return this->IsActive() && this->IsAnimationEnabled(this->GetImageValue()); }
  // A path or value is set and the style's mode is not 2.
  bool HasImageSource() override {
    constexpr int32_t kModeWithoutSource = 2;
    if (this->ImageStyle().GetMode() == kModeWithoutSource) return false;
    return !this->GetImagePath().empty() || !this->GetImageValue().IsEmpty();
  }

  // The client-state writer (the slideshow), made on first use.
  CClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CImageClientState>(this);
    return *m_pClientState;
  }

 private:
  std::unique_ptr<CImageClientState> m_pClientState;
};

class CImageMapKind final : public CImageFamilyKind<CImageMapControl> {
 public:
  explicit CImageMapKind(CElement* owner) : CImageFamilyKind(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

class CThumbnailKind final : public CImageFamilyKind<CThumbnailControl> {
 public:
  explicit CThumbnailKind(CElement* owner) : CImageFamilyKind(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

class CWebcamKind final : public CImageFamilyKind<CWebcamControl> {
 public:
  explicit CWebcamKind(CElement* owner) : CImageFamilyKind(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }
};

}  // namespace qz
