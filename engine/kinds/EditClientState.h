#pragma once
// CEditClientState: what the browser's scripts keep of an edit field. Besides the
// common answers it writes the field's token state (value kind 19: the separator, the
// two token options and the tokens with their captions, tooltip, colours and value),
// the rows of its assisted-input list (25) and the assisted-input settings as data
// calls (29).
#include <cstdint>

#include "engine/browser/ClientState.h"

namespace qz {

class CEditControl;

inline constexpr int32_t kQueryTokenState = 19;
inline constexpr int32_t kQueryAssistedRows = 25;
inline constexpr int32_t kQueryAssistedSettings = 29;

class CEditClientState final : public CClientState {
 public:
  explicit CEditClientState(CEditControl& edit);
  [[nodiscard]] int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) override;

 private:
  CEditControl& m_edit;
};

}  // namespace qz
