// The property rows published to the host: the table and the descriptor's rows agree
// with the declared types, flags and identifiers for every property number.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// The whole matrix as the host has always read it, byte for byte: the record published
// once (functions/tests/data/capability_matrix.bin, a byte per property and type code,
// property after property). A cell that the kinds' tables or the catalogue make
// otherwise shows here with its property and type; the record is not rewritten when a
// kind is built.
TEST(PropertyTableTest, CapabilityMatrixIsTheOnePublishedBefore) {
  std::ifstream file(std::string(QZ_SOURCE_DIR) + "/functions/tests/data/capability_matrix.bin", std::ios::binary);
  const std::vector<uint8_t> published{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_EQ(published.size(), sizeof(gstCapabilityMatrix.aby));
  const auto* matrix = reinterpret_cast<const uint8_t*>(QueryComponentDescriptor(5, 0));
  for (size_t at = 0; at < published.size(); ++at) {
    EXPECT_EQ(matrix[at], published[at]) << "property " << at / 134 << ", type " << at % 134;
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
