#pragma once
// The list as the cells of a table column (KindColumnCells.h): its content is the value
// a column keeps per row; the combo box, whose list it is, shares the rule.
#include "controls/framework/registry/KindColumnCells.h"

namespace qz {

class CListColumnCells : public CKindColumnCells {
 public:
  // The content (63) is the value; its initial content (30) stands for it.
  bool IsValueAttribute(CElement* control, int32_t& property) const override;

 protected:
  ~CListColumnCells() = default;
};

}  // namespace qz
