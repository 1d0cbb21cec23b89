#pragma once
// The page's fixed tables: the property classes that page and tracking decisions test,
// and the product generation given by a description format number.
#include <cstdint>

namespace qz {

// Whether the class bit of the property is set in the mask: bit 0 height and width,
// bit 1 X and Y, bit 2 visible, bit 3 cursor, opacity and HTML class, bit 4 background
// and gauge colour, bit 5 text colour, font and alignment, bit 6 background image,
// bit 7 plane. Any other property is in no class.
bool IsPropertyInClass(int32_t property, uint32_t mask);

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
