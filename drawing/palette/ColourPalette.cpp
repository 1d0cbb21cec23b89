/*
 * Keeps colours in insertion order and finds them by identifier through a chained hash table laid
 * over the same entries. Append is the one way in for AddColour, the stream reader and the XML
 * reader, so positions, chains and table size stay in step. The vector owns the entries through
 * pointers, which keeps the raw pointers in the chains good while it grows. Reading or changing an
 * entry by identifier goes through Find, which tries the position in the caller's lookup, then the
 * chain, and writes the position back for the next call.
 */
#include "drawing/palette/ColourPalette.h"

#include <algorithm>
#include <limits>
#include <string>

#include "drawing/palette/HostXmlManager.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/text/TextConversion.h"

namespace qz {
namespace {

// Bucket counts, growing with the table.
constexpr size_t kPaletteBucketPrimes[] = {17, 37, 79, 163, 331, 673, 1361, 2729, 5471, 10949, 21911, 43853, 87719};

// The fewest bytes a saved entry takes: its block length, colour, identifier and an
// empty name (one zero byte).
constexpr uint32_t kSavedEntryMinimum = 4 + 4 + 8 + 1;

// Folds both halves into 32 bits before the remainder: 0x100000005 gives 5 ^ 1 = 4, so bucket 4 of
// 17. The bucket count must not be zero, so Find tests for an empty table first.
size_t BucketOf(int64_t identifier, size_t bucketCount) {
  const auto bits = static_cast<uint64_t>(identifier);
  return (static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32)) % bucketCount;
}

// A host object released when the scope ends (objects made later end first).
template <class T>
class CHostHold {
 public:
  // Takes over the caller's reference; null is allowed and releases nothing.
  explicit CHostHold(T* object) : m_object(object) {}
  ~CHostHold() {
    if (m_object) m_object->Release();
  }
  // A copy would release the same object twice.
  CHostHold(const CHostHold&) = delete;
  CHostHold& operator=(const CHostHold&) = delete;
  T* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  T* m_object;
};

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Answers -1 for the closing zero too, so digit loops stop at the end of a text without knowing
// its length.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A decimal number as "%d" reads it (leading spaces, a sign, digits; saturated);
// false when no digit follows.
bool ReadDecimal(const char16_t*& p, int64_t minimum, int64_t maximum, int64_t& out) {
  while (IsSpace(*p)) ++p;
  const bool negative = *p == u'-';
  if (*p == u'-' || *p == u'+') ++p;
  if (*p < u'0' || *p > u'9') return false;
  uint64_t magnitude = 0;
  // A negative number may be one larger in magnitude: for 32 bits the limit is 2147483648 with a
  // minus sign and 2147483647 without.
  const uint64_t limit = negative ? uint64_t(-(minimum + 1)) + 1 : uint64_t(maximum);
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    // Tests before multiplying, so nothing overflows. With limit 2147483647 and 214748364 read so
    // far, a 7 still fits; for an 8 the bound is 214748363, so the value sticks at the limit.
    // Later digits are still consumed.
    magnitude = magnitude > (limit - (*p - u'0')) / 10 ? limit : magnitude * 10 + (*p - u'0');
  }
  // The 64-bit minimum has no positive counterpart in int64_t, so it is answered directly instead
  // of by negation.
  out = negative ? (magnitude == limit ? minimum : -int64_t(magnitude)) : int64_t(magnitude);
  return true;
}

// The identifier of a "Couleur" element: a signed 64-bit decimal number, 0 when it is
// missing, empty or not a number.
int64_t IdentifierOf(const char16_t* text) {
  int64_t value = 0;
  if (!text || !ReadDecimal(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), value)) {
    return 0;
  }
  return value;
}

// The text of a description's bytes: UTF-16 with its byte-order mark, UTF-8 (with or
// without its mark) when the bytes are valid UTF-8, else code page 1252.
std::u16string DescriptionText(const uint8_t* bytes, size_t size) {
  std::u16string text;
  // Low byte first: 41 00 gives U+0041. An odd last byte is dropped.
  if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    text.resize((size - 2) / 2);
    for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(bytes[2 + 2 * i] | bytes[3 + 2 * i] << 8);
    return text;
  }
  if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    bytes += 3;
    size -= 3;
  }
  const auto* chars = reinterpret_cast<const char*>(bytes);
  // UTF-8 is tried before the code page, which would read its multi-byte letters as several
  // characters each.
  if (IsValidUtf8(chars, size)) return WideFromUtf8Text(std::string_view(chars, size));
  text.resize(size);
  for (size_t i = 0; i < size; ++i) text[i] = Cp1252ToUnicode(bytes[i]);
  return text;
}

}  // namespace

