#pragma once
// Fields of the common levels' saved blocks in the form nearly every element saves
// them: empty texts (a single zero byte), the default cursor, the empty value, the
// default values table, all state bits set. A field at hand in such a form is read
// and written here as its bytes, without the stream's general path (no measuring, no
// conversion, no temporary, no block reader); any other goes through that path, with
// its checks and errors.
#include <cstdint>
#include <cstring>

#include "foundation/serial/SerialStream.h"
#include "foundation/text/TextConversion.h"

namespace qz::savedfield {

// True, the byte passed, when the text field of the mode at the position is the
// empty text. In every mode but the always-tagged one a zero byte there is the whole
// field of an empty text. A coded stream, or a field not at hand, is left to the
// stream's reader (which decodes and raises as it does).
inline bool PassEmpty(CSerialStream& stream, int32_t mode) {
  if (mode == kTextModeTagged || stream.IsCoded() || stream.Remaining() == 0 ||
      stream.GetData()[stream.GetPosition()] != 0) {
    return false;
  }
  static_cast<void>(stream.ReadByteValue());
  return true;
}

// A field's bytes as the stream's own writer made them, to be recognised and copied
// without it (a form longer than its room is never recognised and is not written).
struct CFieldForm {
  uint8_t bytes[32] = {};
  uint32_t size = 0;

  // The bytes `write` puts in a new stream.
  template <class WriteField>
  static CFieldForm Of(WriteField write) {
    CSerialStream stream;
    write(stream);
    CFieldForm form;
    if (stream.GetLength() > 0 && stream.GetLength() <= sizeof(form.bytes)) {
      form.size = stream.GetLength();
      std::memcpy(form.bytes, stream.GetData(), form.size);
    }
    return form;
  }
  // True, the bytes passed, when the field at the position holds exactly these bytes
  // (which the stream's reader reads back as what made them). A coded stream is left
  // to the reader.
  bool Pass(CSerialStream& stream) const {
    if (size == 0 || stream.IsCoded() || stream.Remaining() < size ||
        std::memcmp(stream.GetData() + stream.GetPosition(), bytes, size) != 0) {
      return false;
    }
    stream.Seek(size, kSeekFromPosition);
    return true;
  }
  // Answers false, writing nothing, for a form that is not held.
  bool Write(CSerialStream& stream) const {
    if (size == 0) return false;
    stream.Write(bytes, size);
    return true;
  }
};

// A text in the tagged-or-zero mode (code page 1252): the empty text as its zero byte.
inline void Write(CSerialStream& stream, const char16_t* text) {
  if (!text || !*text) {
    stream.WriteByte(0);
  } else {
    stream.WriteTextInMode(text, kTextModeTaggedOrZero, kCodePage1252);
  }
}

}  // namespace qz::savedfield
