#pragma once
// CColourPalette: a named list of colours, each with a 64-bit identifier and a name,
// filled from an XML description through the host's XML manager or restored from a
// serialization stream. Pages, skins and projects refer to colours by identifier; a
// lookup of an unknown identifier answers the lookup's own colour word, so that the
// caller falls back to its default colour.
//
// Entries keep their insertion order; a chained hash table finds them by identifier
// (bucket = (low word XOR high word) mod the bucket count). New entries go to the head
// of their chain, so among entries that share an identifier the one added last is
// found, unless the lookup's position hint names another.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/strings/RefString.h"

namespace qz {

class CSerialStream;

// The colour word of an entry not set yet, and the answer of a colour text that does
// not read.
inline constexpr uint32_t kPaletteNoColour = 0xFBADC0DEu;

// How callers name an entry. Operations set the position hint to the entry's position.
struct CPaletteEntryLookup {
  int32_t nZero = 0;
  uint32_t nColour = kPaletteNoColour;
  int64_t nIdentifier = 0;
  int32_t nPosition = -1;  // -1: unknown
  int32_t nHundred = 100;
};

struct CPaletteEntry {
  uint32_t nColour = kPaletteNoColour;
  CRefString sName;
  int64_t nIdentifier = 0;
  int32_t nPosition = 0;
  CPaletteEntry* pNextInBucket = nullptr;
};

// The new unique identifier that replaces -1 in AddColour.
using PaletteIdentifierFn = uint64_t (*)();

class CColourPalette {
 public:
  // The creator holds the first reference. `newIdentifier` gives the identifiers of
  // entries added without one.
  explicit CColourPalette(PaletteIdentifierFn newIdentifier);
  CColourPalette(const CColourPalette&) = delete;
  CColourPalette& operator=(const CColourPalette&) = delete;

  // The palette's operations, in the order it hands them out.
  void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }         // 0
  void Release();                                                           // 1: deleted at zero
  int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }  // 2
  // 3: identifier, colour and position of the entry at a position; false past the end.
  bool GetEntryInfo(int32_t position, CPaletteEntryLookup& out) const;
  // 4: the entry's colour word, or the lookup's own when no entry has the identifier.
  uint32_t* FindColour(CPaletteEntryLookup& lookup);
  // 5: the found colour as RGB: below 0x1000000 as it is, anything else 0xFFFFFF.
  uint32_t GetRgb(CPaletteEntryLookup& lookup);
  // 6: the entry's name, or null when absent.
  const CRefString* GetName(CPaletteEntryLookup& lookup);
  void Save(CSerialStream& stream) const;  // 7
  void Load(CSerialStream& stream);        // 8
  // 9: appends an entry (identifier -1, both halves: a new unique one) and answers a
  // lookup of it, owned by the caller.
  std::unique_ptr<CPaletteEntryLookup> AddColour(int64_t identifier);
  bool SetColour(CPaletteEntryLookup& lookup, uint32_t colour);             // 10: false when not found
  bool SetColourFrom(CPaletteEntryLookup& lookup, const uint32_t* colour);  // 11
  bool SetName(CPaletteEntryLookup& lookup, const char16_t* name);          // 12
  const CRefString& GetPaletteName() const { return m_paletteName; }        // 13
  void SetPaletteName(const char16_t* name) { m_paletteName.AssignText(name ? name : u""); }  // 14
  const CRefString& GetSecondText() const { return m_secondText; }                            // 15

  int32_t IsCustom() const { return m_custom; }

  // Fills the palette from the bytes of an XML description (UTF-8, else code page
  // 1252). Without the host's XML manager, or when the bytes give no document or no
  // root element, the palette stays as it is.
  void LoadXml(const void* bytes, size_t size);
  // The colour word (0x00BBGGRR) of a colour text: "r,g,b", "#RRGGBB" or a
  // hexadecimal number; kPaletteNoColour when it does not read.
  static uint32_t ParseColourText(const char16_t* text);

  void Empty();

 private:
  ~CColourPalette();
  CPaletteEntry* Find(CPaletteEntryLookup& lookup);
  CPaletteEntry* Append(int64_t identifier);
  void Rehash(size_t bucketCount);

  std::atomic<int32_t> m_refs{1};
  PaletteIdentifierFn m_pfnNewIdentifier;
  std::vector<std::unique_ptr<CPaletteEntry>> m_entries;
  std::vector<CPaletteEntry*> m_buckets;
  CRefString m_paletteName;
  CRefString m_secondText;
  int32_t m_custom = 0;
};

}  // namespace qz
