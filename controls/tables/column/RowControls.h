#pragma once
// Controls placed in the rows of a table, a looper or a cell-kind column: each one that
// takes input, or that is bound to the table's source, gets the automatic attribute
// column of its value (property 1), so that every row keeps its own value.
#include <cstdint>

namespace qz {

class CElement;
class ITableColumnHost;

// What a range slider answers of its mode (3: it holds two values).
class IRangeSliderMode {
 public:
  virtual int32_t GetSliderMode() = 0;

 protected:
  ~IRangeSliderMode() = default;
};

// Kinds that take input in a row.
bool IsLooperInputKind(int32_t type);

// The automatic attribute column of property 1 for a control of the rows (and of
// property 90 for a range slider in mode 3), found or made through the host; nothing
// without a host or when the host's table does not keep row controls. A control
// inside a container that already has a value column of its own is left alone.
void RegisterRowControl(ITableColumnHost* host, CElement* control);

}  // namespace qz
