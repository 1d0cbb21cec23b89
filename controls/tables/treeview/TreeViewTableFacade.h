#pragma once
// CTreeViewTableFacade: the tree-view table's host operations, after the table's.
// Every operation forwards to the table under the entry guard.
#include <cstdint>

#include "controls/tables/table/TableFacade.h"

namespace qz {

class CByteBuffer;
class IHostLocale;
class CTreeViewTableControl;

class CTreeViewTableFacade : public CTableFacade {
 public:
  explicit CTreeViewTableFacade(CTreeViewTableControl& tree);

  // The control from (as) a table description: the table's levels with its type code;
  // 1 done, 0 refused (the error is the entry guard's).
  virtual int32_t LoadTableDescription(const CByteBuffer* buffer, IHostLocale* locale) noexcept;  // 1
  virtual int32_t SaveTableDescription(CByteBuffer* buffer) noexcept;                             // 2
  virtual int32_t GetTreeColumn() noexcept;                                                       // 3
  virtual int32_t SetTreeColumn(int32_t column) noexcept;                                         // 4
  // The row's collapsed flag, leaf flag and depth; false (collapsed, leaf, depth 0)
  // for a row without node.
  virtual int32_t GetRowState(int64_t row, int32_t* collapsed, int32_t* leaf, int32_t* depth) noexcept;  // 5
  // The plus/minus block: text (borrowed while the table lives), first integer and 1.
  virtual const char16_t* GetPlusMinus(int32_t* first, int32_t* one) noexcept;                              // 6
  virtual void SetPlusMinus(const char16_t* image, int32_t first, int32_t second, int32_t third) noexcept;  // 7
  virtual const char16_t* GetCollapsedLevelImages() noexcept;                                               // 8
  virtual void SetCollapsedLevelImages(const char16_t* text) noexcept;                                      // 9
  virtual const char16_t* GetExpandedLevelImages() noexcept;                                                // 10
  virtual void SetExpandedLevelImages(const char16_t* text) noexcept;                                       // 11
  virtual int32_t GetRowDepth(int64_t row) noexcept;                                                        // 12
  ~CTreeViewTableFacade() override = default;                                             // 13

 private:
  CTreeViewTableControl& m_tree;
};

}  // namespace qz
