#pragma once
// The grid of header cells of one table: one level per header line (level 0 on top) and,
// on every level, one cell per saved column, in display order. The store follows the
// table's column additions, removals and moves, saves itself in the table's state (block
// 1002) and copies itself to and from a byte buffer.
#include <atomic>
#include <cstdint>
#include <vector>

#include "controls/tables/header/HeaderCell.h"

namespace qz {

class CByteBuffer;
class CSerialStream;
class CTableControl;

// The block tag; a block tagged 1001 has no cell styles.
inline constexpr int32_t kHeaderGroupsTag = 1002;
inline constexpr int32_t kHeaderGroupsUnstyledTag = 1001;
// The most header lines a grid has (more from saved bytes is refused with 310011; a
// larger count set by the host is cut to it).
inline constexpr int32_t kMaxHeaderLevels = 1024;

// What the host holds of the store (slot order).
class IHeaderGroupStore {
 public:
  virtual int32_t AddRef() = 0;         // 0
  virtual int32_t Release() = 0;        // 1
  virtual int32_t GetLevelCount() = 0;  // 2
  // 3: more levels are inserted at the top, fewer removed from the top (the count is
  // taken within 0 and kMaxHeaderLevels).
  virtual void SetLevelCount(int32_t count) = 0;
  virtual int32_t GetColumnCount() = 0;  // 4
  // 5: the cell over the column on that level, with a reference; null outside the grid.
  virtual IHeaderCell* GetCell(int32_t columnIndex, int32_t level) = 0;
  // 6 and 7: the saved block, without coding: 1 done, 0 failed (nothing thrown to the
  // host; a failed load leaves the grid as far as it was read).
  virtual int32_t SaveToBuffer(CByteBuffer& out) = 0;
  virtual int32_t LoadFromBuffer(const CByteBuffer& bytes) = 0;
  virtual void Reserved8() {}                // 8
  virtual int32_t Reserved9() { return 0; }  // 9

 protected:
  ~IHeaderGroupStore() = default;
};

class CHeaderGroupStore final : public IHeaderGroupStore {
 public:
  // One level of one cell per saved column of the table.
  explicit CHeaderGroupStore(CTableControl* table);
  CHeaderGroupStore(const CHeaderGroupStore&) = delete;
  CHeaderGroupStore& operator=(const CHeaderGroupStore&) = delete;

  int32_t AddRef() override;
  int32_t Release() override;
  int32_t GetLevelCount() override { return Levels(); }
  int32_t Levels() const { return static_cast<int32_t>(m_tabLevels.size()); }
  void SetLevelCount(int32_t count) override;
  int32_t GetColumnCount() override { return m_nColumnCount; }
  IHeaderCell* GetCell(int32_t columnIndex, int32_t level) override;
  int32_t SaveToBuffer(CByteBuffer& out) override;
  int32_t LoadFromBuffer(const CByteBuffer& bytes) override;

  // The cell (borrowed) at the display position, null outside the grid.
  CHeaderCell* GetCellAt(int32_t position, int32_t level) const;
  // The display position of the cell in its level, -1 when it is not in the grid.
  int32_t PositionOf(const CHeaderCell* cell) const;
  CTableControl* GetTable() const { return m_pTable; }
  // The table is going: the store answers no table from now on.
  void DetachTable() { m_pTable = nullptr; }

  void InsertLevels(int32_t count);
  void RemoveLevels(int32_t count);
  // Brings the column count back in step with the table's saved columns; mode 1 with
  // a removed index other than -1 removes that column's cells.
  void OnColumnsChanged(int32_t mode, int32_t oldIndex, int32_t removedIndex);
  // A column moved in the display order: the cells of the positions between follow it,
  // captions, spans and styles stay in place.
  void MoveColumn(int32_t a, int32_t b, int32_t step);
  // The cell that shows the caption of the column at the position: the top of the
  // vertical block that reaches the last level (null without levels).
  CHeaderCell* GetCaptionCell(int32_t position) const;

  void Save(CSerialStream& stream);
  // Reads a block written by Save (the levels are rebuilt); a block whose column count
  // differs from the table's saved columns leaves the store without levels (and with
  // the table's column count). Counts are checked against the bytes left (310011).
  void Load(CSerialStream& stream);

 private:
  ~CHeaderGroupStore();
  using Level = std::vector<CHeaderCell*>;
  int32_t SavedColumnCount() const;
  int32_t ColumnAtPosition(int32_t position) const;
  Level MakeLevel(int32_t level);
  void ReleaseLevel(Level& level);
  void AddColumns(int32_t count);
  void RemoveColumnAt(int32_t index);
  void RemoveLastColumns(int32_t count);

  std::atomic<int32_t> m_nRefCount{1};
  int32_t m_nColumnCount = 0;
  CTableControl* m_pTable;  // not referenced: the table owns the store
  std::vector<Level> m_tabLevels;
};

}  // namespace qz
