#pragma once
// The cells of a table row and what a cell may carry of its own: CCellData (the
// cell's own colours and per-cell property values) and CPropertyEntryMap (a hashed map
// from property number to value, chained through 1-based entry indexes).
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "foundation/values/Value.h"

namespace qz {

class CPropertyEntryMap {
 public:
  struct CEntry {
    int32_t nPrevious = -1;  // -1: free entry
    int32_t nNext = 0;       // 1-based entry index, 0 ends the chain
    int32_t nKey = 0;
    CValue oValue;
  };

  explicit CPropertyEntryMap(int32_t buckets = 7);
  // The value of the key (borrowed), null when absent.
  const CValue* Find(int32_t key) const;
  void Set(int32_t key, const CValue& value);
  bool Remove(int32_t key);
  int32_t GetCount() const { return m_nCount; }
  void Clear();
  // Calls fn(key, value) for every entry, in the order the entries were stored.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (const CEntry& entry : m_tabEntries) {
      if (entry.nPrevious != -1) fn(entry.nKey, entry.oValue);
    }
  }

 private:
  int32_t Bucket(int32_t key) const;
  void Rebuild(int32_t buckets);

  std::vector<CEntry> m_tabEntries;
  std::vector<int32_t> m_tabBuckets;  // 1-based entry index, 0 empty
  int32_t m_nCount = 0;
};

// What a cell sets of its own: its text and background colours (the table's "no
// colour" until set, so that the column's and the row's show through) and its property
// values. The rest of the cell's style is its row's. Kept small: it is read for every
// displayed cell that has one.
class CCellData {
 public:
  static constexpr uint32_t kNoColour = 0xFF000000u;  // kColumnColourNone

  CCellData() = default;
  uint32_t GetTextColour() const { return m_nTextColour; }
  uint32_t GetBackColour() const { return m_nBackColour; }
  void SetTextColour(uint32_t colour) { m_nTextColour = colour; }
  void SetBackColour(uint32_t colour) { m_nBackColour = colour; }
  CPropertyEntryMap& Properties();
  const CPropertyEntryMap* GetProperties() const { return m_pProperties.get(); }
  // Property 63: the cell's stored value; false when the cell keeps none.
  bool GetStoredValue(CValue& out) const;

 private:
  uint32_t m_nTextColour = kNoColour;
  uint32_t m_nBackColour = kNoColour;
  std::unique_ptr<CPropertyEntryMap> m_pProperties;
};

struct CTableCell {
  CValue oValue;
  std::unique_ptr<CCellData> pData;
  int32_t nModified = 0;
};

// Memory shared by rows made together (a restored content): the blocks of their cells
// lie one after the other in it, and it goes when the last of its rows goes.
class CTableCellsChunk {
 public:
  // A chunk with room for `bytes` of row blocks, held by its maker until Release.
  static CTableCellsChunk* Create(size_t bytes);
  uint8_t* GetRoom() { return reinterpret_cast<uint8_t*>(this + 1); }
  void AddRow() { ++m_nHolders; }
  // Drops one hold (a row's or the maker's); the chunk goes with the last.
  void Release() {
    if (--m_nHolders == 0) ::operator delete(this);
  }

 private:
  CTableCellsChunk() = default;
  size_t m_nHolders = 1;
};

// One row's cells, in column-index order: a counted array made in one block, which
// may also keep room for the held texts of its cells (CValue::SetHeldText): a
// restored row takes one block for its cells and their texts, and rows restored
// together take their blocks from a shared chunk.
class CTableCells {
 public:
  // The bytes the block of `count` cells with `textRoom` bytes of texts takes (a
  // multiple of 8).
  static size_t BlockSize(size_t count, size_t textRoom);
  // `count` cells, each an empty value without cell data and mark 0, followed by
  // `textRoom` bytes for held texts (8-aligned). With a chunk, the block is made at
  // `place` in it (BlockSize bytes) and holds the chunk.
  static std::unique_ptr<CTableCells> Create(size_t count, size_t textRoom = 0, CTableCellsChunk* chunk = nullptr,
                                             uint8_t* place = nullptr);
  ~CTableCells();
  CTableCells(const CTableCells&) = delete;
  CTableCells& operator=(const CTableCells&) = delete;
  // The block goes back as it was made (Create): alone, or its hold on the chunk.
  static void operator delete(CTableCells* cells, std::destroying_delete_t);

  size_t size() const { return m_nCount; }
  bool empty() const { return m_nCount == 0; }
  CTableCell& operator[](size_t i) { return m_pCells[i]; }
  const CTableCell& operator[](size_t i) const { return m_pCells[i]; }
  CTableCell& front() { return m_pCells[0]; }
  CTableCell* begin() { return m_pCells; }
  CTableCell* end() { return m_pCells + m_nCount; }
  const CTableCell* begin() const { return m_pCells; }
  const CTableCell* end() const { return m_pCells + m_nCount; }
  // The room for held texts given to Create; it stays with the block for the row's
  // life, also when a resize moves the cells out.
  uint8_t* GetTextRoom() { return reinterpret_cast<uint8_t*>(BlockCells() + m_nBlockCells); }
  // `count` cells (after a column was added or removed): the first ones keep their
  // value, cell data and mark; the new ones are empty without cell data. The cells
  // then live in an array of their own.
  void resize(size_t count);

 private:
  CTableCells(size_t count, CTableCellsChunk* chunk) noexcept;
  CTableCell* BlockCells() { return reinterpret_cast<CTableCell*>(this + 1); }
  void DestroyCells() noexcept;

  CTableCell* m_pCells;
  CTableCellsChunk* m_pChunk;  // null: the block is the row's alone
  uint32_t m_nCount;
  uint32_t m_nBlockCells;  // the cells made in the block
};
static_assert(alignof(CTableCell) <= 8 && sizeof(CTableCell) % 8 == 0);

}  // namespace qz
