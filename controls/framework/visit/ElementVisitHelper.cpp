/*
 * Walks an element tree for a visitor, showing an element's facade first, then its children, then
 * any data context it keeps. The public entry points all end in Visit, and children come back into
 * the helper through VisitChildren. An answer of 0 travels up and ends the walk.
 */
#include "controls/framework/visit/ElementVisitHelper.h"

#include "controls/framework/element/Element.h"
#include "controls/framework/facades/ElementFacade.h"

namespace qz {

int32_t CElementVisitHelper::VisitRoot(CElement* element) {
  const bool skip = !m_kinds.empty() && (m_kinds[0] & 0x80u) != 0;
  return Visit(element, 0, skip);
}

int32_t CElementVisitHelper::VisitElement(CElement* element) { return Visit(element, 0, false); }

int32_t CElementVisitHelper::VisitElementWith(CElement* element, int32_t context) {
  return Visit(element, context, false);
}

bool CElementVisitHelper::HasKind(int32_t n) const {
  if (n < 0) return false;
  const auto word = static_cast<size_t>(n / 32);
  // Kind 39 is bit 7 of word 1; kinds beyond the stored words count as absent.
  return word < m_kinds.size() && (m_kinds[word] >> (n % 32) & 1u) != 0;
}

int32_t CElementVisitHelper::Visit(CElement* element, int32_t context, bool skip) {
  if (!element) return 2;
  if (!skip) {
    CElementFacade* facade = element->GetFacade();
    const int32_t answer = m_visitor.VisitFacade(facade);
    facade->Release();
    // Skipping also passes over this element's data context, but 2 lets its siblings go on.
    if (answer == kVisitSkipChildren) return 2;
    if (answer == kVisitStop) return 0;
  }
  if (element->VisitChildren(*this, context) == 0) return 0;
  auto* own = dynamic_cast<IVisitedDataContext*>(element);
  return own ? VisitDataContext(element, own->GetVisitedDataContext()) : 2;
}

int32_t CElementVisitHelper::VisitDataContext(CElement* element, IHostDataContext* context) {
  if (!element || !context) return 2;
  CElementFacade* facade = element->GetFacade();
  const int32_t answer = m_visitor.VisitDataContext(facade, context);
  facade->Release();
  return answer == kVisitStop ? 0 : 2;
}

}  // namespace qz
