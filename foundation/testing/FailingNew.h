#pragma once
// A failing allocation for tests: a test program that links FailingNew.cpp replaces the
// global operator new and delete (every form) with a pass-through to the C heap that
// can be told to fail one allocation. Shared libraries the program loads allocate
// through the same operators, so a failure can be placed anywhere in a module's work.
//
//   FailNthAllocation(3);        // the third allocation from now fails (bad_alloc, or
//   RunSomething();              // null for the nothrow forms); later ones succeed
//   bool hit = DisarmAllocationFailure();  // whether the failure happened
//
// The sweep over N = 1, 2, ... until the failure no longer happens reaches every
// allocation of the work once.
#include <cstdint>

namespace qz::test {

void FailNthAllocation(uint64_t n);
// Disarms the failure that has not happened yet; answers whether it happened.
bool DisarmAllocationFailure();

}  // namespace qz::test
