#pragma once
// The names by which the host reads a control's property: 56 rows {property number,
// name, comparison mode}, searched in order. The names are generated from the property
// list (controls/framework/registry/PropertyList.h). Comparison modes: 0 exact bytes, 1 without
// case (code page 1252), 2 the given name starts with the row's name, 3 through the
// string service ignoring case and accents.
#include <array>
#include <cstdint>

namespace qz {

struct CPropertyNameRow {
  int32_t nProperty;
  const char* pszName;
  int32_t nMode;
};

inline constexpr int32_t kPropertyNameRows = 56;
extern const std::array<CPropertyNameRow, kPropertyNameRows> gstPropertyNames;

// The property number of the first row whose name matches; -1 when none does.
int32_t FindPropertyByName(const char* name);

}  // namespace qz
