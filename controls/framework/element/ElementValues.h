#pragma once
// Value helpers that need an element.
#include <cstdint>

namespace qz {

class CElement;
class CRefString;
class CValue;

// CValue::ConvertToStringFlags with the conversion flag 64 when the element asks for
// it (UsesTextConversionFlag), else 0, and option word 0.
[[nodiscard]] int32_t ConvertToStringFor(CValue& value, CElement* element, CRefString& out);

}  // namespace qz