CColourPalette::CColourPalette(PaletteIdentifierFn newIdentifier) : m_pfnNewIdentifier(newIdentifier) {}

CColourPalette::~CColourPalette() = default;

// fetch_sub answers the count before the subtraction, so 1 means the last reference. The
// acquire-release order makes the other holders' writes visible before the delete.
void CColourPalette::Release() {
  if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// The chains point into the entries, so both go together; the next Append builds a new table. The
// palette's name and custom flag stay.
void CColourPalette::Empty() {
  m_entries.clear();
  m_buckets.clear();
}

// The allocation is the only step that can throw and comes before any link is rewritten, so the
// old chains are still whole after a failure.
void CColourPalette::Rehash(size_t bucketCount) {
  std::vector<CPaletteEntry*> buckets(bucketCount, nullptr);  // the old table stays if this throws
  // Oldest first, so that each chain keeps the newest entry at its head.
  for (const auto& entry : m_entries) {
    CPaletteEntry*& head = buckets[BucketOf(entry->nIdentifier, bucketCount)];
    entry->pNextInBucket = head;
    head = entry.get();
  }
  m_buckets.swap(buckets);
}

CPaletteEntry* CColourPalette::Append(int64_t identifier) {
  // Positions are stored as int32_t, which bounds the number of entries.
  if (m_entries.size() >= size_t(std::numeric_limits<int32_t>::max())) ThrowModuleError(errors::kErrStreamOverrun);
  auto entry = std::make_unique<CPaletteEntry>();
  entry->nIdentifier = identifier;
  entry->nPosition = static_cast<int32_t>(m_entries.size());
  CPaletteEntry* added = entry.get();
  m_entries.push_back(std::move(entry));
  size_t bucketCount = m_buckets.size();
  // Grows once entries outnumber buckets, to the first prime at least twice the entry count: the
  // 1st entry gives 17, the 18th asks for 36 and gets 37. Past the largest prime the table keeps
  // its size and the chains get longer.
  if (bucketCount < m_entries.size()) {
    for (size_t prime : kPaletteBucketPrimes) {
      bucketCount = prime;
      if (prime >= m_entries.size() * 2) break;
    }
  }
  if (bucketCount != m_buckets.size()) {
    try {
      Rehash(bucketCount);  // hashes the new entry with the others
    } catch (...) {
      // No chain refers to the new entry yet, so removing it restores the earlier state.
      m_entries.pop_back();
      throw;
    }
    // Rehash has already put the entry at the head of its chain; linking it again below would make
    // it point to itself.
    return added;
  }
  CPaletteEntry*& head = m_buckets[BucketOf(identifier, m_buckets.size())];
  added->pNextInBucket = head;
  head = added;
  return added;
}

// An outdated hint only costs a walk of the chain, since the identifier there is checked. With
// identifier 7 at positions 2 and 5, hint 2 finds the older entry and hint -1 the newer. A failed
// search leaves the hint unchanged.
CPaletteEntry* CColourPalette::Find(CPaletteEntryLookup& lookup) {
  CPaletteEntry* found = nullptr;
  if (lookup.nPosition >= 0 && size_t(lookup.nPosition) < m_entries.size() &&
      m_entries[size_t(lookup.nPosition)]->nIdentifier == lookup.nIdentifier) {
    found = m_entries[size_t(lookup.nPosition)].get();
  } else if (!m_buckets.empty()) {
    for (CPaletteEntry* e = m_buckets[BucketOf(lookup.nIdentifier, m_buckets.size())]; e; e = e->pNextInBucket) {
      if (e->nIdentifier == lookup.nIdentifier) {
        found = e;
        break;
      }
    }
  }
  if (found) lookup.nPosition = found->nPosition;
  return found;
}

// The filled lookup can go straight back into the other calls, its position being a valid hint. On
// false it is untouched.
bool CColourPalette::GetEntryInfo(int32_t position, CPaletteEntryLookup& out) const {
  if (position < 0 || size_t(position) >= m_entries.size()) return false;
  const CPaletteEntry& entry = *m_entries[size_t(position)];
  out.nIdentifier = entry.nIdentifier;
  out.nColour = entry.nColour;
  out.nPosition = position;
  return true;
}

// The pointer leads into the entry or into the caller's lookup, so a write through it changes that
// one. An entry's pointer ends with Empty, Load or a LoadXml that replaces the entries.
uint32_t* CColourPalette::FindColour(CPaletteEntryLookup& lookup) {
  CPaletteEntry* entry = Find(lookup);
  return entry ? &entry->nColour : &lookup.nColour;
}

// A colour not set yet is above the limit and so reads as white.
uint32_t CColourPalette::GetRgb(CPaletteEntryLookup& lookup) {
  const uint32_t colour = *FindColour(lookup);
  return colour < 0x1000000u ? colour : 0xFFFFFFu;
}

const CRefString* CColourPalette::GetName(CPaletteEntryLookup& lookup) {
  CPaletteEntry* entry = Find(lookup);
  return entry ? &entry->sName : nullptr;
}

// Does not look for an existing entry: a duplicate hides the older one from lookups without a
// hint. The colour stays kPaletteNoColour until it is set.
std::unique_ptr<CPaletteEntryLookup> CColourPalette::AddColour(int64_t identifier) {
  if (identifier == -1 && m_pfnNewIdentifier) identifier = static_cast<int64_t>(m_pfnNewIdentifier());
  // Made before the append, so that a failed allocation leaves the palette unchanged.
  auto lookup = std::make_unique<CPaletteEntryLookup>();
  const CPaletteEntry* entry = Append(identifier);
  lookup->nIdentifier = identifier;
  lookup->nPosition = entry->nPosition;
  return lookup;
}

bool CColourPalette::SetColour(CPaletteEntryLookup& lookup, uint32_t colour) {
  CPaletteEntry* entry = Find(lookup);
  if (entry) entry->nColour = colour;
  return entry != nullptr;
}

// A null colour answers false before any search, so the hint is not updated.
bool CColourPalette::SetColourFrom(CPaletteEntryLookup& lookup, const uint32_t* colour) {
  return colour && SetColour(lookup, *colour);
}

bool CColourPalette::SetName(CPaletteEntryLookup& lookup, const char16_t* name) {
  CPaletteEntry* entry = Find(lookup);
  if (entry) entry->sName.AssignText(name ? name : u"");
  return entry != nullptr;
}

// ---- saved form ------------------------------------------------------------------------------------

void CColourPalette::Save(CSerialStream& stream) const {
  // Load must read these fields in the same order. Positions are not written: appending in saved
  // order gives them back, along with the same winner among duplicates.
  CStateBlockWriter block(stream);
  stream.WriteVersionHeader(0, 0);
  stream.WriteDword(static_cast<int32_t>(m_entries.size()));
  for (const auto& entry : m_entries) {
    CStateBlockWriter entryBlock(stream);
    stream.WriteDword(static_cast<int32_t>(entry->nColour));
    stream.WriteQword(entry->nIdentifier);
    stream.WriteTaggedUtf8(entry->sName.GetText(), true);
    entryBlock.End();
  }
  block.End();
}

void CColourPalette::Load(CSerialStream& stream) {
  Empty();
  try {
    CStateBlockReader block(stream, LengthOnlyBlock{0});
    uint32_t version = 0;
    // Any other answer reads no entries and leaves the palette empty.
    if (stream.ReadVersionHeader(0, 0, &version) == 0) {
      // The product below is taken in 64 bits because a large count times 17 passes 32 bits; 10
      // entries need at least 170 bytes.
      const int32_t count = stream.ReadDwordValue();
      // Every entry takes some bytes: a count that the rest cannot hold is damage.
      if (count < 0 || uint64_t(count) * kSavedEntryMinimum > stream.Remaining()) {
        ThrowModuleError(errors::kErrStreamOverrun, int64_t(count), uint64_t(stream.Remaining()));
      }
      for (int32_t i = 0; i < count; ++i) {
        CStateBlockReader entryBlock(stream, LengthOnlyBlock{0});
        const uint32_t colour = static_cast<uint32_t>(stream.ReadDwordValue());
        const int64_t identifier = stream.ReadQwordValue();
        CRefString name;
        if (!stream.ReadRefText(name, 0, 1252)) ThrowModuleError(errors::kErrStreamOverrun);
        CPaletteEntry* entry = Append(identifier);
        entry->nColour = colour;
        entry->sName = std::move(name);
        entryBlock.End();
      }
    }
    block.Skip();
  } catch (...) {
    Empty();  // a damaged palette keeps no half of its entries
    throw;
  }
}

// ---- XML description -------------------------------------------------------------------------------

void CColourPalette::LoadXml(const void* bytes, size_t size) {
  IHostMainObject* host = Module().pHostMainObject;
  if (!host || (!bytes && size)) return;
  const std::u16string text = DescriptionText(static_cast<const uint8_t*>(bytes), bytes ? size : 0);
  // Parse takes the length as int32_t.
  if (text.size() > size_t(std::numeric_limits<int32_t>::max())) return;
  CXError error;
  const int32_t* w = kXmlManagerRequest;
  CHostHold<IHostXmlManager> manager(
      static_cast<IHostXmlManager*>(host->GetNamedObject(w[0], w[1], w[2], w[3], kXmlManagerName, w[4], &error)));
  if (!manager) return;
  CHostHold<IHostXmlDocument> document(manager->Parse(text.c_str(), static_cast<int32_t>(text.size())));
  if (!document) return;
  CHostHold<IHostXmlNode> root(document->GetRoot());
  if (!root) return;
  const char16_t* name = root->GetAttribute(u"Nom");
  m_paletteName.AssignText(name ? name : u"");
  const char16_t* custom = root->GetAttribute(u"Custom");
  m_custom = custom && std::u16string_view(custom) == u"1" ? 1 : 0;
  CHostHold<IHostXmlNode> colours(root->GetChild(u"Couleurs", 0));
  // The name and custom flag are already replaced here; without this element the present entries
  // stay.
  if (!colours) return;
  Empty();
  for (int32_t index = 0; index < std::numeric_limits<int32_t>::max(); ++index) {
    CHostHold<IHostXmlNode> colour(colours->GetChild(u"Couleur", index));
    if (!colour) break;
    // Append is called directly, so an ID of -1 is stored as it is, unlike in AddColour.
    const int64_t identifier = IdentifierOf(colour->GetAttribute(u"ID"));
    const uint32_t value = ParseColourText(colour->GetText());
    Append(identifier)->nColour = value;
  }
}

uint32_t CColourPalette::ParseColourText(const char16_t* text) {
  if (!text || !*text) return kPaletteNoColour;
  if (std::u16string_view(text).find(u',') != std::u16string_view::npos) {
    const char16_t* p = text;
    int64_t rgb[3] = {};
    for (int i = 0; i < 3; ++i) {
      // The comma must follow the digits directly, while spaces before a number are skipped: "1,
      // 2, 3" reads, "1 ,2,3" does not.
      if (i > 0 && *p++ != u',') return kPaletteNoColour;
      if (!ReadDecimal(p, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), rgb[i])) {
        return kPaletteNoColour;
      }
    }
    // Each part keeps its low byte, so 256 becomes 0 and -1 becomes 255. "255,128,0" gives
    // 0x0080FF.
    return uint32_t(rgb[0] & 0xFF) | uint32_t(rgb[1] & 0xFF) << 8 | uint32_t(rgb[2] & 0xFF) << 16;
  }
  if (text[0] == u'#') {
    uint32_t value = 0;
    for (int i = 1; i <= 6; ++i) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) return kPaletteNoColour;
      value = value << 4 | uint32_t(digit);
    }
    // Swaps red and blue: "#FF8000" becomes 0x0080FF. Characters after the sixth digit are
    // ignored.
    return (value & 0xFF) << 16 | (value & 0xFF00) | (value >> 16 & 0xFF);
  }
  // One hexadecimal number as "%x" reads it (leading spaces, a sign, an optional 0x).
  const char16_t* p = text;
  while (IsSpace(*p)) ++p;
  const bool negative = *p == u'-';
  if (*p == u'-' || *p == u'+') ++p;
  // The prefix is skipped only before a digit, so "0x" alone reads as 0. The number is already a
  // colour word, so its bytes are not swapped.
  if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && HexDigit(p[2]) >= 0) p += 2;
  if (HexDigit(*p) < 0) return kPaletteNoColour;
  uint64_t value = 0;
  // Capping at each step keeps the next shift within 64 bits; "100000000" gives 0xFFFFFFFF.
  for (; HexDigit(*p) >= 0; ++p) value = std::min<uint64_t>(value << 4 | uint64_t(HexDigit(*p)), 0xFFFFFFFFu);
  // A minus sign wraps modulo 2^32: "-1" gives 0xFFFFFFFF.
  return negative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
}

}  // namespace qz
