// The badge (BadgeKind.h).
#include "controls/framework/registry/tests/BadgeKind.h"

#include <algorithm>

#include "controls/lists/list/ListControl.h"

namespace qz::test {

// The awards are an internal part: the page does not list them among its controls.
CBadge::CBadge(CElement* owner) : CControl(owner, 0) {
  const bool previous = SetCreatingPart(true);
  m_pAwards = new CListControl(this);
  SetCreatingPart(previous);
}

CBadge::~CBadge() {
  m_pAwards->SetOwner(nullptr);
  m_pAwards->Release();
}

void CBadge::Award(const char16_t* text) { static_cast<void>(m_pAwards->AppendItem(text, 0)); }

void CBadge::SetProperty1(const CValue& value) { m_oValue.Assign(value); }
void CBadge::GetProperty1(CValue& result) { result.Assign(m_oValue); }
void CBadge::SetProperty82(const CValue& value) { m_nStars = std::clamp(ValueToInteger(this, false, value), 1, 5); }
void CBadge::GetProperty82(CValue& result) { result.SetInt(m_nStars); }

QZ_KIND_PROPERTY_TABLE(Badge, QZ_BADGE_PROPERTIES)

}  // namespace qz::test
