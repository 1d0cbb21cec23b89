#include "controls/framework/registry/PropertyTable.h"

#include <array>

#include "controls/framework/registry/ControlTypeList.h"

namespace qz {
namespace {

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
    if (kRows[p].nPacked != (p | kPropertyPackedTag)) return false;
  }
  return true;
}
static_assert(RowsAreComplete(), "the property list must name every number from 0 to 136 once");

constexpr size_t Cell(uint32_t property, uint32_t type) { return size_t{property} * kCapabilityTypeCount + type; }
constexpr size_t Cell(int32_t property, int32_t type) { return Cell(uint32_t(property), uint32_t(type)); }

constexpr uint8_t kCellTypeNumber = 5;
constexpr uint8_t kCellProperty97 = 12;

// The cells of the properties a kind implements, beyond those its catalogue row gives.
struct CImplementedProperty {
  int32_t nType;
  int32_t nProperty;
  uint8_t byCell;
};
constexpr CImplementedProperty kImplementedProperties[] = {
    {kTypePage, kPropName, 7},
    {kTypePage, kPropValue, 15},
    {kTypePage, kPropCaption, 15},
    {kTypeEdit, kPropValue, 15},
    {kTypeEdit, kPropDisplayedValue, 15},
    {kTypeEdit, 7, 15},
    {kTypeEdit, 8, 15},
    {kTypeEdit, 9, 15},
    {kTypeEdit, 19, 15},
    {kTypeEdit, 32, 15},
    {kTypeEdit, 58, 15},
    {kTypeEdit, 66, 5},
    {kTypeEdit, 130, 5},
    {kTypeEdit, 132, 15},
    {kTypeEdit, 133, 15},
    {kTypeEdit, 134, 15},
    {kTypeEdit, 135, 5},
    {kTypeEdit, 136, 15},
    {kTypeFormattedStatic, kPropValue, 15},
    {kTypeFormattedStatic, kPropDisplayedValue, 15},
    {kTypeApplet, kPropValue, 15},
    {kTypeApplet, kPropDisplayedValue, 15},
    {kTypeFlash, kPropValue, 15},
    {kTypeFlex, kPropValue, 15},
    {kTypeSl, kPropValue, 15},
    {kTypeStatic, kPropCaption, 15},
    {kTypeStatic, kPropDisplayedValue, 15},
    {kTypeStatic, 96, 15},
    {kTypeHtmlText, kPropValue, 15},
    {kTypeHtmlText, kPropCaption, 15},
    {kTypeHtmlText, 96, 15},
    {kTypeHorizontalRule, kPropCaption, 15},
    {kTypeHtmlStatic, kPropCaption, 15},
    {kTypeHtmlStatic, 96, 15},
    {kTypeButton, 38, 15},
    {kTypeLink, kPropValue, 15},
    {kTypeLink, 38, 15},
    {kTypeInlineFrame, kPropValue, 15},
    {kTypeInlineFrame, kPropDisplayedValue, 15},
    {kTypeInlineFrame, 38, 15},
    {kTypeImage, kPropValue, 15},
    {kTypeImage, kPropCaption, 15},
    {kTypeImage, kPropDisplayedValue, 15},
    {kTypeImage, 31, 15},
    {kTypeImage, 34, 15},
    {kTypeImage, 56, 15},
    {kTypeImage, 73, 15},
    {kTypeImage, 114, 15},
    {kTypeImage, 115, 15},
    {kTypeWebcam, kPropValue, 15},
    {kTypeWebcam, kPropCaption, 15},
    {kTypeWebcam, kPropDisplayedValue, 15},
    {kTypeWebcam, 31, 15},
    {kTypeWebcam, 34, 15},
    {kTypeWebcam, 56, 15},
    {kTypeWebcam, 73, 15},
    {kTypeWebcam, 114, 15},
    {kTypeWebcam, 115, 15},
    {kTypeImageMap, kPropValue, 15},
    {kTypeImageMap, kPropCaption, 15},
    {kTypeImageMap, kPropDisplayedValue, 15},
    {kTypeImageMap, 31, 15},
    {kTypeImageMap, 34, 15},
    {kTypeImageMap, 56, 15},
    {kTypeImageMap, 73, 15},
    {kTypeImageMap, 114, 15},
    {kTypeImageMap, 115, 15},
    {kTypeThumbnail, kPropValue, 15},
    {kTypeThumbnail, kPropCaption, 15},
    {kTypeThumbnail, kPropDisplayedValue, 15},
    {kTypeThumbnail, 31, 15},
    {kTypeThumbnail, 34, 15},
    {kTypeThumbnail, 56, 15},
    {kTypeThumbnail, 73, 15},
    {kTypeThumbnail, 114, 15},
    {kTypeThumbnail, 115, 15},
    {kTypeThumbnail, 68, 15},
    {kTypeCheckBox, kPropValue, 15},
    {kTypeCheckBox, kPropCaption, 15},
    {kTypeCheckBox, kPropOccurrence, 15},
    {kTypeCheckBox, 100, 15},
    {kTypeRadio, kPropValue, 15},
    {kTypeRadio, kPropCaption, 15},
    {kTypeRadio, kPropOccurrence, 15},
    {kTypeRadio, 100, 15},
    {kTypeSwitch, kPropValue, 15},
    {kTypeSwitch, kPropCaption, 15},
    {kTypeSwitch, kPropOccurrence, 15},
    {kTypeSwitchOption, 61, 15},
    {kTypeUpload, kPropValue, 15},
    {kTypeUpload, kPropOccurrence, 15},
    {kTypeUpload, 15, 15},
    {kTypeUpload, 63, 15},
    {kTypeUpload, 69, 15},
    {kTypeUpload, 70, 15},
    {kTypeList, kPropValue, 15},
    {kTypeList, kPropOccurrence, 15},
    {kTypeList, 15, 15},
    {kTypeList, kPropDisplayedValue, 15},
    {kTypeList, 22, 15},
    {kTypeList, 23, 15},
    {kTypeList, 24, 15},
    {kTypeList, 25, 15},
    {kTypeList, 26, 15},
    {kTypeList, 28, 15},
    {kTypeList, 29, 15},
    {kTypeList, 30, 15},
    {kTypeList, 31, 15},
    {kTypeList, 36, 15},
    {kTypeList, 56, 15},
    {kTypeList, 63, 15},
    {kTypeList, 67, 15},
    {kTypeList, 69, 15},
    {kTypeCombo, kPropValue, 15},
    {kTypeCombo, kPropOccurrence, 15},
    {kTypeCombo, 15, 15},
    {kTypeCombo, kPropDisplayedValue, 15},
    {kTypeCombo, 22, 15},
    {kTypeCombo, 23, 15},
    {kTypeCombo, 24, 15},
    {kTypeCombo, 25, 15},
    {kTypeCombo, 26, 15},
    {kTypeCombo, 28, 15},
    {kTypeCombo, 29, 15},
    {kTypeCombo, 30, 15},
    {kTypeCombo, 31, 15},
    {kTypeCombo, 36, 15},
    {kTypeCombo, 56, 15},
    {kTypeCombo, 63, 15},
    {kTypeCombo, 67, 15},
    {kTypeTable, 98, 15},
    {kTypeTable, 3, 15},
    {kTypeTable, 7, 15},
    {kTypeTable, 10, 15},
    {kTypeTable, 11, 15},
    {kTypeTable, 13, 15},
    {kTypeTable, 14, 15},
    {kTypeTable, 23, 15},
    {kTypeTable, 24, 15},
    {kTypeTable, 30, 15},
    {kTypeTable, 37, 15},
    {kTypeTable, 100, 15},
    {kTypeTableColumn, 1, 15},
    {kTypeTableColumn, 3, 15},
    {kTypeTableColumn, 6, 15},
    {kTypeTableColumn, 10, 15},
    {kTypeTableColumn, 11, 15},
    {kTypeTableColumn, 20, 15},
    {kTypeTableColumn, 40, 15},
    {kTypeTableColumn, 53, 15},
    {kTypeTableColumn, 54, 15},
    {kTypeTableColumn, 56, 15},
    {kTypeTableColumn, 57, 15},
    {kTypeTableColumn, 98, 15},
    {kTypeTableColumn, 131, 15},
    {kTypeCell, 22, 15},
    {kTypeCellEx, 22, 15},
    {kTypeCell, 23, 15},
    {kTypeCellEx, 23, 15},
    {kTypeRta, 1, 15},
    {kTypeRta, 22, 15},
    {kTypeRta, 23, 15},
    {kTypeRta, 96, 15},
    {kTypeLooper, 98, 15},
    {kTypeLooper, 100, 15},
    {kTypeLooper, 109, 15},
    {kTypeLLooper, 98, 15},
    {kTypeLLooper, 100, 15},
    {kTypeLLooper, 109, 15},
    {kTypeBreak, 72, 15},
    {kTypeTreeViewTable, 72, 15},
    {kTypeTreeViewTable, 87, 15},
    {kTypeTreeViewTable, 88, 15},
    {kTypeTreeTableRow, 72, 15},
    {kTypeTreeTableRow, 87, 15},
    {kTypeTreeTableRow, 88, 15},
};

