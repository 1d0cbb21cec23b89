#pragma once
// CImageClientState: what the browser keeps of an image of the family: the slideshow's
// period (its set-up), then its images, whether it runs and the image shown (its state).
#include <cstdint>
#include <string>

#include "engine/browser/ClientState.h"

namespace qz {

class CImageControl;

class CImageClientState : public CClientState {
 public:
  explicit CImageClientState(CImageControl* image);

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

}  // namespace qz
