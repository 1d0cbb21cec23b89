#pragma once
// What the controls of the table family (tables, tree-view tables, loopers) do for the
// host through the page engine: make an object from a host argument (the control
// proxy's table object) and run the family's operation on a value (the manager's
// table operation). The table kinds implement it; the engine reaches it by a cast of
// the element.
#include <cstdint>

namespace qz {

class CElement;
class CXError;

class ITableFamilyControl {
 public:
  // An element made from the host's argument, with one reference for the caller; null
  // when the argument names none.
  virtual CElement* MakeTableObject(intptr_t argument) = 0;
  // The family's operation on the host's value; errors go into `error`.
  virtual intptr_t RunTableOperation(intptr_t value, CXError* error) = 0;

 protected:
  ~ITableFamilyControl() = default;
};

}  // namespace qz
