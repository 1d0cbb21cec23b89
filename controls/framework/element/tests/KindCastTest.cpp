// Casts of elements to the interfaces of their kinds, remembered per class.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "controls/framework/element/KindCast.h"
#include "controls/framework/element/tests/ElementTestSupport.h"

namespace qz::test {
namespace {

class IFirstKind {
 public:
  virtual ~IFirstKind() = default;
  virtual int First() { return 1; }
};
class ISecondKind {
 public:
  virtual ~ISecondKind() = default;
  virtual int Second() { return 2; }
};

// Classes enough to share the cast table's slots: every third casts to the first kind,
// every other to the second, in different orders of bases.
template <int N>
class CNumbered final : public CTestElement,
                        public std::conditional_t<N % 3 == 0, IFirstKind, std::monostate>,
                        public std::conditional_t<N % 2 == 0, ISecondKind, std::tuple<>> {
 public:
  CNumbered() : CTestElement(nullptr, u"N", N) {}
};

// A class holding two element parts: each part casts to the one first kind.
class CLeftPart : public CTestElement, public IFirstKind {
 public:
  CLeftPart() : CTestElement(nullptr, u"L") {}
};
class CRightPart : public CTestElement {
 public:
  CRightPart() : CTestElement(nullptr, u"R") {}
};
class CTwoParts final : public CRightPart, public CLeftPart {};

TEST(KindCastTest, AnswersWhatTheCastAnswersForEveryClassAndPart) {
  std::vector<std::unique_ptr<CTestElement>> owned;
  [&]<int... N>(std::integer_sequence<int, N...>) {
    (owned.emplace_back(new CNumbered<N>), ...);
  }(std::make_integer_sequence<int, 13>());
  auto* two = new CTwoParts;
  std::vector<CElement*> elements;
  for (auto& element : owned) elements.push_back(element.get());
  elements.push_back(static_cast<CRightPart*>(two));
  elements.push_back(static_cast<CLeftPart*>(two));
  // Each class's second element too: the answer is the other object's part.
  std::vector<std::unique_ptr<CTestElement>> again;
  again.emplace_back(new CNumbered<3>);
  again.emplace_back(new CNumbered<4>);
  for (auto& element : again) elements.push_back(element.get());

  for (int round = 0; round < 3; ++round) {
    for (CElement* element : elements) {
      SCOPED_TRACE(element->GetTypeCode());
      EXPECT_EQ(KindCast<IFirstKind>(element), dynamic_cast<IFirstKind*>(element));
      EXPECT_EQ(KindCast<ISecondKind>(element), dynamic_cast<ISecondKind*>(element));
    }
  }
  EXPECT_EQ(KindCast<IFirstKind>(static_cast<CRightPart*>(two))->First(), 1);
  EXPECT_EQ(KindCast<IFirstKind>(nullptr), nullptr);
  delete static_cast<CLeftPart*>(two);
}

}  // namespace
}  // namespace qz::test
