#pragma once
// The page's fixed tables: the product generation given by a description format number.
#include <cstdint>

// The property classes (IsPropertyInClass) are the registry's.
#include "controls/framework/registry/ControlTypeRegistry.h"

namespace qz {

// The generation of the product that wrote a description of that format number (16 to
// 24; 22 is never produced).
int32_t GenerationOfFormat(uint32_t format);

struct CGenerationStep {
  uint32_t nBelow;  // formats below this number (the last row: every format)
  int32_t nGeneration;
};
inline constexpr CGenerationStep kGenerationSteps[] = {
    {7114, 16}, {7117, 17}, {7119, 18}, {7120, 19}, {7122, 20}, {7154, 21}, {7157, 23}, {UINT32_MAX, 24},
};

}  // namespace qz
