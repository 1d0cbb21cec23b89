#pragma once
// The manager's palettes: reference-counted named colour palettes made from the bytes
// of palette files, cached by file name (compared without case), and the default
// palette the language functions push and pop.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace qz {

class IHostProject;

// The record a palette's colour lookup takes.
struct CPaletteLookup {
  int32_t nZero;
  intptr_t nExtra;
  int64_t nColourNumber;
  int32_t nMinusOne;
  int32_t nHundred;
};

// A named colour palette (made by the drawing side from a palette file's bytes).
class IColourPalette {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  // The colour the palette gives for the record.
  virtual uint32_t LookupColour(const CPaletteLookup& lookup) = 0;

 protected:
  ~IColourPalette() = default;
};

// Makes a palette from a palette file's bytes (one reference), or null. A cache makes
// the drawing side's palettes (CColourPalette read from the file's XML description)
// unless it is given another maker.
using PaletteMakerFn = IColourPalette* (*)(const void* bytes, size_t size);

// djb2 of the upper-cased characters (start 5381, hash * 33 + character).
uint32_t PaletteNameHash(std::u16string_view name);

class CPaletteCache {
 public:
  CPaletteCache();
  CPaletteCache(const CPaletteCache&) = delete;
  CPaletteCache& operator=(const CPaletteCache&) = delete;
  ~CPaletteCache() { Clear(); }

  // The palette of a file name (borrowed: the cache keeps its reference), loading the
  // file through the project on a miss; null for an empty name or a file that cannot
  // be loaded or made (the cache then stays as it was).
  IColourPalette* Find(const std::u16string& name, IHostProject* owner);
  // Releases every palette and the default palette.
  void Clear();

  // The maker of the palettes loaded from now on; null puts the drawing side's back.
  void SetMaker(PaletteMakerFn maker);

  // A palette different from the default replaces it and the use count grows; null
  // lowers the use count and drops the default palette when it reaches 0.
  void PushDefault(IColourPalette* palette);
  IColourPalette* GetDefault() const { return m_pDefault; }
  size_t Size() const { return m_entries.size(); }

 private:
  struct Hash {
    size_t operator()(const std::u16string& name) const { return PaletteNameHash(name); }
  };
  struct SameName {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
  };
  std::unordered_map<std::u16string, IColourPalette*, Hash, SameName> m_entries;
  PaletteMakerFn m_pfnMaker;
  IColourPalette* m_pDefault = nullptr;
  int32_t m_nDefaultUses = 0;
};

}  // namespace qz
