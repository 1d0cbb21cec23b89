#pragma once
// A whole stream as the binary content of a value.
#include "foundation/files/XStream.h"
#include "foundation/values/Value.h"

namespace qz {

// Reads the whole stream (its size, from the start) into a new buffer and makes the
// value binary content (type 28) holding it. False, with the value unchanged, when
// the size is unknown or too large for a buffer, the buffer cannot be allocated or
// the stream gives fewer bytes than its size.
[[nodiscard]] bool ReadStreamIntoValue(IXStream& stream, CValue& value);

}  // namespace qz
