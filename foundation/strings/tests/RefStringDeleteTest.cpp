/*
 * Checks that deleting a range from a shared, reference-counted text clips a count running past
 * the end, ignores a negative start, a start at the end and a count of zero or less, and leaves
 * another holder's text as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/strings/RefString.h"

namespace qz {
namespace {

TEST(RefStringDeleteTest, RemovesWithinTheTextOnly) {
  struct Case {
    int32_t start;
    int32_t count;
    const char16_t* left;
  };
  for (const Case& c : {Case{2, 10, u"ab"}, Case{0, 6, u""}, Case{6, 1, u"abcdef"}, Case{-1, 2, u"abcdef"},
                        Case{1, 2, u"adef"}, Case{0, 0, u"abcdef"}, Case{2, -3, u"abcdef"}}) {
    CRefString text(u"abcdef");
    // The second holder exists before the call, so a delete done in place would show here.
    const CRefString shared = text;
    (void)text.Delete(c.start, c.count);
    EXPECT_EQ(std::u16string(text.GetText()), c.left) << c.start << " " << c.count;
    EXPECT_EQ(std::u16string(shared.GetText()), u"abcdef");  // copy on write
  }
  CRefString all(u"abc");
  (void)all.Delete(0, 3);
  EXPECT_TRUE(all.IsEmpty());
  CRefString empty;
  (void)empty.Delete(0, 1);
  EXPECT_TRUE(empty.IsEmpty());
}

}  // namespace
}  // namespace qz
