/*
 * Converts a value to text for an element; a null element is accepted and gives flags 0.
 */
#include "controls/framework/element/ElementValues.h"

#include "controls/framework/element/Element.h"
#include "foundation/values/Value.h"

namespace qz {

int32_t ConvertToStringFor(CValue& value, CElement* element, CRefString& out) {
  const int32_t flags = element && element->UsesTextConversionFlag() ? 64 : 0;
  return CValue::ConvertToStringFlags(value, flags, 0, out);
}

}  // namespace qz
