#pragma once
// The edit control as the engine meets it: CEditControl with the answers that change
// tracking and the AJAX answer writer ask of an edit (its option word, its calendar
// popup, its effective input kind and display mode). Elements of the registry's row 2
// are of this class (CreateEdit). Its client state is the common writer: what the
// browser's scripts ask of an edit (its displayed text, its state members) the base
// writer answers from the control's properties.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/browser/ClientState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

class CEditKind final : public CEditControl, public ITrackedKind, public IAjaxEditKind {
 public:
  explicit CEditKind(CElement* owner) : CEditControl(owner) {}

  uint32_t GetObjectSize() override { return sizeof(*this); }

  // ITrackedKind
  uint32_t GetTrackingOptions() override { return GetOptions(); }

  // IAjaxEditKind: the assisted-input words are those of a control created now
  // (filter message 31979, automatic opening, no minimum, no delay, case ignored).
  void GetAssistedInputWords(int32_t (&words)[5]) override;
  int32_t GetEffectiveInputKind() override { return CEditControl::GetEffectiveInputKind(); }
  int32_t GetDisplayModeWord() override { return GetModeWord(); }

  // The client-state writer of the field, made on first use.
  CClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CClientState>(this);
    return *m_pClientState;
  }

 private:
  std::unique_ptr<CClientState> m_pClientState;
};

}  // namespace qz
