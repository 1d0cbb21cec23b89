#pragma once
// The rating as the engine meets it: its client-state writer (the star counts, the
// granularity, the star picture's size and states, the two drawing options, the
// tooltips of the stars and the value) answers the AJAX answer's client parts.
// Elements of the registry's row 85 are of this class.
#include <cstdint>
#include <memory>

#include "controls/rich/rating/RatingControl.h"
#include "engine/browser/ClientState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

class CRatingClientState final : public CClientState {
 public:
  explicit CRatingClientState(CRatingControl& rating);
  int32_t WriteStaticMembers(bool last, CJsObjectWriter& writer) override;
  int32_t WriteStateMembers(bool last, CJsObjectWriter& writer) override;

 private:
  CRatingControl& m_rating;
};

class CRatingKind final : public CRatingControl, public ITrackedKind {
 public:
  explicit CRatingKind(CElement* owner) : CRatingControl(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

  CRatingClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CRatingClientState>(*this);
    return *m_pClientState;
  }
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;

 private:
  std::unique_ptr<CRatingClientState> m_pClientState;
};

}  // namespace qz
