#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/page/tests/PageTestSupport.h"

namespace qz::test {
namespace {

// The answer's order of a large access list recorded out of order: by identifier, then
// property, for plain and odd property numbers, for identifiers close together and far
// apart, and for elements that share an identifier (kept apart in recording order).
class AccessListOrderTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    m_page = new CPage(nullptr, 0);
    for (int i = 0; i < 700; ++i) m_controls.push_back(AddTracked(m_page, 2, ("C" + std::to_string(i)).c_str()));
  }
  void TearDown() override {
    m_page->Release();
    EngineFixture::TearDown();
  }
  // Records every control with the properties in a shuffled order.
  void RecordShuffled(CAccessList& list, const std::vector<int32_t>& properties) {
    std::vector<std::pair<CElement*, int32_t>> pairs;
    for (CTrackedControl* control : m_controls) {
      for (int32_t property : properties) pairs.emplace_back(control, property);
    }
    std::shuffle(pairs.begin(), pairs.end(), std::mt19937(67));
    for (const auto& [element, property] : pairs) ASSERT_TRUE(list.Add(element, property));
  }
  // The order by identifier and property that the answer must have.
  static std::vector<CAccessList::CEntry> Expected(const CAccessList& list) {
    std::vector<CAccessList::CEntry> entries = list.Entries();
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      if (a.pElement->GetUniqueId() != b.pElement->GetUniqueId())
        return a.pElement->GetUniqueId() < b.pElement->GetUniqueId();
      return a.nProperty < b.nProperty;
    });
    return entries;
  }
  static bool SameOrder(const std::vector<CAccessList::CEntry>& a, const std::vector<CAccessList::CEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
      return x.pElement == y.pElement && x.nProperty == y.nProperty;
    });
  }

  CPage* m_page = nullptr;
  std::vector<CTrackedControl*> m_controls;
};

TEST_F(AccessListOrderTest, LargeListsSortByIdentifierThenProperty) {
  const struct {
    const char* what;
    std::vector<int32_t> properties;
    uint32_t idHigh;  // the controls' identifiers spread by this much (high word), 0 kept
  } cases[] = {
      {"one property", {38}, 0},
      {"plain properties", {-1, 5, 21, 136, 0}, 0},
      {"odd properties", {INT32_MIN, -2, 137, INT32_MAX, 38}, 0},
      {"identifiers far apart", {5, 21}, 0x40000000u},
      {"identifiers far apart, odd properties", {INT32_MIN, INT32_MAX}, 0x7FFFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.idHigh != 0) {
      for (size_t i = 0; i < m_controls.size(); ++i) {
        m_controls[i]->SetUniqueId(uint32_t(i * 7919u), uint32_t(i % 5) * c.idHigh);
      }
    }
    CAccessList list;
    RecordShuffled(list, c.properties);
    const std::vector<CAccessList::CEntry> expected = Expected(list);
    EXPECT_TRUE(SameOrder(list.Sorted(), expected));
    // Recorded in order already.
    CAccessList ordered;
    for (const auto& entry : expected) ordered.Add(entry.pElement, entry.nProperty);
    EXPECT_TRUE(SameOrder(ordered.Sorted(), expected));
  }
}

TEST_F(AccessListOrderTest, ElementsSharingAnIdentifierStayApartInRecordingOrder) {
  // Pairs of controls share an identifier; the second of each pair is recorded first.
  for (size_t i = 0; i < m_controls.size(); ++i) m_controls[i]->SetUniqueId(uint32_t(i / 2), 0);
  CAccessList list;
  for (size_t i = 0; i + 1 < m_controls.size(); i += 2) {
    list.Add(m_controls[i + 1], 21);
    list.Add(m_controls[i], 5);
    list.Add(m_controls[i + 1], 5);
  }
  const std::vector<CAccessList::CEntry> sorted = list.Sorted();
  ASSERT_EQ(sorted.size(), list.Size());
  for (size_t i = 0; i < sorted.size(); i += 3) {
    const size_t pair = i / 3 * 2;
    EXPECT_EQ(sorted[i].pElement, m_controls[pair + 1]);
    EXPECT_EQ(sorted[i].nProperty, 5);
    EXPECT_EQ(sorted[i + 1].pElement, m_controls[pair + 1]);
    EXPECT_EQ(sorted[i + 1].nProperty, 21);
    EXPECT_EQ(sorted[i + 2].pElement, m_controls[pair]);
  }
}

}  // namespace
}  // namespace qz::test
