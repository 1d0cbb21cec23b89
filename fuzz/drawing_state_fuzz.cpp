// Saved drawing state on arbitrary bytes: the first byte picks what is read (a font
// descriptor, an image style, or both in turn), the rest is the saved state. Every
// failure must be a numbered error that leaves the object as it was; nothing may
// crash, hang or read outside the data. What loads must save, load again and save
// the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "drawing/fonts/FontDescriptor.h"
#include "drawing/styles/ImageStyle.h"
#include "foundation/errors/XError.h"
#include "foundation/serial/SerialStream.h"

namespace drawing_state_fuzz {

bool SameData(const qz::CSerialStream& a, const qz::CSerialStream& b) {
  return a.GetLength() == b.GetLength() && std::memcmp(a.GetData(), b.GetData(), a.GetLength()) == 0;
}

void LoadFont(qz::CSerialStream& s) {
  using namespace qz;
  CFontDescriptor font;
  try {
    font.Load(s);
  } catch (const CXError&) {
    return;
  }
  CSerialStream saved;
  font.Save(saved);
  saved.Rewind();
  CFontDescriptor again;
  again.Load(saved);  // must not throw
  CSerialStream savedAgain;
  again.Save(savedAgain);
  if (!SameData(saved, savedAgain)) std::abort();
}

void LoadImageStyle(qz::CSerialStream& s) {
  using namespace qz;
  CImageStyle style;
  try {
    style.Load(s);
  } catch (const CXError&) {
    return;
  }
  CSerialStream saved;
  style.Save(saved);
  saved.Rewind();
  CImageStyle again;
  again.Load(saved);
  CSerialStream savedAgain;
  again.Save(savedAgain);
  if (!SameData(saved, savedAgain)) std::abort();
}

}  // namespace drawing_state_fuzz

extern "C" int QzFuzz_drawing_state(const uint8_t* data, size_t size) {
  using namespace drawing_state_fuzz;
  using namespace qz;
  if (size == 0) return 0;
  try {
    CSerialStream s;
    s.Write(data + 1, uint32_t(size - 1));
    s.Rewind();
    switch (data[0] % 3) {
      case 0: LoadFont(s); break;
      case 1: LoadImageStyle(s); break;
      default:
        while (s.Remaining() > 0) {
          const uint32_t before = s.GetPosition();
          LoadFont(s);
          LoadImageStyle(s);
          if (s.GetPosition() > s.GetLength()) std::abort();
          if (s.GetPosition() == before) break;
        }
        break;
    }
  } catch (const CXError&) {
  }
  return 0;
}
