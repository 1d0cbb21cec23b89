/*
 * Checks that CElementMap calls Release once on each element it holds, both in ReleaseAll and in
 * its destructor, and that it can be filled again after being emptied.
 */
#include "foundation/containers/ElementMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz {
namespace {

struct CountedElement {
  int references = 1;
  void Release() { --references; }
};

TEST(ElementMapTest, ReleasesEveryElementWhenEmptiedOrDestroyed) {
  // Elements and keys are complete before the map receives pointers to them, and they outlive it,
  // so the counts can be read afterwards.
  std::vector<CountedElement> elements(40);
  std::vector<std::string> keys;
  for (size_t i = 0; i < elements.size(); ++i) keys.push_back("E" + std::to_string(i));
  {
    CElementMap<CountedElement> map;
    for (size_t i = 0; i < elements.size(); ++i) map.InsertElement(keys[i].c_str(), &elements[i]);
    EXPECT_EQ(map.FindElement("E7"), &elements[7]);
    EXPECT_EQ(map.FindElement("missing"), nullptr);
    map.ReleaseAll();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.SizeIndex(), -1);  // arrays freed
    EXPECT_EQ(map.IterationDepth(), 0);
    for (const CountedElement& e : elements) EXPECT_EQ(e.references, 0);

    map.InsertElement(keys[0].c_str(), &elements[0]);
    map.InsertElement(keys[1].c_str(), &elements[1]);
  }
  // The destructor released the two held again.
  EXPECT_EQ(elements[0].references, -1);
  // From 1 to 0 by ReleaseAll, then to -1 by the destructor; element 2 was not inserted again and
  // stays at 0.
  EXPECT_EQ(elements[1].references, -1);
  EXPECT_EQ(elements[2].references, 0);
}

}  // namespace
}  // namespace qz
