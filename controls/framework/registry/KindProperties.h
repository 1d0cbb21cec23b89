#pragma once
// A kind's table of the properties it implements, written once in the kind's own
// header as a list of rows X(number, name, accessors, cell):
//
// - number and name: the property's row in PropertyList.h (the name must be that
//   number's; the compiler checks it).
// - accessors: what the row declares in the class that states it:
//     GetSet  the setter and the getter (defined in the kind's .cpp),
//     Get     the getter only (the setter keeps the level below's),
//     Set     the setter only (the getter keeps the level below's),
//     Base    nothing: a class below the kind implements the property and the row
//             gives the kind's cell only,
//     Forward the setter and the getter, which hand the property by its number to the
//             class's ForwardSet and ForwardGet (the combo box to its list, a
//             column to its cell control),
//     ForwardGet the getter alone, the same way.
// - cell: the kind's capability cell of the property, four flag bits that only the host
//   interprets (0: the kind adds none, the catalogue's cell stays).
//
// The class declares its accessors with QZ_KIND_ACCESSORS(list); the kind's .cpp makes
// its table with QZ_KIND_PROPERTY_TABLE(suffix, list), the function
// KindProperties<suffix>() that the properties column of the kind's catalogue row names.
// The capability matrix is made from those tables (PropertyTable.cpp). A table may join
// several lists (a level's own and those of the levels below it whose cells it has).
#include <cstddef>
#include <cstdint>
#include <span>

#include "controls/framework/registry/PropertyList.h"

namespace qz {

class CValue;

// One row of a kind's table: the property and the kind's cell.
struct CKindProperty {
  int32_t nProperty;
  uint8_t byCell;
};
using KindPropertyTable = std::span<const CKindProperty>;

// Every row names a property of the list, once.
constexpr bool KindPropertyRowsAreSound(std::span<const CKindProperty> rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].nProperty < 0 || rows[i].nProperty >= kPropertyNumberCount) return false;
    if (rows[i].nProperty == kPropertyWithoutAccessors) return false;
    for (size_t j = 0; j < i; ++j) {
      if (rows[j].nProperty == rows[i].nProperty) return false;
    }
  }
  return true;
}

// The table of the kinds that implement no property of their own.
KindPropertyTable KindPropertiesNone();

}  // namespace qz

#define QZ_KIND_ACCESSORS_GetSet(P)                 \
  void SetProperty##P(const CValue& value) override; \
  void GetProperty##P(CValue& result) override;
#define QZ_KIND_ACCESSORS_Get(P) void GetProperty##P(CValue& result) override;
#define QZ_KIND_ACCESSORS_Set(P) void SetProperty##P(const CValue& value) override;
#define QZ_KIND_ACCESSORS_Base(P)
#define QZ_KIND_ACCESSORS_Forward(P)                                         \
  void SetProperty##P(const CValue& value) override { ForwardSet(P, value); } \
  void GetProperty##P(CValue& result) override { ForwardGet(P, result); }
#define QZ_KIND_ACCESSORS_ForwardGet(P) \
  void GetProperty##P(CValue& result) override { ForwardGet(P, result); }

#define QZ_KIND_ACCESSOR_ROW(P, NAME, ACCESS, CELL)                                     \
  static_assert(::qz::kProp##NAME == (P), "a property row's number is its name's"); \
  QZ_KIND_ACCESSORS_##ACCESS(P)

// In the class: the accessors the list's rows declare.
#define QZ_KIND_ACCESSORS(LIST) LIST(QZ_KIND_ACCESSOR_ROW)

#define QZ_KIND_CELL_ROW(P, NAME, ACCESS, CELL) ::qz::CKindProperty{::qz::kProp##NAME, CELL},

// In the kind's .cpp (namespace qz): KindProperties<suffix>(), the rows of the list.
#define QZ_KIND_PROPERTY_TABLE(SUFFIX, LIST)                                                         \
  KindPropertyTable KindProperties##SUFFIX() {                                                     \
    static constexpr CKindProperty kRows[] = {LIST(QZ_KIND_CELL_ROW)};                             \
    static_assert(KindPropertyRowsAreSound(kRows), "a kind's table names each property once"); \
    return kRows;                                                                                  \
  }
