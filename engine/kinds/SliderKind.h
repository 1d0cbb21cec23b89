#pragma once
// The slider and the range slider as the engine meets them: their client-state
// writer (what the browser's scripts keep of them) answers the AJAX answer's client
// parts and the value kinds 19 (the value), 20 (the cursor's offset) and 21 (the
// band's length); old blocks take the manager's default option word. Elements of the
// registry's rows 100 and 72 are of these classes.
#include <cstdint>
#include <memory>

#include "controls/rich/slider/SliderControl.h"
#include "engine/browser/ClientState.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

inline constexpr int32_t kQuerySliderValue = 19;
inline constexpr int32_t kQuerySliderOffset = 20;
inline constexpr int32_t kQuerySliderBand = 21;

class CSliderClientState final : public CClientState {
 public:
  explicit CSliderClientState(CSliderControl& slider);
  int32_t WriteStaticMembers(bool last, CJsObjectWriter& writer) override;
  int32_t WriteStateMembers(bool last, CJsObjectWriter& writer) override;
  [[nodiscard]] int32_t WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) override;

  // The cursor's offset and the band's length as fractions of the slider (kinds 20
  // and 21).
  double CursorOffset() const;
  double BandLength() const;

 private:
  double F(int32_t x) const;
  bool IsRange() const;

  CSliderControl& m_slider;
};

template <class Base>
class CSliderKindOf final : public Base, public ITrackedKind {
 public:
  explicit CSliderKindOf(CElement* owner) : Base(owner) {}
  uint32_t GetObjectSize() override { return sizeof(*this); }

  CSliderClientState& GetClientState() {
    if (!m_pClientState) m_pClientState = std::make_unique<CSliderClientState>(*this);
    return *m_pClientState;
  }
  int32_t QueryInfo(IHostQuery& query, CQueryAnswer& answer) override;

 protected:
  int32_t GetDefaultOptionWord() override;

 private:
  std::unique_ptr<CSliderClientState> m_pClientState;
};

using CSliderKind = CSliderKindOf<CSliderControl>;
using CRangeSliderKind = CSliderKindOf<CRangeSliderControl>;

}  // namespace qz
