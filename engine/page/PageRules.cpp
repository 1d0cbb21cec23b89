#include "engine/page/PageRules.h"

namespace qz {

namespace {

struct CPropertyClassRow {
  int32_t nProperty;
  int32_t nClassBit;
};
constexpr CPropertyClassRow kPropertyClassRows[] = {
    {5, 0},  {6, 0},  {41, 1}, {42, 1}, {18, 2},  {43, 3},  {52, 3},  {113, 3}, {11, 4},  {123, 4},
    {10, 5}, {46, 5}, {47, 5}, {48, 5}, {49, 5},  {50, 5},  {51, 5},  {53, 5},  {54, 5},  {122, 6},
    {118, 7},
};

}  // namespace

bool IsPropertyInClass(int32_t property, uint32_t mask) {
  for (const CPropertyClassRow& row : kPropertyClassRows) {
    if (row.nProperty == property) return (mask >> row.nClassBit) & 1u;
  }
  return false;
}

int32_t GenerationOfFormat(uint32_t format) {
  for (const CGenerationStep& step : kGenerationSteps) {
    if (format < step.nBelow) return step.nGeneration;
  }
  return 24;
}

}  // namespace qz
