#pragma once
// The module's own message texts, by message number: error messages (the message
// numbers of gstErrorDef), display names of the control kinds, file and folder
// messages, month and weekday names and the other texts the module shows. Each text
// is a message template (MessageTemplate.h) whose inserts are the parameters its
// users pass.
#include <cstddef>
#include <cstdint>

namespace qz {

struct CBuiltinMessage {
  uint16_t nNumber;
  uint8_t nKindBits;  // 0 to 3
  const char16_t* pszText;
};

// Sorted by message number, ascending and unique; the last row is the stop marker
// 0xFFFF of the message block.
extern const CBuiltinMessage gBuiltinMessages[];
extern const size_t gBuiltinMessageCount;

// Binary search; null when the table has no such number.
const CBuiltinMessage* FindBuiltinMessage(int32_t number);

}  // namespace qz
