#pragma once
// CInlineFrameFacade: the facade of the inline frame (made by
// CInlineFrameControl::CreateFacade). It starts with the control facade's operations
// and appends the frame's (positions in comments, going on from 117).
#include <cstdint>
#include <string>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CInlineFrameControl;

class CInlineFrameFacade : public CControlFacade {
 public:
  explicit CInlineFrameFacade(CInlineFrameControl& frame);

  // The text becomes the pending value (property 16); the frame has a source when it
  // is not empty. Null counts as empty.
  virtual void SetSource(const char16_t* text) noexcept;  // 117
  // The source when it names a page of the site, else empty; the text stays valid
  // until the next call.
  virtual const char16_t* GetLocalPageName() noexcept;  // 118

 private:
  CInlineFrameControl& m_frame;
  std::u16string m_localName;
};

}  // namespace qz
