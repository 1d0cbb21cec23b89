/*
 * Turns the property list and the kind catalogue into the tables that the host and the page read.
 * The rows, the names and the catalogue's share of the matrix are constant expressions, so the
 * static_asserts check them while compiling, and gstPropertyTable repeats the rows as a plain
 * array. The matrix is finished at load time: MakeCapabilityMatrix copies kMatrix, then
 * AddKindCells lays each kind's own cells over it, so a kind's nonzero cell wins over the
 * catalogue's.
 */
#include "controls/framework/registry/PropertyTable.h"

#include <array>

#include "controls/framework/registry/ControlTypeList.h"

namespace qz {
namespace {

// For property 97 this gives the name identifier 851 + 97 = 948 and the packed word 0x1F0061.
constexpr CPropertyRow MakeRow(int32_t p, uint32_t declaredType, uint32_t flags) {
  const auto number = static_cast<uint32_t>(p);
  return CPropertyRow{kFirstPropertyNameIdentifier + number, 0, 0, flags, 0x80, declaredType,
                      number | kPropertyPackedTag};
}

constexpr std::array<CPropertyRow, kPropertyCount> MakePropertyTable() {
  std::array<CPropertyRow, kPropertyCount> rows{};
#define QZ_ROW(P, NAME, TYPE, FLAGS, LIST_NAME) rows[P] = MakeRow(P, TYPE, FLAGS);
  QZ_PROPERTY_LIST(QZ_ROW, QZ_ROW)
#undef QZ_ROW
  return rows;
}
constexpr std::array<CPropertyRow, kPropertyCount> kRows = MakePropertyTable();

// Every row is filled, in order.
constexpr bool RowsAreComplete() {
  for (uint32_t p = 0; p < kPropertyCount; ++p) {
    // A number the list leaves out keeps its zeroed row, whose packed word lacks the tag. For
    // number 0 the tag is all that tells a filled row from an empty one.
    if (kRows[p].nPacked != (p | kPropertyPackedTag)) return false;
  }
  return true;
}
static_assert(RowsAreComplete(), "the property list must name every number from 0 to 136 once");

// Checks no bounds. Property 2 of type 9 is byte 2 * 134 + 9 = 277, but type 134 would give 402,
// which is property 3 of type 0.
constexpr size_t Cell(uint32_t property, uint32_t type) { return size_t{property} * kCapabilityTypeCount + type; }
constexpr size_t Cell(int32_t property, int32_t type) { return Cell(uint32_t(property), uint32_t(type)); }

constexpr uint8_t kCellTypeNumber = 5;
constexpr uint8_t kCellProperty97 = 12;

// The cells the catalogue gives: the type number (property 2) of the kinds the
// language names and property 97 of the kinds that stand alone (no owner kind). Row 0
// (a group) stays 0.
constexpr CCapabilityMatrix MakeCatalogueMatrix() {
  CCapabilityMatrix matrix{};
  uint8_t* m = matrix.aby;
#define QZ_KIND_COLUMN(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, NUMBER, NUMBER18, FLAGS, ...) \
  if ((CODE) != 0) {                                                                              \
    if (((FLAGS)&kKindHostType) != 0) m[Cell(kPropTypeNumber, CODE)] = kCellTypeNumber;           \
    if ((PARENT) == -1) m[Cell(kPropertyWithoutAccessors, CODE)] = kCellProperty97;               \
  }
  QZ_CONTROL_TYPE_LIST(QZ_KIND_COLUMN)
#undef QZ_KIND_COLUMN
  return matrix;
}

constexpr CCapabilityMatrix kMatrix = MakeCatalogueMatrix();

constexpr int32_t CountCells(uint32_t property, uint8_t value) {
  int32_t count = 0;
  for (uint32_t type = 0; type < kCapabilityTypeCount; ++type) count += kMatrix.aby[Cell(property, type)] == value;
  return count;
}
static_assert(CountCells(kPropTypeNumber, kCellTypeNumber) == 73, "property 2 is readable for 73 kinds");
// Matches the registry test's rows: 89 in use, less 17 with an owner kind, less the group.
static_assert(CountCells(kPropertyWithoutAccessors, kCellProperty97) == 71, "property 97 is marked for 71 kinds");
static_assert(kKindCodeEnd == int32_t(kCapabilityTypeCount), "a matrix column per catalogue code");

constexpr std::array<const char16_t*, kPropertyCount> MakeNames() {
  std::array<const char16_t*, kPropertyCount> names{};
#define QZ_NAME(P, NAME, TYPE, FLAGS, LIST_NAME) names[P] = LIST_NAME;
  QZ_PROPERTY_LIST(QZ_NAME, QZ_NAME)
#undef QZ_NAME
  return names;
}
constexpr auto kNames = MakeNames();

}  // namespace

// Plain arrays for the C record; the same values as the compile-time tables.
const CPropertyRow gstPropertyTable[kPropertyCount] = {
#define QZ_ROW(P, NAME, TYPE, FLAGS, LIST_NAME) kRows[P],
    QZ_PROPERTY_LIST(QZ_ROW, QZ_ROW)
#undef QZ_ROW
};

// Then a column per kind: the cells of the table its catalogue row names.
CCapabilityMatrix MakeCapabilityMatrix() {
  CCapabilityMatrix matrix = kMatrix;
#define QZ_KIND_TABLE_CELLS(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, NUMBER, NUMBER18, FLAGS, STYLE, VALUE, IMAGE, \
                            CLICK, ATTACHED, ORDER, REFRESH, PART, PROPERTIES, ...)                                    \
  AddKindCells(matrix, CODE, KindProperties##PROPERTIES());
  QZ_CONTROL_TYPE_LIST(QZ_KIND_TABLE_CELLS)
#undef QZ_KIND_TABLE_CELLS
  return matrix;
}

void AddKindCells(CCapabilityMatrix& matrix, int32_t type, KindPropertyTable table) {
  // Refusing type 0 keeps the group's column at 0.
  if (type <= 0 || type >= int32_t(kCapabilityTypeCount)) return;
  for (const CKindProperty& row : table) {
    if (row.byCell != 0) matrix.aby[Cell(row.nProperty, type)] = row.byCell;
  }
}

KindPropertyTable KindPropertiesNone() { return {}; }

// Filled by a call at load time, so initialisers in other source files must not read it: their
// order relative to this one is not fixed.
const CCapabilityMatrix gstCapabilityMatrix = MakeCapabilityMatrix();

const char16_t* GetPropertyListName(int32_t property) {
  if (property < 0 || property >= kPropertyNumberCount) return nullptr;
  return kNames[static_cast<size_t>(property)];
}

}  // namespace qz
