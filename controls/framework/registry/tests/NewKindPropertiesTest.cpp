// A kind with a property no built kind has, added the way controls/README.md says: its
// class, its table of properties and its accessors are all in its own file (this one),
// and what the host learns of it (the capability matrix) comes from that table through
// the kind's catalogue row alone.
//
// The catalogue is a compile-time list, so a test cannot add a row of its own: the
// badge takes the code of the rating (not built, its row names no table) and the test
// writes its table into a copy of the published matrix with the generator's own step,
// the one the row's properties column would make it take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/registry/PropertyTable.h"
#include "foundation/errors/PropNomImplemente.h"

namespace qz::test {
namespace {

// The badge's properties: a value, and the number of star images (1 to 5).
#define QZ_BADGE_PROPERTIES(X)   \
  X(1, Value, GetSet, 15)        \
  X(82, StarImageStates, GetSet, 15)

class CBadge final : public CControl {
 public:
  explicit CBadge(CElement* owner) : CControl(owner, 0) {}
  int32_t GetTypeCode() const override { return kTypeMenu; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  QZ_KIND_ACCESSORS(QZ_BADGE_PROPERTIES)

 private:
  CValue m_oValue;
  int32_t m_nStars = 1;
};

void CBadge::SetProperty1(const CValue& value) { m_oValue.Assign(value); }
void CBadge::GetProperty1(CValue& result) { result.Assign(m_oValue); }
void CBadge::SetProperty82(const CValue& value) { m_nStars = std::clamp(ValueToInteger(this, false, value), 1, 5); }
void CBadge::GetProperty82(CValue& result) { result.SetInt(m_nStars); }

QZ_KIND_PROPERTY_TABLE(Badge, QZ_BADGE_PROPERTIES)

// A table that names a property twice, or one without accessors, is refused when it
// compiles.
constexpr CKindProperty kTwice[] = {{kPropValue, 15}, {kPropValue, 5}};
constexpr CKindProperty kWithoutAccessors[] = {{kPropertyWithoutAccessors, 15}};
static_assert(!KindPropertyRowsAreSound(kTwice));
static_assert(!KindPropertyRowsAreSound(kWithoutAccessors));

using NewKindPropertiesTest = ElementFixture;

TEST_F(NewKindPropertiesTest, TheDispatchByNumberReachesTheTablesAccessors) {
  auto* badge = new CBadge(nullptr);
  CValue value;
  value.SetInt(9);
  badge->SetPropertyByNumber(kPropStarImageStates, value, 0);
  CValue read;
  badge->GetPropertyByNumber(kPropStarImageStates, read);
  int32_t stars = 0;
  ASSERT_EQ(read.GetInt(stars), kValueDone);
  EXPECT_EQ(stars, 5);
  // A property outside its table keeps the default accessor.
  EXPECT_THROW(badge->GetPropertyByNumber(kPropThumbnail, read), CXPropNomImplemente);
  badge->Release();
}

TEST_F(NewKindPropertiesTest, ItsTableGivesItsColumnAndNothingElse) {
  constexpr uint32_t kTypes = kCapabilityTypeCount;
  auto cell = [](const CCapabilityMatrix& m, int32_t property, int32_t type) {
    return m.aby[static_cast<size_t>(property) * kTypes + static_cast<size_t>(type)];
  };
  // The rating's row names no table: the published column has the catalogue's cells only.
  EXPECT_EQ(cell(gstCapabilityMatrix, kPropStarImageStates, kTypeMenu), 0);
  EXPECT_EQ(cell(gstCapabilityMatrix, kPropertyWithoutAccessors, kTypeMenu), 12);

  CCapabilityMatrix matrix = gstCapabilityMatrix;
  AddKindCells(matrix, kTypeMenu, KindPropertiesBadge());
  EXPECT_EQ(cell(matrix, kPropValue, kTypeMenu), 15);
  EXPECT_EQ(cell(matrix, kPropStarImageStates, kTypeMenu), 15);
  EXPECT_EQ(cell(matrix, kPropertyWithoutAccessors, kTypeMenu), 12);  // the catalogue's stays
  size_t changed = 0;
  for (size_t i = 0; i < sizeof(matrix.aby); ++i) changed += matrix.aby[i] != gstCapabilityMatrix.aby[i];
  EXPECT_EQ(changed, 2u);
}

}  // namespace
}  // namespace qz::test
