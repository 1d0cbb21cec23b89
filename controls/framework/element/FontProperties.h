#pragma once
// The font properties of an element, read and written through its SetFont and
// GetFont: the whole font as a font record of type 65 (46), the weight (47 "POLICEGRAS"),
// italic (48 "POLICEITALIQUE"), the face name (49 "POLICENOM"), underline
// (50 "POLICESOULIGNEE") and the size (51 "POLICETAILLE"). An element without a font
// throws CXPropNomImplemente from its SetFont or GetFont.
#include <cstdint>

#include "controls/framework/registry/PropertyList.h"

namespace qz {

class CElement;
class CValue;

inline bool IsFontProperty(int32_t property) { return property >= kPropFont && property <= kPropFontSize; }

// Property 46: a font record becomes the font and its colour (-3: no colour); other
// values change nothing. 47 to 51: the font read, the one attribute changed, the font
// written back with its size and face texts and without colour.
void SetFontProperty(CElement& element, int32_t property, const CValue& value);
// Property 46: a new font record from the font and the element's text colour.
void GetFontProperty(CElement& element, int32_t property, CValue& result);

// The height of a size in points: -(points x 4/3) rounded to the nearest integer, an
// exact half going toward zero.
int32_t FontHeightFromPoints(double points);

}  // namespace qz