// A column per kind: from its catalogue row, the type number (property 2) of the kinds
// the language names and property 97 of the kinds that stand alone (no owner kind);
// then the properties the kind implements. Row 0 (a group) stays 0.
constexpr CCapabilityMatrix MakeMatrix() {
  CCapabilityMatrix matrix{};
  uint8_t* m = matrix.aby;
#define QZ_KIND_COLUMN(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, NUMBER, NUMBER18, FLAGS, ...) \
  if ((CODE) != 0) {                                                                              \
    if (((FLAGS)&kKindHostType) != 0) m[Cell(kPropTypeNumber, CODE)] = kCellTypeNumber;           \
    if ((PARENT) == -1) m[Cell(kPropertyWithoutAccessors, CODE)] = kCellProperty97;               \
  }
  QZ_CONTROL_TYPE_LIST(QZ_KIND_COLUMN)
#undef QZ_KIND_COLUMN
  for (const CImplementedProperty& cell : kImplementedProperties) {
    m[Cell(uint32_t(cell.nProperty), uint32_t(cell.nType))] = cell.byCell;
  }
  return matrix;
}

constexpr CCapabilityMatrix kMatrix = MakeMatrix();

constexpr int32_t CountCells(uint32_t property, uint8_t value) {
  int32_t count = 0;
  for (uint32_t type = 0; type < kCapabilityTypeCount; ++type) count += kMatrix.aby[Cell(property, type)] == value;
  return count;
}
static_assert(CountCells(kPropTypeNumber, kCellTypeNumber) == 73, "property 2 is readable for 73 kinds");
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

const CCapabilityMatrix gstCapabilityMatrix = kMatrix;

const char16_t* GetPropertyListName(int32_t property) {
  if (property < 0 || property >= kPropertyNumberCount) return nullptr;
  return kNames[static_cast<size_t>(property)];
}

}  // namespace qz
