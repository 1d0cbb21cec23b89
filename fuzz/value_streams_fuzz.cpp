// Saved values read from arbitrary bytes: a stream loaded from binary content
// (then read as a coded stream), the two-number block and narrow texts handed on
// as UTF-8. The first byte picks the reader and its mode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/core/ModuleServices.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/ReadTextAsUtf8.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValuePersistence.h"

extern "C" int QzFuzz_value_streams(const uint8_t* data, size_t size) {
  using namespace qz;
  static const bool limited = (ModuleServices().foundation.maxPlainSize.store(1u << 20), true);
  (void)limited;
  if (size < 1 || size > 0x100000) return 0;
  const uint8_t selector = data[0];
  const uint8_t* bytes = data + 1;
  const uint32_t n = static_cast<uint32_t>(size - 1);
  try {
    switch (selector % 3) {
      case 0: {
        // Binary content as a value, loaded into a compressed stream and read.
        CRefBuffer content;
        RequireRefOk(content.Assign(reinterpret_cast<const char*>(bytes), static_cast<int32_t>(n)));
        CValue value;
        RequireRefOk(value.SetBinary(content));
        CSerialStream stream(0, 1, 0, 1024, nullptr);
        if (LoadStreamFromBinaryValue(value, stream) == 1) {
          int32_t word = 0;
          while (stream.Remaining() >= 4) stream.ReadDword(word);
        }
        break;
      }
      case 1: {
        CSerialStream stream;
        stream.Write(bytes, n);
        stream.Rewind();
        int32_t first = 0, second = 0;
        LoadNumberPair(stream, first, second);
        break;
      }
      default: {
        CSerialStream stream;
        stream.Write(bytes, n);
        stream.Rewind();
        CRefBuffer out;
        while (stream.Remaining() > 0) {
          const uint32_t before = stream.GetPosition();
          ReadTextAsUtf8(out, stream, (selector / 3) % 4);
          if (stream.GetPosition() <= before) std::abort();
        }
        break;
      }
    }
  } catch (const CXError&) {
  }
  return 0;
}
