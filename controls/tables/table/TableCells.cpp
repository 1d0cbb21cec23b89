/*
 * Keeps a table row's cells in one memory block and the extra properties of a cell in a small hash
 * map. A row starts with its cells directly behind the row object, in a block of its own or at a
 * place inside a chunk shared by several rows. Resizing to another count moves the cells to a
 * separate array, so destruction first has to tell the two apart. The map is made on first need,
 * and its chains are rebuilt after each added or removed key.
 */
#include "controls/tables/table/TableCells.h"

#include <algorithm>
#include <memory>
#include <new>

namespace qz {

CPropertyEntryMap::CPropertyEntryMap(int32_t buckets) : m_tabBuckets(static_cast<size_t>(buckets < 1 ? 1 : buckets)) {}

// The remainder takes the sign of the key, so a negative one is shifted into range: key -1 with 5
// buckets gives -1, then 4.
int32_t CPropertyEntryMap::Bucket(int32_t key) const {
  const auto count = static_cast<int64_t>(m_tabBuckets.size());
  int64_t bucket = static_cast<int64_t>(key) % count;
  if (bucket < 0) bucket += count;
  return static_cast<int32_t>(bucket);
}

const CValue* CPropertyEntryMap::Find(int32_t key) const {
  // Buckets and links hold the entry index plus one, which leaves 0 free to end a chain.
  for (int32_t at = m_tabBuckets[static_cast<size_t>(Bucket(key))]; at != 0;) {
    const CEntry& entry = m_tabEntries[static_cast<size_t>(at - 1)];
    if (entry.nKey == key) return &entry.oValue;
    at = entry.nNext;
  }
  return nullptr;
}

void CPropertyEntryMap::Rebuild(int32_t buckets) {
  m_tabBuckets.assign(static_cast<size_t>(buckets), 0);
  for (size_t i = 0; i < m_tabEntries.size(); ++i) {
    CEntry& entry = m_tabEntries[i];
    // A previous link of -1 marks a free slot, which must stay out of the chains.
    if (entry.nPrevious == -1) continue;
    int32_t& head = m_tabBuckets[static_cast<size_t>(Bucket(entry.nKey))];
    entry.nNext = head;
    entry.nPrevious = 0;
    head = static_cast<int32_t>(i + 1);
  }
}

// Adding a key may reallocate the entries, so a pointer from Find does not outlive it.
void CPropertyEntryMap::Set(int32_t key, const CValue& value) {
  for (CEntry& entry : m_tabEntries) {
    if (entry.nPrevious != -1 && entry.nKey == key) {
      entry.oValue = value;
      return;
    }
  }
  size_t slot = m_tabEntries.size();
  for (size_t i = 0; i < m_tabEntries.size(); ++i) {
    if (m_tabEntries[i].nPrevious == -1) {
      slot = i;
      break;
    }
  }
  if (slot == m_tabEntries.size()) m_tabEntries.emplace_back();
  CEntry& entry = m_tabEntries[slot];
  entry.nKey = key;
  entry.oValue = value;
  entry.nPrevious = 0;
  ++m_nCount;
  // The chains stay short: the buckets grow with the entries.
  const auto buckets = static_cast<int32_t>(m_tabBuckets.size());
  // With 5 buckets, the 11th entry exceeds 10 and raises them to 11.
  Rebuild(m_nCount > 2 * buckets ? 2 * buckets + 1 : buckets);
}

bool CPropertyEntryMap::Remove(int32_t key) {
  for (CEntry& entry : m_tabEntries) {
    if (entry.nPrevious != -1 && entry.nKey == key) {
      // The slot stays in place for Set to reuse, so the other entries keep their indexes.
      entry.nPrevious = -1;
      entry.nNext = 0;
      entry.oValue.Clear();
      --m_nCount;
      Rebuild(static_cast<int32_t>(m_tabBuckets.size()));
      return true;
    }
  }
  return false;
}

void CPropertyEntryMap::Clear() {
  m_tabEntries.clear();
  std::fill(m_tabBuckets.begin(), m_tabBuckets.end(), 0);
  m_nCount = 0;
}

CPropertyEntryMap& CCellData::Properties() {
  if (!m_pProperties) m_pProperties = std::make_unique<CPropertyEntryMap>();
  return *m_pProperties;
}

bool CCellData::GetStoredValue(CValue& out) const {
  const CValue* value = m_pProperties ? m_pProperties->Find(63) : nullptr;
  if (!value) return false;
  out = *value;
  return true;
}

// ---- A row's cells --------------------------------------------------------------------

CTableCellsChunk* CTableCellsChunk::Create(size_t bytes) {
  return ::new (::operator new(sizeof(CTableCellsChunk) + bytes)) CTableCellsChunk();
}

CTableCells::CTableCells(size_t count, CTableCellsChunk* chunk) noexcept
    : m_pCells(BlockCells()),
      m_pChunk(chunk),
      m_nCount(static_cast<uint32_t>(count)),
      m_nBlockCells(static_cast<uint32_t>(count)) {
  std::uninitialized_default_construct_n(m_pCells, count);
}

size_t CTableCells::BlockSize(size_t count, size_t textRoom) {
  if (count > UINT32_MAX / sizeof(CTableCell)) throw std::bad_alloc();
  // The text room is rounded up to a multiple of 8: 13 bytes take 16.
  return sizeof(CTableCells) + count * sizeof(CTableCell) + ((textRoom + 7) & ~size_t{7});
}

std::unique_ptr<CTableCells> CTableCells::Create(size_t count, size_t textRoom, CTableCellsChunk* chunk,
                                                 uint8_t* place) {
  const size_t bytes = BlockSize(count, textRoom);
  void* block = chunk ? place : ::operator new(bytes);
  // Counted after BlockSize, which may throw; the row's delete gives this back through Release.
  if (chunk) chunk->AddRow();
  return std::unique_ptr<CTableCells>(::new (block) CTableCells(count, chunk));
}

void CTableCells::operator delete(CTableCells* cells, std::destroying_delete_t) {
  // Read before the destructor ends the row's life; it decides who frees the memory.
  CTableCellsChunk* chunk = cells->m_pChunk;
  cells->~CTableCells();
  if (chunk) {
    chunk->Release();
  } else {
    ::operator delete(cells);
  }
}

void CTableCells::DestroyCells() noexcept {
  if (m_pCells == BlockCells()) {
    std::destroy_n(m_pCells, m_nCount);
  } else {
    delete[] m_pCells;
  }
}

CTableCells::~CTableCells() { DestroyCells(); }

void CTableCells::resize(size_t count) {
  if (count == m_nCount) return;
  auto fresh = std::make_unique<CTableCell[]>(count);
  // Until every value is copied the row is untouched, so a throwing copy leaves it as it was.
  const size_t kept = std::min<size_t>(count, m_nCount);
  // The values first (a copy may need memory); then what moves without failing.
  for (size_t i = 0; i < kept; ++i) fresh[i].oValue = m_pCells[i].oValue;
  for (size_t i = 0; i < kept; ++i) {
    fresh[i].pData = std::move(m_pCells[i].pData);
    fresh[i].nModified = m_pCells[i].nModified;
  }
  // Needs the old pointer and count, so both are replaced afterwards.
  DestroyCells();
  m_pCells = fresh.release();
  m_nCount = static_cast<uint32_t>(count);
}

}  // namespace qz
