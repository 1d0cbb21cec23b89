#include <gtest/gtest.h>

#include <string>

#include "foundation/containers/TextList.h"

namespace qz {
namespace {

TEST(TextListTest, InitGrowAndClear) {
  CTextList list;
  ASSERT_TRUE(list.Init(2));
  EXPECT_EQ(list.Capacity(), 2);
  EXPECT_EQ(list.Count(), 0);
  ASSERT_TRUE(list.Add(u"one"));
  ASSERT_TRUE(list.Add(u"two!", 3));
  // A full list grows by exactly the growth step before storing.
  ASSERT_TRUE(list.Add(u"three"));
  EXPECT_EQ(list.Capacity(), 12);
  EXPECT_EQ(std::u16string(list.At(1)), u"two");
  ASSERT_TRUE(list.GrowTo(20));
  EXPECT_EQ(list.Capacity(), 30);
  EXPECT_EQ(list.Count(), 3);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 30);
  EXPECT_EQ(list.At(0), nullptr);
  ASSERT_TRUE(list.Init(1));
  EXPECT_EQ(list.Capacity(), 1);
  EXPECT_FALSE(list.GrowTo(INT32_MAX));
}

}  // namespace
}  // namespace qz
