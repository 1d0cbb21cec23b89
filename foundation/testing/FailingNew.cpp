// Replacement of the global allocation operators (see FailingNew.h), over the
// allocation-failure sweep's counter, so that a program has one failing operator new
// whichever of the two interfaces its tests use. Only test programs link this file;
// they are programs without the foundation's allocation helpers.
#define QZ_SWEEP_WITHOUT_MODULE_HELPERS
#include "foundation/testing/FailingNew.h"

#include "foundation/testing/FailingOperatorNew.h"

namespace qz::test {

void FailNthAllocation(uint64_t n) { AllocationSweep::Arm(static_cast<int64_t>(n)); }

bool DisarmAllocationFailure() {
  const bool hit = AllocationSweep::Failed();
  AllocationSweep::Disarm();
  return hit;
}

}  // namespace qz::test
