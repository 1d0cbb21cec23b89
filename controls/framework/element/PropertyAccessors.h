#pragma once
// The block of numbered property accessors every element has: for each property P of
// the property list (0 to 136 except 97) a setter taking the new value and a getter
// filling the result, then the pair of property 137, which the dispatch by number
// cannot reach. Every accessor throws CXPropNomImplemente until a level implements
// it; an element kind overrides the accessors of the properties it has.
#include "controls/framework/registry/PropertyList.h"
#include "foundation/errors/PropNomImplemente.h"

namespace qz {

class CValue;

class CPropertyAccessors {
 public:
  virtual ~CPropertyAccessors() = default;

  // The default accessor.
  [[noreturn]] static void PropertyNotImplemented() { throw CXPropNomImplemente(); }

#define QZ_DECLARE_ACCESSORS(P, NAME, TYPE, FLAGS, LIST_NAME)                          \
  virtual void SetProperty##P(const CValue& /*value*/) { PropertyNotImplemented(); } \
  virtual void GetProperty##P(CValue& /*result*/) { PropertyNotImplemented(); }
#define QZ_NO_ACCESSORS(P, NAME, TYPE, FLAGS, LIST_NAME)
  QZ_PROPERTY_LIST(QZ_DECLARE_ACCESSORS, QZ_NO_ACCESSORS)
  QZ_DECLARE_ACCESSORS(137, Beyond, 0, 0, nullptr)
#undef QZ_DECLARE_ACCESSORS
#undef QZ_NO_ACCESSORS

 protected:
  CPropertyAccessors() = default;
  CPropertyAccessors(const CPropertyAccessors&) = default;
  CPropertyAccessors& operator=(const CPropertyAccessors&) = default;
};

}  // namespace qz
