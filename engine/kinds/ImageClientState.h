#pragma once
// CImageClientState: what the browser keeps of an image of the family. Its state
// members carry the slideshow: "m_tabImages" (the list's entries), "m_bActif" (the
// show runs and the value is a list), "m_nImage" (the image shown) and
// "m_nTemporisation" (the period in milliseconds).
#include <cstdint>

#include "engine/browser/ClientState.h"

namespace qz {

class CImageControl;

class CImageClientState final : public CClientState {
 public:
  explicit CImageClientState(CImageControl* image);
  int32_t WriteStateMembers(bool last, CJsObjectWriter& writer) override;

 private:
  CImageControl* m_pImage;
};

}  // namespace qz
