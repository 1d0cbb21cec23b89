#pragma once
// The badge: a kind added the way controls/README.md says, in its own files only (this
// header and BadgeKind.cpp): its class, its table of properties with a property no
// built kind has (82), and its place in a family of kinds.
//
// The catalogue is a compile-time list, so a test cannot add a row of its own: the
// badge takes the code of the menu (not built, its row names no table), and
// KindPropertiesBadge() is what the row's properties column would name. Its family is
// asked of the element, not of a list of kinds: the awards it lists are a row list
// (CElement::AsRowList), so whatever takes a row list takes the badge.
#include <cstdint>

#include "controls/framework/control/Control.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "foundation/values/Value.h"

namespace qz {

class CListControl;

namespace test {

// The badge's properties: a value, and the number of star images (1 to 5).
#define QZ_BADGE_PROPERTIES(X)   \
  X(1, Value, GetSet, 15)        \
  X(82, StarImageStates, GetSet, 15)

class CBadge final : public CControl {
 public:
  explicit CBadge(CElement* owner);
  ~CBadge() override;
  CBadge(const CBadge&) = delete;
  CBadge& operator=(const CBadge&) = delete;

  int32_t GetTypeCode() const override { return kTypeMenu; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  // A member of the row-list family: its awards.
  CListControl* AsRowList() override { return m_pAwards; }
  QZ_KIND_ACCESSORS(QZ_BADGE_PROPERTIES)

  void Award(const char16_t* text);

 private:
  CValue m_oValue;
  int32_t m_nStars = 1;
  CListControl* m_pAwards = nullptr;  // one reference; its owner is the badge
};

KindPropertyTable KindPropertiesBadge();

}  // namespace test
}  // namespace qz
