#pragma once
// IElementObject: the interface through which the host runtime holds an element (the
// object of a type-111 value). The element classes of the control framework implement
// it; this layer only needs its first operations, to count references and to reach
// the element's property facade.
#include <cstdint>

#include "foundation/values/ValueHooks.h"

namespace qz {

class CElementFacade;

// Slots 0 and 1 are the value object's AddRef and Release (forwarded to the element).
// 65 operations in all; the slots after 8 answer fixed values and are declared by the
// element classes when something calls them.
class IElementObject : public IValueObject {
 public:
  virtual IElementObject* QueryElementObject() = 0;  // slot 2: takes a reference
  virtual int32_t Answer1() = 0;                      // slot 3: answers 1
  virtual void Nothing4() = 0;                        // slot 4
  virtual void Nothing5() = 0;                        // slot 5
  virtual int32_t Answer2() = 0;                      // slot 6: answers 2
  virtual int32_t Answer0() = 0;                      // slot 7: answers 0
  // Slot 8: the element's facade, with one reference on the element.
  virtual CElementFacade* GetFacade() = 0;

 protected:
  ~IElementObject() = default;
};

}  // namespace qz
