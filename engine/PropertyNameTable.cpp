/*
 * Builds, at compile time, the table that maps a property name to its number, and searches it.
 * kSearchOrder gives the order and the comparison modes, the property list gives the names, and
 * MakeRows joins the two after a static_assert has checked that they agree. FindPropertyByName
 * then walks the rows and stops at the first match.
 */
#include "engine/PropertyNameTable.h"

#include <cstddef>

#include "controls/framework/registry/PropertyList.h"
#include "foundation/text/TextCompare.h"

namespace qz {

namespace {

// The search order and comparison mode of each row (the rows of "VALEUR" and "ALIAS"
// first, "COULEURJAUGE" and "BULLETITRE" last); the names are the property list's.
struct CSearchRow {
  int32_t nProperty;
  int32_t nMode;
};
// Order matters, since the first match wins: a row with a loose mode can take a name that a later
// row holds exactly.
constexpr CSearchRow kSearchOrder[kPropertyNameRows] = {
    {1, 1},   {35, 1},  {21, 1},  {18, 1},  {12, 1},  {10, 1},  {11, 1},  {3, 3},   {14, 1}, {17, 1}, {7, 1},  {15, 3},
    {0, 1},   {5, 1},   {6, 1},   {38, 1},  {39, 1},  {41, 1},  {42, 1},  {43, 1},  {34, 0}, {44, 0}, {45, 0}, {47, 0},
    {48, 0},  {49, 0},  {50, 0},  {51, 0},  {52, 0},  {53, 0},  {54, 0},  {55, 0},  {58, 0}, {59, 0}, {60, 0}, {64, 0},
    {65, 0},  {66, 0},  {68, 0},  {69, 0},  {70, 0},  {83, 0},  {84, 0},  {85, 0},  {86, 0}, {90, 0}, {96, 0}, {113, 0},
    {115, 0}, {118, 0}, {119, 0}, {120, 0}, {121, 0}, {122, 0}, {123, 0}, {131, 0},
};

// A list name in 8 bits (the names are ASCII).
struct CNarrowName {
  char text[24];
};

constexpr const char16_t* ListName(int32_t property) {
  const char16_t* wide = nullptr;
#define QZ_LIST_NAME(P, NAME, TYPE, FLAGS, LIST_NAME) \
  if (property == (P)) wide = LIST_NAME;
  QZ_PROPERTY_LIST(QZ_LIST_NAME, QZ_LIST_NAME)
#undef QZ_LIST_NAME
  return wide;
}

constexpr CNarrowName NarrowListName(int32_t property) {
  CNarrowName name{};
  const char16_t* wide = ListName(property);
  // Copies at most 23 characters; the array starts zeroed, so the last byte always ends the
  // string.
  for (size_t i = 0; wide && wide[i] != 0 && i + 1 < sizeof(name.text); ++i) name.text[i] = static_cast<char>(wide[i]);
  return name;
}

constexpr std::array<CNarrowName, kPropertyNameRows> MakeNames() {
  std::array<CNarrowName, kPropertyNameRows> names{};
  for (size_t i = 0; i < names.size(); ++i) names[i] = NarrowListName(kSearchOrder[i].nProperty);
  return names;
}
// The rows keep pointers into this array, so it must have static storage.
constexpr std::array<CNarrowName, kPropertyNameRows> kNames = MakeNames();

// Every named property of the list has one row, and every row a name.
constexpr bool RowsMatchTheList() {
  int32_t named = 0;
  for (int32_t property = 0; property < kPropertyNumberCount; ++property) {
    if (!ListName(property)) continue;
    ++named;
    int32_t rows = 0;
    // Counts the rows of this property: 0 means a name is missing, 2 a duplicate, and either stops
    // the build.
    for (const CSearchRow& row : kSearchOrder) rows += row.nProperty == property;
    if (rows != 1) return false;
  }
  for (const CNarrowName& name : kNames) {
    if (name.text[0] == 0) return false;
  }
  return named == kPropertyNameRows;
}
static_assert(RowsMatchTheList(), "the page's property names are the property list's named properties");

constexpr std::array<CPropertyNameRow, kPropertyNameRows> MakeRows() {
  std::array<CPropertyNameRow, kPropertyNameRows> rows{};
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = {kSearchOrder[i].nProperty, kNames[i].text, kSearchOrder[i].nMode};
  return rows;
}

}  // namespace

const std::array<CPropertyNameRow, kPropertyNameRows> gstPropertyNames = MakeRows();

// Property 0 is a valid answer, so callers must test for -1 rather than for zero.
int32_t FindPropertyByName(const char* name) {
  if (!name) return -1;
  for (const CPropertyNameRow& row : gstPropertyNames) {
    if (CompareNamesByMode(row.nMode, name, row.pszName) == 0) return row.nProperty;
  }
  return -1;
}

}  // namespace qz
