#pragma once
// What an image drawn in a repeated row (of a table or a looper) asks the control that
// repeats the rows for its background: the colour of its current row. The table and
// the looper implement it.
#include <cstdint>

namespace qz {

class IRowBackground {
 public:
  // The background colour of the current row; false when the row has none.
  virtual bool GetCurrentRowBackColour(uint32_t& colour) = 0;

 protected:
  ~IRowBackground() = default;
};

}  // namespace qz
