#pragma once
// One cell of a table's header grid (CHeaderGroupStore): its caption, its style and the
// span flags by which neighbouring cells merge into rectangular blocks. The top-left cell
// of a block carries the caption and style shown; the others are covered.
#include <atomic>
#include <cstdint>
#include <string>

#include "drawing/styles/ElementStyle.h"

namespace qz {

class CElementFacade;
class CHeaderGroupStore;
class CTableColumn;

// Span flags.
inline constexpr uint32_t kHeaderMergedRight = 0x2;      // merged with the cell on its right
inline constexpr uint32_t kHeaderMergedBelow = 0x4;      // merged with the cell below
inline constexpr uint32_t kHeaderCoveredLeft = 0x4000;   // inside a block that starts to its left
inline constexpr uint32_t kHeaderCoveredAbove = 0x8000;  // inside a block that starts above it

// What the host and the language functions hold of a header cell (slot order).
class IHeaderCell {
 public:
  virtual int32_t AddRef() = 0;                       // 0
  virtual int32_t Release() = 0;                      // 1
  virtual const char16_t* GetCaption() = 0;           // 2: never null
  virtual void SetCaption(const char16_t* text) = 0;  // 3
  virtual int32_t GetColumnSpan() = 0;                // 4
  virtual void SetColumnSpan(int32_t count) = 0;      // 5
  virtual int32_t GetLevelSpan() = 0;                 // 6
  virtual void SetLevelSpan(int32_t count) = 0;       // 7
  virtual int32_t Reserved8() { return 0; }           // 8
  // 9: the facade of a style element over the table and the cell's style (one
  // reference); null when the store or its table is gone.
  virtual CElementFacade* GetStyleElement() = 0;

 protected:
  ~IHeaderCell() = default;
};

class CHeaderCell final : public IHeaderCell {
 public:
  // Made by the store only: reference count 1, no flags, no caption.
  CHeaderCell(CHeaderGroupStore* store, int32_t level, int32_t columnIndex);
  // Level, column index, store, flags, caption and style of the other cell.
  CHeaderCell(const CHeaderCell& other);
  CHeaderCell& operator=(const CHeaderCell&) = delete;

  int32_t AddRef() override;
  int32_t Release() override;
  const char16_t* GetCaption() override { return m_sCaption.c_str(); }
  void SetCaption(const char16_t* text) override;
  int32_t GetColumnSpan() override;
  // Merges the cell with count - 1 cells on its right (a count below 1 counts as 1);
  // the block keeps the level span of this cell.
  void SetColumnSpan(int32_t count) override;
  int32_t GetLevelSpan() override;
  // Merges the cell's whole column span with count - 1 levels below.
  void SetLevelSpan(int32_t count) override;
  CElementFacade* GetStyleElement() override;

  int32_t GetLevel() const { return m_nLevel; }
  void SetLevel(int32_t level) { m_nLevel = level; }
  int32_t GetColumnIndex() const { return m_nColumnIndex; }
  void SetColumnIndex(int32_t index) { m_nColumnIndex = index; }
  // The column under the cell, looked up in the table (null without one): the cell
  // keeps no pointer that a removed column could leave dangling.
  CTableColumn* GetColumn() const;
  uint32_t GetFlags() const { return m_nSpanFlags; }
  void SetFlags(uint32_t flags) { m_nSpanFlags = flags; }
  void SetFlagBits(uint32_t bits, bool on) { m_nSpanFlags = on ? (m_nSpanFlags | bits) : (m_nSpanFlags & ~bits); }
  CElementStyle& Style() { return m_oStyle; }
  CHeaderGroupStore* GetStore() const { return m_pStore; }
  // The store forgets the cell (the host may still hold it).
  void DetachStore() { m_pStore = nullptr; }

 private:
  ~CHeaderCell() = default;
  // The cell's display position in the store's grid (-1 when the store lost it).
  int32_t Position() const;

  std::atomic<int32_t> m_nRefCount{1};
  int32_t m_nLevel;
  int32_t m_nColumnIndex;
  CHeaderGroupStore* m_pStore;  // not referenced; null once the store is gone
  uint32_t m_nSpanFlags = 0;
  std::u16string m_sCaption;
  CElementStyle m_oStyle;
};

}  // namespace qz
