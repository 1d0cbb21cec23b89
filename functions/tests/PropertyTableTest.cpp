// The property rows published to the host: the table and the descriptor's rows agree
// with the declared types, flags and identifiers for every property number.
#include <gtest/gtest.h>

#include <vector>
#include <map>
#include <utility>

#include "controls/framework/registry/PropertyTable.h"
#include "functions/ComponentDescriptor.h"

namespace qz {
namespace {

// The declared types, written as ranges the way they are listed for the host.
std::map<uint32_t, uint32_t> ExpectedTypes() {
  using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;
  const std::pair<uint32_t, Ranges> lists[] = {
      {1, {{13, 13}, {15, 15}, {18, 19}, {26, 26}, {29, 29}, {31, 31}, {40, 40}, {48, 48}, {50, 50}, {55, 55},
           {57, 57}, {66, 66}, {69, 69}, {92, 95}, {116, 117}, {125, 125}, {132, 132}, {134, 134}, {136, 136}}},
      {8, {{2, 2}, {5, 12}, {14, 14}, {37, 37}, {41, 42}, {52, 54}, {56, 56}, {67, 67}, {71, 71}, {73, 74},
           {76, 76}, {80, 84}, {91, 91}, {98, 102}, {104, 105}, {107, 107}, {110, 112}, {114, 114}, {123, 124},
           {126, 129}}},
      {31, {{1, 1}, {3, 4}, {16, 16}, {28, 28}, {34, 36}, {43, 43}, {47, 47}, {51, 51}, {60, 60}, {64, 65},
            {68, 68}, {72, 72}, {89, 90}, {97, 97}, {103, 103}, {108, 109}, {115, 115}, {118, 118}, {122, 122}}},
      {65, {{46, 46}}},
      {121, {{0, 0}, {20, 20}, {22, 25}, {27, 27}, {32, 33}, {49, 49}, {62, 62}, {87, 88}, {106, 106}}},
      {122, {{77, 79}}},
      {130, {{17, 17}, {21, 21}, {30, 30}, {38, 39}, {44, 45}, {58, 59}, {61, 61}, {63, 63}, {70, 70}, {85, 86},
             {96, 96}, {113, 113}, {119, 121}, {131, 131}, {133, 133}}},
      {131, {{130, 130}}},
      {0x6006F, {{75, 75}}},
      {0x70085, {{135, 135}}},
  };
  std::map<uint32_t, uint32_t> types;
  for (const auto& [type, ranges] : lists) {
    for (const auto& [first, last] : ranges) {
      for (uint32_t p = first; p <= last; ++p) EXPECT_TRUE(types.emplace(p, type).second) << p;
    }
  }
  return types;
}

TEST(PropertyTableTest, EveryRowAndTheDescriptorRowsMatchTheNumbering) {
  const std::map<uint32_t, uint32_t> types = ExpectedTypes();
  ASSERT_EQ(types.size(), 137u);
  ASSERT_EQ(QueryComponentDescriptor(24, 0), 137);
  const auto* published = reinterpret_cast<const CPropertyRow*>(QueryComponentDescriptor(23, 0));
  ASSERT_EQ(published, gstPropertyTable);
  for (uint32_t p = 0; p < 137; ++p) {
    const uint32_t flags = p == 73 ? 0x01200200u : p == 85 ? 0x03204200u : 0x03200200u;
    const uint32_t expected[7] = {851 + p, 0, 0, flags, 0x80, types.at(p), p | 0x1F0000u};
    const uint32_t actual[7] = {published[p].nNameIdentifier, published[p].nZero1, published[p].nZero2,
                                published[p].nFlags, published[p].nWord80, published[p].nDeclaredType,
                                published[p].nPacked};
    for (int w = 0; w < 7; ++w) EXPECT_EQ(actual[w], expected[w]) << "property " << p << " word " << w + 1;
  }
}

TEST(PropertyTableTest, CapabilityMatrixHoldsTheKnownCellsOnly) {
  const auto* matrix = reinterpret_cast<const uint8_t*>(QueryComponentDescriptor(5, 0));
  ASSERT_EQ(matrix, gstCapabilityMatrix.aby);
  auto cell = [&](uint32_t p, uint32_t t) { return matrix[p * 134 + t]; };
  EXPECT_EQ(cell(0, 1), 7);
  EXPECT_EQ(cell(1, 1), 15);
  EXPECT_EQ(cell(2, 1), 5);
  EXPECT_EQ(cell(3, 1), 15);
  for (uint32_t p = 0; p < 137; ++p) EXPECT_EQ(cell(p, 0), 0) << p;  // groups
}

// The whole matrix as the host has always read it: every cell that is not 0, as
// property, cell and the type codes that have it. A cell that the kinds' tables or the
// catalogue make otherwise shows here with its property and type.
TEST(PropertyTableTest, CapabilityMatrixIsTheOnePublishedBefore) {
  struct CCells {
    uint32_t nProperty;
    uint8_t byCell;
    std::vector<uint32_t> types;
  };
  const CCells cells[] = {
      {0, 7, {1}},
      {1, 15, {1, 2, 5, 6, 7, 8, 10, 12, 14, 15, 16, 19, 20, 22, 26, 27, 34, 46, 48, 56, 72, 73, 79, 83, 85, 91, 100, 109, 132}},
      {2, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 31, 32, 33, 34, 35, 39, 40, 42, 43, 44, 45, 46, 47, 48, 49, 55, 56, 57, 58, 64, 65, 68, 72, 73, 76, 77, 78, 79, 80, 82, 83, 84, 85, 90, 91, 92, 100, 101, 103, 105, 109, 111, 117, 121, 122, 126, 132}},
      {3, 15, {1, 3, 5, 6, 8, 9, 12, 13, 17, 20, 22, 26, 56, 132}},
      {6, 15, {56}},
      {7, 15, {2, 9}},
      {8, 15, {2}},
      {9, 15, {2}},
      {10, 15, {9, 56}},
      {11, 15, {9, 56}},
      {13, 15, {9}},
      {14, 15, {5, 6, 7, 9, 14, 73, 132}},
      {15, 15, {7, 14, 73}},
      {19, 15, {2}},
      {20, 15, {56}},
      {21, 15, {2, 3, 7, 8, 10, 14, 15, 20, 22, 26, 27, 83, 85}},
      {22, 15, {7, 14, 39, 84, 109}},
      {23, 15, {7, 9, 14, 39, 84, 109}},
      {24, 15, {7, 9, 14}},
      {25, 15, {7, 14}},
      {26, 15, {7, 14}},
      {28, 15, {7, 14}},
      {29, 15, {7, 14}},
      {30, 15, {7, 9, 14}},
      {31, 15, {7, 8, 14, 20, 22, 26}},
      {32, 15, {2}},
      {34, 15, {8, 20, 22, 26, 79, 85}},
      {36, 15, {7, 14}},
      {37, 15, {9}},
      {38, 15, {4, 16, 27}},
      {40, 15, {56}},
      {53, 15, {56, 91}},
      {54, 15, {56, 91}},
      {56, 15, {7, 8, 14, 20, 22, 26, 56}},
      {57, 15, {56}},
      {58, 15, {2}},
      {61, 15, {133}},
      {63, 15, {7, 14, 73}},
      {64, 15, {72, 83, 85, 100}},
      {65, 15, {72, 83, 85, 100}},
      {66, 5, {2}},
      {67, 15, {7, 14}},
      {68, 15, {26}},
      {69, 15, {7, 73}},
      {70, 15, {73}},
      {72, 15, {35, 65, 66}},
      {73, 15, {8, 20, 22, 26}},
      {74, 15, {72, 83, 100}},
      {82, 15, {85}},
      {87, 15, {35, 66}},
      {88, 15, {35, 66}},
      {89, 15, {72}},
      {90, 15, {72}},
      {96, 15, {3, 12, 17, 109}},
      {97, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 31, 32, 33, 34, 35, 39, 40, 42, 43, 44, 45, 46, 47, 48, 55, 56, 57, 58, 65, 68, 72, 73, 76, 77, 78, 79, 80, 82, 83, 84, 85, 90, 91, 92, 100, 101, 103, 105, 109, 111, 117, 121, 122, 126, 132}},
      {98, 15, {9, 11, 56, 77}},
      {100, 15, {5, 6, 9, 11, 77}},
      {109, 15, {11, 77}},
      {114, 15, {8, 20, 22, 26}},
      {115, 15, {8, 20, 22, 26}},
      {123, 15, {83}},
      {127, 15, {34}},
      {130, 5, {2}},
      {131, 15, {56}},
      {132, 15, {2}},
      {133, 15, {2}},
      {134, 15, {2}},
      {135, 5, {2}},
      {136, 15, {2}},
  };
  std::vector<uint8_t> expected(137 * 134, 0);
  for (const CCells& row : cells) {
    for (uint32_t type : row.types) expected[row.nProperty * 134 + type] = row.byCell;
  }
  const auto* matrix = reinterpret_cast<const uint8_t*>(QueryComponentDescriptor(5, 0));
  for (uint32_t p = 0; p < 137; ++p) {
    for (uint32_t t = 0; t < 134; ++t) {
      EXPECT_EQ(matrix[p * 134 + t], expected[p * 134 + t]) << "property " << p << ", type " << t;
    }
  }
}

TEST(PropertyTableTest, ListNamesFollowThePageNameTable) {
  EXPECT_EQ(std::u16string(GetPropertyListName(12)), u"ETAT");
  EXPECT_EQ(std::u16string(GetPropertyListName(120)), u"PROP_CODEHTML");
  EXPECT_EQ(GetPropertyListName(2), nullptr);
  EXPECT_EQ(GetPropertyListName(137), nullptr);
  EXPECT_EQ(GetPropertyListName(-1), nullptr);
}

}  // namespace
}  // namespace qz
