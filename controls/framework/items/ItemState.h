#pragma once
// Saved-state helpers shared by the item kinds: texts in the tagged UTF-8 form (read
// back in mode 1 or in the older zero-terminated form, mode 0) and the stream's
// overrun error for a text that cannot be read.
#include <cstdint>

#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/text/TextConversion.h"

namespace qz {

inline void WriteItemText(CSerialStream& stream, const char16_t* text) {
  stream.WriteTextInMode(text, kTextModeTaggedOrZero, kCodePage1252);
}

// Mode 1: the tagged form; mode 0: the stream's default (older zero-terminated) form.
inline void ReadItemText(CSerialStream& stream, COwnedString& out, int32_t mode, uint32_t codePage = kCodePage1252) {
  if (!stream.ReadText(out, mode, codePage)) {
    ThrowModuleError(errors::kErrStreamOverrun, int64_t(stream.GetPosition()), int64_t(stream.Remaining()));
  }
}

// An older caption: a zero-terminated text in the code page.
inline void ReadOlderCaption(CSerialStream& stream, COwnedString& out, uint32_t codePage) {
  ReadItemText(stream, out, kTextModeCodePage, codePage);
}

}  // namespace qz
