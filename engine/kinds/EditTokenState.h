#pragma once
// The token state a field in token input posts: one JSON object read with the host's
// JSON service, whose "m_tabJetons" array rebuilds the field's token collection (value,
// captions, tooltip and colours of each token). Members the field does not know are
// passed over; a member whose value does not convert is skipped; a text that is not
// JSON leaves the tokens as they were.
#include <cstdint>

#include "controls/basic/edit/EditEventHelper.h"

namespace qz {

class CControlEventHelperBase;
class CEditControl;
class CXError;

class CEditTokenEventHelper final : public CEditEventHelper {
 public:
  using CEditEventHelper::CEditEventHelper;

 protected:
  void ReadTokenState(const char* text, CXError* error) override;
};

// The browser helper of the edit family (mode 2), null for other modes.
CControlEventHelperBase* MakeEditEventHelper(CEditControl& edit, int32_t mode);

// Reads a posted token state into the field's tokens; false when the text is not a
// JSON object (the tokens are then as the members read so far left them).
bool ReadPostedTokenState(CEditControl& edit, const char* text, CXError* error);

}  // namespace qz
