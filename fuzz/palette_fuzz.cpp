// Named colour palettes on arbitrary bytes: the first byte picks the form, the rest is
// a palette file's XML description (read through the stand-in host's XML manager) or
// a saved palette. A description that does not read leaves the palette as it was; a
// damaged saved palette is a numbered error that leaves no entries. Nothing may crash,
// hang or read outside the data, and what loads must save, load again and save the
// same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drawing/palette/ColourPalette.h"
#include "fuzz/FuzzSupport.h"
#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"
#include "foundation/serial/SerialStream.h"
#include "platform/Module.h"
#include "standins/host/HostStub.h"

namespace palette_fuzz {

uint64_t g_identifier = 1;
uint64_t NextIdentifier() { return g_identifier++; }

struct CPaletteHold {
  qz::CColourPalette* palette = new qz::CColourPalette(&NextIdentifier);
  ~CPaletteHold() { palette->Release(); }
};

bool SameData(const qz::CSerialStream& a, const qz::CSerialStream& b) {
  return a.GetLength() == b.GetLength() && std::memcmp(a.GetData(), b.GetData(), a.GetLength()) == 0;
}

// Saves, loads again and saves: the two saved forms are the same bytes.
void CheckRoundTrip(qz::CColourPalette& palette) {
  using namespace qz;
  CSerialStream saved;
  palette.Save(saved);
  saved.Rewind();
  CPaletteHold again;
  again.palette->Load(saved);  // must not throw
  if (again.palette->Count() != palette.Count() || saved.GetPosition() != saved.GetLength()) std::abort();
  CSerialStream savedAgain;
  again.palette->Save(savedAgain);
  if (!SameData(saved, savedAgain)) std::abort();
}

}  // namespace palette_fuzz

extern "C" int QzFuzz_palette(const uint8_t* data, size_t size) {
  using namespace palette_fuzz;
  using namespace qz;
  static const bool ready = [] {
    const std::string lib = platform::ModuleDirectoryOf(nullptr) + "/../lib";
    static auto* host = new standin::HostStubClient(lib);
    if (!host->IsLoaded()) std::abort();
    host->SetRecording(false);  // the call record would grow with every input
    Module().pHostMainObject = reinterpret_cast<IHostMainObject*>(host->GetObject(kHostMainObject));
    return Module().pHostMainObject != nullptr;
  }();
  if (!ready) std::abort();
  if (size == 0) return 0;
  CPaletteHold hold;
  CColourPalette& palette = *hold.palette;
  if (data[0] % 2 == 0) {
    if (!fuzz::Loads([&] { palette.LoadXml(data + 1, size - 1); })) return 0;
  } else {
    CSerialStream stream;
    stream.Write(data + 1, static_cast<uint32_t>(size - 1));
    stream.Rewind();
    if (!fuzz::Loads([&] { palette.Load(stream); })) {
      if (palette.Count() != 0) std::abort();
      return 0;
    }
    if (stream.GetPosition() > stream.GetLength()) std::abort();
  }
  // Every entry is found by its position and by its identifier.
  for (int32_t i = 0; i < palette.Count(); ++i) {
    CPaletteEntryLookup info;
    if (!palette.GetEntryInfo(i, info)) std::abort();
    CPaletteEntryLookup byHint = info;
    if (*palette.FindColour(byHint) != info.nColour || byHint.nPosition != i) std::abort();
    CPaletteEntryLookup byIdentifier;
    byIdentifier.nIdentifier = info.nIdentifier;
    if (palette.FindColour(byIdentifier) == &byIdentifier.nColour) std::abort();
  }
  CheckRoundTrip(palette);
  return 0;
}
