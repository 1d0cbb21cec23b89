#pragma once
// A narrow text read from a serialization stream and handed on as UTF-8.
#include <cstdint>

namespace qz {

class CRefBuffer;
class CSerialStream;

// Reads the zero-terminated narrow text at the stream's position into out.
// Mode 1: made a URL slug (MakeSlug), then converted from code page 1252 to
// UTF-8; mode 2: converted from code page 1252 to UTF-8; other modes: kept as
// read. An empty text empties out. False when the text could not be stored or
// converted (out then empty); a text without its zero before the end of the
// data raises 310011.
bool ReadTextAsUtf8(CRefBuffer& out, CSerialStream& stream, int32_t mode);

}  // namespace qz
