/*
 * Turns the bytes of palette files into reference-counted palettes and caches them by name. On a
 * miss, Find has the project load the file into a byte sink, passes the bytes to the maker and
 * stores the result; the built-in maker parses them into a CColourPalette and wraps it in an
 * adapter. The cache owns one reference per entry and a separate one for the default palette. Its
 * map and default are plain members, so calls on one cache must not overlap.
 */
#include "engine/Palettes.h"

#include <atomic>
#include <vector>

#include "controls/framework/element/ElementIdentifier.h"
#include "drawing/palette/ColourPalette.h"
#include "engine/host/HostInterfaces.h"
#include "engine/host/HostServices.h"

namespace qz {
namespace {

// The manager's view of a drawing-side palette: a lookup record's extra value stands
// in the drawing record's colour word, so an unknown colour number answers it.
class CDrawingPalette final : public IColourPalette {
 public:
  // Takes over the caller's reference without an AddRef; the destructor gives it back.
  explicit CDrawingPalette(CColourPalette* palette) : m_palette(palette) {}
  void AddRef() override { m_refs.fetch_add(1, std::memory_order_relaxed); }
  void Release() override {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  uint32_t LookupColour(const CPaletteLookup& lookup) override {
    CPaletteEntryLookup entry;
    entry.nZero = lookup.nZero;
    entry.nColour = static_cast<uint32_t>(lookup.nExtra);
    entry.nIdentifier = lookup.nColourNumber;
    entry.nPosition = lookup.nMinusOne;
    entry.nHundred = lookup.nHundred;
    return *m_palette->FindColour(entry);
  }

 private:
  ~CDrawingPalette() { m_palette->Release(); }
  CColourPalette* m_palette;
  std::atomic<int32_t> m_refs{1};
};

uint64_t NewPaletteIdentifier() { return NewElementIdentifier(); }

// A palette read from a palette file's XML description through the host's XML manager.
IColourPalette* MakeDrawingPalette(const void* bytes, size_t size) {
  auto* palette = new CColourPalette(&NewPaletteIdentifier);
  try {
    palette->LoadXml(bytes, size);
    return new CDrawingPalette(palette);
  } catch (...) {
    // Reached when the parse or the adapter's allocation throws, while the reference is still held
    // here.
    palette->Release();
    throw;
  }
}

char16_t UpperPaletteChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  // Latin-1 letters: 0xE9 becomes 0xC9. 0xF7 is the division sign, not a letter, and 0xFF stays
  // because its capital lies outside Latin-1.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
  return c;
}

class CPaletteBytes final : public IOutBytes {
 public:
  void SetBytes(const void* bytes, size_t count) override {
    const auto* p = static_cast<const uint8_t*>(bytes);
    m_bytes.assign(p, p + (p ? count : 0));
  }
  std::vector<uint8_t> m_bytes;
};

}  // namespace

CPaletteCache::CPaletteCache() : m_pfnMaker(&MakeDrawingPalette) {}

void CPaletteCache::SetMaker(PaletteMakerFn maker) { m_pfnMaker = maker ? maker : &MakeDrawingPalette; }

uint32_t PaletteNameHash(std::u16string_view name) {
  uint32_t hash = 5381;
  // Must fold characters exactly as SameName does, or equal names could land in different buckets.
  // "a" and "A" both give 5381 * 33 + 65 = 177638; larger values wrap at 32 bits.
  for (char16_t c : name) hash = hash * 33 + UpperPaletteChar(c);
  return hash;
}

bool CPaletteCache::SameName::operator()(const std::u16string& a, const std::u16string& b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperPaletteChar(a[i]) != UpperPaletteChar(b[i])) return false;
  }
  return true;
}

IColourPalette* CPaletteCache::Find(const std::u16string& name, IHostProject* owner) {
  if (name.empty()) return nullptr;
  auto found = m_entries.find(name);
  // A hit needs no owner. Failures are not stored, so a later call tries the load again.
  if (found != m_entries.end()) return found->second;
  if (!owner) return nullptr;
  CPaletteBytes bytes;
  if (!owner->LoadFile(name.c_str(), &bytes)) return nullptr;
  IColourPalette* palette = m_pfnMaker(bytes.m_bytes.data(), bytes.m_bytes.size());
  if (!palette) return nullptr;
  try {
    m_entries.emplace(name, palette);  // the cache keeps the maker's reference
  } catch (...) {
    palette->Release();
    throw;
  }
  return palette;
}

void CPaletteCache::Clear() {
  for (auto& entry : m_entries) entry.second->Release();
  m_entries.clear();
  if (m_pDefault) m_pDefault->Release();
  m_pDefault = nullptr;
  m_nDefaultUses = 0;
}

void CPaletteCache::PushDefault(IColourPalette* palette) {
  if (palette) {
    // This is a counter, not a stack: after A, B, null the default is still B with count 1, and a
    // second null drops it without bringing A back.
    if (palette != m_pDefault) {
      palette->AddRef();
      if (m_pDefault) m_pDefault->Release();
      m_pDefault = palette;
    }
    ++m_nDefaultUses;
    return;
  }
  if (m_nDefaultUses > 0) --m_nDefaultUses;
  if (m_nDefaultUses == 0 && m_pDefault) {
    m_pDefault->Release();
    m_pDefault = nullptr;
  }
}

}  // namespace qz
