#pragma once
// The element tree walk: CElementVisitHelper carries a caller's visitor and a set of
// kind bits down a tree of elements. Each element's VisitChildren chooses, by the kind
// bits, which children or parts it visits, and visits them through the helper.
#include <cstdint>
#include <vector>

namespace qz {

class CElement;
class CElementFacade;
class IHostDataContext;

// The caller's visitor, asked about each element.
class IElementVisitor {
 public:
  // Operation 1: 1 skips the element's children, 2 stops the whole walk, anything
  // else goes on.
  virtual int32_t VisitFacade(CElementFacade* facade) = 0;
  // Operation 2: an element that keeps a data context of its own (a page, an internal
  // page whose hosted page has an independent one), after its children. 2 stops the
  // whole walk, anything else goes on. A visitor that does not look for data contexts
  // leaves it.
  virtual int32_t VisitDataContext(CElementFacade* /*facade*/, IHostDataContext* /*context*/) { return 0; }

 protected:
  ~IElementVisitor() = default;
};

// An element that keeps a data context of its own (a page, an internal page whose
// hosted page has an independent one): the walk shows that context to the visitor,
// with the element's facade, after the element's children.
class IVisitedDataContext {
 public:
  // The context to show; null when the element has none now.
  virtual IHostDataContext* GetVisitedDataContext() = 0;

 protected:
  ~IVisitedDataContext() = default;
};

inline constexpr int32_t kVisitSkipChildren = 1;
inline constexpr int32_t kVisitStop = 2;

class CElementVisitHelper {
 public:
  // Bit n of the kind set is bit n mod 32 of word n / 32. Bit 7 of the first word keeps
  // the first element from the visitor.
  CElementVisitHelper(IElementVisitor& visitor, std::vector<uint32_t> kinds)
      : m_visitor(visitor), m_kinds(std::move(kinds)) {}
  virtual ~CElementVisitHelper() = default;

  virtual int32_t VisitRoot(CElement* element);                           // 1
  virtual int32_t VisitElement(CElement* element);                        // 2
  virtual int32_t VisitElementWith(CElement* element, int32_t context);   // 3
  virtual bool HasKind(int32_t n) const;                                  // 4

  // 2 when the walk went on to the end of this element, 0 when it stopped.
  int32_t Visit(CElement* element, int32_t context, bool skip);
  // Hands the element's facade with the data context to the visitor: 0 when the
  // visitor stopped the walk, else 2.
  int32_t VisitDataContext(CElement* element, IHostDataContext* context);

 private:
  IElementVisitor& m_visitor;
  std::vector<uint32_t> m_kinds;
};

}  // namespace qz
