#pragma once
// The edit as the cells of a table column (KindColumnCells.h): values kept in the
// edit's type and shown through its mask.
#include <string>

namespace qz {

class CElement;
class CValue;

// A value formatted through the mask of an edit control (into `shown`, whose room is
// reused); false when the control is no edit with a mask or the value is empty.
bool FormatWithEdit(CElement* control, const CValue& stored, CValue& out, std::u16string& shown);

}  // namespace qz
