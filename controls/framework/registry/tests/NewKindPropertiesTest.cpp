// A kind with a property no built kind has, added the way controls/README.md says: the
// badge's class, its table of properties and its accessors are all in its own files
// (BadgeKind.{h,cpp}), and what the host learns of it (the capability matrix) comes from
// that table through the kind's catalogue row alone. Its place in the row-list family is
// shown where the functions take it (functions/tests/NewKindFamilyTest.cpp).
//
// The catalogue is a compile-time list, so a test cannot add a row of its own: the test
// writes the badge's table into a copy of the published matrix with the generator's own
// step, the one the row's properties column would make it take.
#include <gtest/gtest.h>

#include <cstring>

#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/tests/ElementTestSupport.h"
#include "controls/framework/registry/ControlTypeList.h"
#include "controls/framework/registry/KindProperties.h"
#include "controls/framework/registry/PropertyTable.h"
#include "controls/framework/registry/tests/BadgeKind.h"
#include "foundation/errors/PropNomImplemente.h"

namespace qz::test {
namespace {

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
  // The menu's row names no table: the published column has the catalogue's cells only.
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
