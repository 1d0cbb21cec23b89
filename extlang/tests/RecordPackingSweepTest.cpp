// Making a record description and packing a record with each of its allocations
// failing in turn: the description is refused with kDescriptionNoMemory and
// nothing is left behind, or it is complete and packs the record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "extlang/RecordDescription.h"

// This program has no foundation allocation helpers: the sweep counts operator new.
#define QZ_SWEEP_WITHOUT_MODULE_HELPERS
#include "foundation/testing/AllocationSweep.h"  // operator new fails through FailingNew.cpp

namespace qz::le {
namespace {

TEST(RecordPackingSweep, EveryAllocationOfADescriptionMayFail) {
  const uint32_t sizes[] = {4, 12, 8, 1};
  struct Caller {
    int32_t number;
    char text[12];
    double real;
    char flag;
  };
  Caller caller{};
  caller.number = 77;
  std::memcpy(caller.text, "twelve bytes", 12);
  caller.real = 2.5;
  caller.flag = 'y';
  const int64_t runs = qz::test::RunAllocationSweep([&](int64_t) {
    DescriptionError error = kDescriptionOk;
    RecordDescription* d = CreateRecordDescription("CUSTOMER", 25, sizes, 4, "4181", &caller, &error);
    if (d == nullptr) {
      EXPECT_EQ(error, kDescriptionNoMemory);
      return;
    }
    EXPECT_EQ(error, kDescriptionOk);
    d->m_bCompact = 1;
    PackRecordBuffer(*d);
    int32_t number = 0;
    std::memcpy(&number, d->m_pEngineRecord, 4);
    EXPECT_EQ(number, 77);
    EXPECT_EQ(d->m_pEngineRecord[24], 'y');
    DestroyRecordDescription(d);
  });
  EXPECT_EQ(runs, 6);  // five blocks, then a run without failure
}

}  // namespace
}  // namespace qz::le
