#pragma once
// The image control as the engine meets it: CImageControl with its answers to change
// tracking (a running slideshow refreshes the whole image) and to the AJAX answer
// writer. Elements of the registry's row 8 are of this class (CreateImage).
#include <cstdint>
#include <memory>
#include <string>

#include "controls/basic/image/ImageControl.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/browser/ClientState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

// What the browser keeps of an image family control: the slideshow's period (its
// set-up), then its images, whether it runs and the image shown (its state).
class CImageClientState : public CClientState {
 public:
  explicit CImageClientState(CImageControl* image) : CClientState(image), m_pImage(image) {}

  // "m_nTemporisation".
  int32_t WriteStaticMembers(bool last, CJsObjectWriter& writer) override;
  // "m_tabImages" (one {"m_sSrc"} per image), "m_bActif", "m_nImage".
  int32_t WriteStateMembers(bool last, CJsObjectWriter& writer) override;

  // An image's address for the browser: with a folder (ending with '/'), a path that
  // starts with "../" loses those three characters, and one that does not start with
  // the folder gets it in front; without a folder the path as it is.
  static std::u16string SourceOf(const std::u16string& path, const std::u16string& folder);

 private:
  // The folder the browser finds the control's images in (the page's web folder,
  // with '/' at its end), empty when the page has none.
  std::u16string ImageFolder() const;

  CImageControl* m_pImage;
};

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
