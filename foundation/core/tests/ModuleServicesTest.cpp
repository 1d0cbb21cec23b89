#include "foundation/core/ModuleServices.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

// A scoped service puts the value it found back, also when scopes nest.
TEST(ModuleServicesTest, ScopedServiceRestoresNestedValues) {
  std::atomic<int> field{1};
  {
    CScopedService<int> outer(field, 2);
    EXPECT_EQ(field.load(), 2);
    EXPECT_EQ(outer.Saved(), 1);
    {
      CScopedService<int> inner(field, 3);
      EXPECT_EQ(field.load(), 3);
    }
    EXPECT_EQ(field.load(), 2);
  }
  EXPECT_EQ(field.load(), 1);
}

TEST(ModuleServicesTest, OneObjectPerModule) { EXPECT_EQ(&ModuleServices(), &ModuleServices()); }

}  // namespace
}  // namespace qz
