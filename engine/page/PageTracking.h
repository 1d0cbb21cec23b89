#pragma once
// The page's change tracking during a request: the tracking state, the access list of
// the elements and properties the answer refreshes, and the pending list answer. Each
// property change is moved to the element and property the browser refreshes (the
// kind's refresh rule, then the property's), then recorded once per pair. The page
// owns it and forwards its tracking operations to it.
#include <cstdint>
#include <memory>

#include "engine/tracking/PropertyRef.h"

namespace qz {

class CElement;
class CPage;
class CXError;

class CPageTracking {
 public:
  // Tracking states.
  static constexpr int32_t kIdle = 0;
  static constexpr int32_t kPage = 1;
  static constexpr int32_t kProcedure = 2;
  static constexpr int32_t kSyncOnly = 3;

  explicit CPageTracking(CPage& page) : m_page(page) {}
  CPageTracking(const CPageTracking&) = delete;
  CPageTracking& operator=(const CPageTracking&) = delete;

  int32_t State() const { return m_nState; }
  // Whether changes of properties are recorded for the browser (states 1 and 2).
  bool RecordsChanges() const { return m_nState == kPage || m_nState == kProcedure; }
  // Leaves the state for idle and answers the state it had.
  int32_t TakeState() {
    const int32_t state = m_nState;
    m_nState = kIdle;
    return state;
  }

  // State 1 for a page request, when idle.
  void BeginRequest();
  // State 2 (element parts wanted) or 3 (synchronised variables only) for a browser
  // procedure call, when idle.
  void BeginProcedure(bool elementParts);
  // Back to idle; the access list and the pending list answer are released also when
  // the state is already idle (a failed answer write set it before the list could be
  // released).
  void End();
  void SetPendingListAnswer(CElement* control, const int32_t (&words)[10], const CXError* error);
  void ClearAccessList() { m_oAccessList.Clear(); }
  const CAccessList& AccessList() const { return m_oAccessList; }
  CPendingListAnswer* PendingListAnswer() const { return m_pPendingListAnswer.get(); }

  // Records a change for the browser (the decision procedure of change tracking).
  void RecordChange(CElement* element, const CPropertyRef& ref);

 private:
  // The stages of RecordChange: 2 go on, 1 record nothing, 0 refused.
  int32_t MoveToRefreshedElement(CElement*& element, CPropertyRef& ref);
  int32_t ApplyKindRule(CElement*& element, CPropertyRef& ref);
  int32_t ApplyPropertyRule(CElement*& element, CPropertyRef& ref);
  void RecordPair(CElement* element, const CPropertyRef& ref);

  CPage& m_page;
  int32_t m_nState = kIdle;
  CAccessList m_oAccessList;
  std::unique_ptr<CPendingListAnswer> m_pPendingListAnswer;
};

}  // namespace qz
