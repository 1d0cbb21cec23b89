#include "controls/framework/registry/PropertyTable.h"

#include <array>

namespace qz {
namespace {

constexpr CPropertyRow MakeRow(int32_t p, uint32_t declaredType, uint32_t flags) {
  const auto number = static_cast<uint32_t>(p);
  return CPropertyRow{kFirstPropertyNameIdentifier + number, 0, 0, flags, 0x80, declaredType,
                      number | kPropertyPackedTag};
}

constexpr std::array<CPropertyRow, kPropertyCount> MakePropertyTable() {
  std::array<CPropertyRow, kPropertyCount> rows{};
#define QZ_ROW(P, TYPE, FLAGS, NAME) rows[P] = MakeRow(P, TYPE, FLAGS);
  QZ_PROPERTY_LIST(QZ_ROW, QZ_ROW)
#undef QZ_ROW
  return rows;
}
constexpr std::array<CPropertyRow, kPropertyCount> kRows = MakePropertyTable();

// Every row is filled, in order.
constexpr bool RowsAreComplete() {
  for (uint32_t p = 0; p < kPropertyCount; ++p) {
    if (kRows[p].nPacked != (p | kPropertyPackedTag)) return false;
  }
  return true;
}
static_assert(RowsAreComplete(), "the property list must name every number from 0 to 136 once");

constexpr size_t Cell(uint32_t property, uint32_t type) { return size_t{property} * kCapabilityTypeCount + type; }

constexpr CCapabilityMatrix MakeMatrix() {
  CCapabilityMatrix matrix{};
  uint8_t* m = matrix.aby;
  constexpr uint32_t kPageType = 1;
  m[Cell(kPropName, kPageType)] = 7;
  m[Cell(kPropValue, kPageType)] = 15;
  m[Cell(kPropTypeNumber, kPageType)] = 5;
  m[Cell(kPropCaption, kPageType)] = 15;
  return matrix;
}

constexpr std::array<const char16_t*, kPropertyCount> MakeNames() {
  std::array<const char16_t*, kPropertyCount> names{};
#define QZ_NAME(P, TYPE, FLAGS, NAME) names[P] = NAME;
  QZ_PROPERTY_LIST(QZ_NAME, QZ_NAME)
#undef QZ_NAME
  return names;
}
constexpr auto kNames = MakeNames();

}  // namespace

// Plain arrays for the C record; the same values as the compile-time tables.
const CPropertyRow gstPropertyTable[kPropertyCount] = {
#define QZ_ROW(P, TYPE, FLAGS, NAME) kRows[P],
    QZ_PROPERTY_LIST(QZ_ROW, QZ_ROW)
#undef QZ_ROW
};

const CCapabilityMatrix gstCapabilityMatrix = MakeMatrix();

const char16_t* GetPropertyListName(int32_t property) {
  if (property < 0 || property >= kPropertyNumberCount) return nullptr;
  return kNames[static_cast<size_t>(property)];
}

}  // namespace qz
