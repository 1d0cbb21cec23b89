#pragma once
// The cells of a table row and what a cell may carry of its own: CCellData (the
// cell's text style and per-cell property values) and CPropertyEntryMap (a hashed map
// from property number to value, chained through 1-based entry indexes).
#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/styles/TextStyle.h"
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

class CCellData : public CTextStyle {
 public:
  CCellData() = default;
  CPropertyEntryMap& Properties();
  const CPropertyEntryMap* GetProperties() const { return m_pProperties.get(); }
  // Property 63: the cell's stored value; false when the cell keeps none.
  bool GetStoredValue(CValue& out) const;

 private:
  std::unique_ptr<CPropertyEntryMap> m_pProperties;
};

struct CTableCell {
  CValue oValue;
  std::unique_ptr<CCellData> pData;
  int32_t nModified = 0;
};

// One row's cells, in column-index order.
using CTableCells = std::vector<CTableCell>;

}  // namespace qz
