// The serialization stream's reader on arbitrary bytes. The first byte picks the
// stream's coding (none, compressed, scrambled or both; coded region at 0 or 4);
// the rest is loaded as the stream's image. Then the stream reads its own bytes as
// a program: each byte read names the next read (fields, arrays, texts in every
// mode, state blocks, version headers, sub-streams, saved values, multilingual
// texts). Every failure must be a numbered error; nothing may crash, hang, read
// outside the data or allocate from an unchecked count.
#include <cstdint>
#include <cstdlib>

#include "foundation/containers/LanguageTextList.h"
#include "foundation/core/ModuleServices.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/CodecSettings.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/strings/OwnedString.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "foundation/values/Value.h"
#include "foundation/values/ValuePersistence.h"

namespace serial_stream_fuzz {

constexpr int kMaxOperations = 256;

void ReadOne(qz::CSerialStream& s, uint8_t op, int depth) {
  using namespace qz;
  switch (op % 16) {
    case 0: s.ReadDwordValue(); break;
    case 1: s.ReadQwordValue(); break;
    case 2: {
      int32_t slots[4];
      const int32_t fill = -1;
      s.ReadIntArray(slots, 4, &fill);
      break;
    }
    case 3: case 4: case 5: case 6: {
      COwnedString text;
      static_cast<void>(s.ReadText(text, op % 16 - 2, op & 0x80 ? kCodePage1252 : kCodePageUtf8));
      break;
    }
    case 7: static_cast<void>(s.SkipText(op >> 4)); break;
    case 8: {
      CRefBuffer narrow;
      static_cast<void>(s.ReadNarrowText(narrow));
      break;
    }
    case 9: {
      char16_t out[8];
      s.ReadCpText(out, int32_t(op >> 5) - 1, kCodePage1252);
      break;
    }
    case 10: {
      uint32_t version = 0;
      static_cast<void>(s.ReadVersionHeader(5, 1, &version));
      break;
    }
    case 11: {
      if (depth > 4) break;
      CStateBlockReader block(s, 0, 0x7FFFFFFF);
      const int count = op >> 4;
      for (int i = 0; i < count && s.Remaining() > 0; ++i) ReadOne(s, s.ReadByteValue(), depth + 1);
      block.End();
      break;
    }
    case 12: {
      CSerialStream target;
      CSerialStream::ReadSubStream(s, target);
      break;
    }
    case 13: {
      CValue value;
      value.Load(s);
      break;
    }
    case 14: {
      CLanguageTextList list;
      static_cast<void>(list.Load(s, nullptr));
      break;
    }
    default: {
      int32_t pair[2];
      s.ReadIntPairBlock(pair);
      break;
    }
  }
}

}  // namespace serial_stream_fuzz

extern "C" int QzFuzz_serial_stream(const uint8_t* data, size_t size) {
  using namespace serial_stream_fuzz;
  using namespace qz;
  static const bool configured = [] {
    ModuleServices().foundation.maxPlainSize.store(1u << 20);
    ModuleServices().foundation.defaultScramblerKey.store(
        CCodecSettings::MakeDefaultScramblerKey(u"fuzzing key of thirty-nine characters!!"));
    return true;
  }();
  (void)configured;
  if (size == 0) return 0;
  const uint8_t setup = data[0];
  const int32_t scramble = setup & 1;
  const int32_t compression = (setup >> 1) & 3 ? 1 + ((setup >> 1) & 1) : 0;
  try {
    CSerialStream s(scramble, compression, 0, 1024, nullptr);
    s.SetCodedRegionStart(setup & 8 ? 4 : 0);
    if (scramble || compression)
      s.WriteCodedBytes(data + 1, uint32_t(size - 1));
    else
      s.Write(data + 1, uint32_t(size - 1));
    s.Rewind();
    for (int i = 0; i < kMaxOperations && s.Remaining() > 0; ++i) {
      try {
        ReadOne(s, s.ReadByteValue(), 0);
      } catch (const CXError&) {
        // A numbered error: the reader goes on from wherever it stands.
      }
      if (s.GetPosition() > s.GetLength()) std::abort();
    }
  } catch (const CXError&) {
  }
  return 0;
}
