#pragma once
// The image control as the engine meets it: CImageControl with its answers to change
// tracking (a running slideshow refreshes the whole image) and to the AJAX answer
// writer. Elements of the registry's row 8 are of this class (CreateImage).
#include <cstdint>
#include <memory>
#include <string>

#include "controls/basic/image/ImageControl.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/kinds/ImageClientState.h"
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

  // The browser-state writer, made on first use.
  CClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CImageClientState>(this);
    return *m_pClientState;
  }

 protected:
  // The current request's changed element becomes this control's facade.
  void NoteImageToRequest() override;

 private:
  std::unique_ptr<CImageClientState> m_pClientState;
};

}  // namespace qz
