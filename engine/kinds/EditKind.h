#pragma once
// The edit control as the engine meets it: CEditControl with the answers that change
// tracking and the AJAX answer writer ask of an edit (its option word, its calendar
// popup, its effective input kind and display mode). Elements of the registry's row 2
// are of this class (CreateEdit). Its client state (EditClientState.h) answers the
// token state, the assisted-input rows and settings, and through them the AJAX
// answer's client parts 19, 25 and 29 of the field.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/browser/ClientState.h"
#include "engine/kinds/EditClientState.h"
#include "engine/kinds/EditTokenState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

// The description format of the page an element is on (the newest without a page).
int32_t PageDescriptionFormatOf(CElement& element);

class CEditKind final : public CEditControl, public ITrackedKind, public IAjaxEditKind {
 public:
  explicit CEditKind(CElement* owner) : CEditControl(owner) {}

  uint32_t GetObjectSize() override { return sizeof(*this); }
  // The field's helper reads a posted token state too (EditTokenState.h).
  CControlEventHelperBase* CreateEventHelper(int32_t mode) override { return MakeEditEventHelper(*this, mode); }

  // ITrackedKind
  uint32_t GetTrackingOptions() override { return GetOptions(); }

  // IAjaxEditKind: the control's assisted-input words.
  void GetAssistedInputWords(int32_t (&words)[5]) override { GetAssistedInputWordsOf(words); }
  // The rows of the drop-down list that begin with the typed text.
  void GetAssistedInputRows(std::vector<std::u16string>& rows) override { GetAssistedRows(rows); }
  int32_t GetEffectiveInputKind() override { return CEditControl::GetEffectiveInputKind(); }
  int32_t GetDisplayModeWord() override { return GetModeWord(); }

  // The client-state writer of the field, made on first use.
  CClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CEditClientState>(*this);
    return *m_pClientState;
  }
  // The client parts of the field's own kinds (19, 25, 29) come from its client state.
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;

 protected:
  int32_t GetPageDescriptionFormat() override;

 private:
  std::unique_ptr<CClientState> m_pClientState;
};

}  // namespace qz
