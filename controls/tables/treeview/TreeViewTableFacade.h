#pragma once
// CTreeViewTableFacade: the tree-view table's host operations, after the table's.
// Every operation forwards to the table under the entry guard.
#include <cstdint>

#include "controls/tables/table/TableFacade.h"

namespace qz {

class CTreeViewTableControl;

class CTreeViewTableFacade : public CTableFacade {
 public:
  explicit CTreeViewTableFacade(CTreeViewTableControl& tree);

  virtual int32_t GetTreeColumn();                                                        // 1
  virtual int32_t SetTreeColumn(int32_t column);                                          // 2
  // The row's collapsed flag, leaf flag and depth; false (collapsed, leaf, depth 0)
  // for a row without node.
  virtual int32_t GetRowState(int64_t row, int32_t* collapsed, int32_t* leaf, int32_t* depth);  // 3
  // The plus/minus block: text (borrowed while the table lives), first integer and 1.
  virtual const char16_t* GetPlusMinus(int32_t* first, int32_t* one);                    // 4
  virtual void SetPlusMinus(const char16_t* image, int32_t first, int32_t second, int32_t third);  // 5
  virtual const char16_t* GetCollapsedLevelImages();                                      // 6
  virtual void SetCollapsedLevelImages(const char16_t* text);                            // 7
  virtual const char16_t* GetExpandedLevelImages();                                       // 8
  virtual void SetExpandedLevelImages(const char16_t* text);                             // 9
  virtual int32_t GetRowDepth(int64_t row);                                               // 10
  ~CTreeViewTableFacade() override = default;                                             // 11

 private:
  CTreeViewTableControl& m_tree;
};

}  // namespace qz
