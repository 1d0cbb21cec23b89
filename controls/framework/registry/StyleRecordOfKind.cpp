/*
 * Finds the style-record class of a control type code in an array the compiler fills from the
 * catalogue, and makes such a record. CreateStyleRecord goes through StyleRecordClassOf, so a code
 * outside the array reaches CreateStyleRecordOfClass as kNone.
 */
#include "controls/framework/registry/StyleRecordOfKind.h"

#include <array>
#include <cstddef>

#include "controls/framework/registry/ControlTypeRegistry.h"
#include "drawing/styles/StyleRecordTable.h"

namespace qz {
namespace {

// The class of every type code, from the catalogue's style-record column.
constexpr std::array<EStyleRecordClass, kControlTypeCount> BuildByTypeCode() {
  std::array<EStyleRecordClass, kControlTypeCount> byCode{};
  // Codes the catalogue does not list keep this value; the braces alone would leave them at 0,
  // whichever class that is.
  for (auto& entry : byCode) entry = EStyleRecordClass::kNone;
#define QZ_STYLE_OF_KIND(CODE, NAME, CREATOR, MESSAGE, SHORT, PARENT, NUMBER, NUMBER18, FLAGS, STYLE, ...) \
  byCode[size_t(CODE)] = EStyleRecordClass::k##STYLE;
  QZ_CONTROL_TYPE_LIST(QZ_STYLE_OF_KIND)
#undef QZ_STYLE_OF_KIND
  return byCode;
}
constexpr std::array<EStyleRecordClass, kControlTypeCount> kClassByTypeCode = BuildByTypeCode();

}  // namespace

EStyleRecordClass StyleRecordClassOf(int32_t typeCode) {
  if (typeCode < 0 || typeCode >= kControlTypeCount) return EStyleRecordClass::kNone;
  return kClassByTypeCode[size_t(typeCode)];
}

CStyleRecord* CreateStyleRecord(int32_t typeCode, ICodePageSource* owner) {
  return CreateStyleRecordOfClass(StyleRecordClassOf(typeCode), owner);
}

}  // namespace qz
