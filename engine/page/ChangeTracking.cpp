// The page's change tracking during AJAX requests: each property change is moved to
// the element and property the browser refreshes, then recorded once per pair.
#include "engine/page/PageTracking.h"

#include "controls/framework/control/Control.h"
#include "controls/framework/element/ElementErrors.h"
#include "controls/framework/element/KeptState.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "engine/page/Page.h"
#include "engine/page/PageRules.h"
#include "engine/tracking/KindRefreshRule.h"
#include "engine/tracking/TrackedKind.h"
#include "foundation/errors/ErrorTable.h"

namespace qz {

namespace {

// A refusal ends in a warning, nothing drops the change silently, and only an acceptance goes on
// to the next stage.
constexpr int32_t kRefuse = kRefreshRefused;
constexpr int32_t kNothing = kRefreshNothing;
constexpr int32_t kAccept = kRefreshAccepted;

// The page as the kinds' refresh rules see it.
class CPageRefreshContext final : public IRefreshContext {
 public:
  explicit CPageRefreshContext(CPage& page) : m_page(page) {}
  void RecordChange(CElement* element, const CPropertyRef& ref) override { m_page.RecordChange(element, ref); }
  uint32_t GetFormat() const override { return m_page.GetFormat(); }

 private:
  CPage& m_page;
};

}  // namespace

// A begin inside a running request or procedure does nothing, so the pairs recorded so far stay
// and the outer state holds until End.
void CPageTracking::BeginRequest() {
  if (m_nState != kIdle) return;
  m_oAccessList.Clear();
  m_nState = kPage;
}

// Without element parts the state is kSyncOnly, in which the property setters' marking calls pass
// no change on.
void CPageTracking::BeginProcedure(bool elementParts) {
  if (m_nState != kIdle) return;
  m_oAccessList.Clear();
  m_nState = elementParts ? kProcedure : kSyncOnly;
}

void CPageTracking::End() {
  m_oAccessList.Clear();
  m_pPendingListAnswer.reset();
  m_nState = kIdle;
}

// Holds one answer at most: an equal one leaves the held object in place, a different one replaces
// it.
void CPageTracking::SetPendingListAnswer(CElement* control, const int32_t (&words)[10], const CXError* error) {
  auto answer = std::make_unique<CPendingListAnswer>(control, words, error);
  if (m_pPendingListAnswer && m_pPendingListAnswer->SameAs(*answer)) return;
  m_pPendingListAnswer = std::move(answer);
}

// Runs the change through three stages, each of which may rewrite the element and the property in
// place; the pair left at the end is what gets recorded. Stage 3 calls back in here for further
// properties, so the function must stay re-entrant.
void CPageTracking::RecordChange(CElement* element, const CPropertyRef& given) {
  if (!element) return;
  CElement* reported = element;
  CPropertyRef ref = given;
  int32_t result = MoveToRefreshedElement(element, ref);
  if (result == kAccept) result = ApplyKindRule(element, ref);
  if (result == kAccept) result = ApplyPropertyRule(element, ref);
  if (result == kRefuse) {
    // The warning names the element and property the caller changed, since the stages may have
    // moved both by now.
    ReportControlError(reported, m_page.IsActive(), given.m_nProperty, nullptr, errors::kWarnUntrackedChange);
    return;
  }
  if (result == kNothing || !element) return;
  RecordPair(element, ref);
}

void CPageTracking::RecordPair(CElement* element, const CPropertyRef& ref) {
  const char* alias = element->GetAlias();
  if (!alias || !*alias) return;
  m_oAccessList.Add(element, ref.m_nProperty);
  element->OnAccessBegin(ref);
  const int32_t property = ref.m_nProperty;
  // What changes in a list can change what its pagers show, so their value is recorded too; frame
  // properties, the caption and the tooltip leave them alone. Each pager goes through all the
  // stages, as a change of its own would.
  if (IsListLikeKind(element->GetTypeCode()) && !IsPropertyInClass(property, kPropClassesFrame) &&
      property != kPropCaption && property != kPropTooltip) {
    for (CElement* pager : m_page.PagersOf(element)) RecordChange(pager, CPropertyRef::Plain(kPropValue));
  }
}

// Stage 1: changes of rows, items and parts move to the element that shows them (each
// kind's rule says where); an element inside a table row is then refreshed with its
// table.
int32_t CPageTracking::MoveToRefreshedElement(CElement*& element, CPropertyRef& ref) {
  CPageRefreshContext context(m_page);
  const int32_t result = RefreshRuleOf(element).MoveToShown(context, element, ref);
  // The rule has settled the place for good: the owners are not searched for a table, but stages 2
  // and 3 still run.
  if (result == kRefreshAcceptedHere) return kAccept;
  if (result != kAccept || ref.m_nProperty == kPropHint) return result;
  // The nearest table above decides; the walk ends at the page, which is no candidate itself.
  for (CElement* up = element->GetOwner(); up && up != &m_page; up = up->GetOwner()) {
    if (refresh::IsTableElement(up)) return RefreshRuleOf(element).InTableRow(context, element, ref, up);
  }
  return kAccept;
}

// Stage 2: what each kind lets the browser refresh.
int32_t CPageTracking::ApplyKindRule(CElement*& element, CPropertyRef& ref) {
  CPageRefreshContext context(m_page);
  // The rule is looked up afresh, because stage 1 may have moved the change: one that went from a
  // row to its table gets the table's rule.
  return RefreshRuleOf(element).Apply(context, element, ref);
}

// Stage 3: what the browser can refresh of each property.
int32_t CPageTracking::ApplyPropertyRule(CElement*& element, CPropertyRef& ref) {
  // A reference into ref: assigning p renames the property that RecordPair will record.
  int32_t& p = ref.m_nProperty;
  const int32_t type = element->GetTypeCode();
  if (p < -1 || p >= kPropertyNumberCount) return kAccept;
  // clang-format off
  if (refresh::IsOneOf(p, {-1, kPropValue, kPropSecondText, kPropHeight, kPropWidth, kPropColour, kPropBackColour,
                           kPropVisible, kPropDisplayedValue, kPropThirdText, kPropImage, kPropTooltip,
                           kPropPositionX, kPropPositionY, kPropMouseCursor, kPropHint, kPropMinimum, kPropMaximum,
                           kPropCalendarButton, kPropHtmlHeader, kPropHtmlFooter, kPropUpperValue, kPropHtmlCaption,
                           kPropHtmlClass, kPropAlternativeText, kPropPlane, kPropBackImage, kPropGaugeColour,
                           kPropTitleTooltip}) ||
      refresh::InRange(p, kPropFontBold, kPropVerticalAlignment)) {
    return kAccept;
  }
  // clang-format on
  switch (p) {
    case kPropCaption:
      if (element->AsImage()) p = kPropAlternativeText;
      return kAccept;
    case kPropInputCurrency: case kPropStorageFormat:
      p = kPropDisplayedValue;
      return kAccept;
    case kPropState:
      // Recorded by a nested pass of its own, so the visible pair enters ahead of the state pair.
      RecordChange(element, CPropertyRef::Plain(kPropVisible));
      return kAccept;
    case kPropGroups:
      element = &m_page;
      return kAccept;
    case kPropUrl: return HasKindFlag(type, kKindLinkTarget) ? kAccept : kRefuse;
    case kPropFont:
      for (int32_t part :
           {kPropFontBold, kPropFontItalic, kPropFontName, kPropFontUnderlined, kPropFontSize, kPropColour}) {
        RecordChange(element, ref.WithProperty(part));
      }
      return kRefuse;
    case kPropSelected: return HasKindFlag(type, kKindSelectable) ? kAccept : kRefuse;
    case kPropContent:
      if (type != kTypeEdit) p = -1;
      return kAccept;
    case kPropCollapsed: case kPropDisplayKind: case kPropLowerValue:
      p = kPropValue;
      return kAccept;
    case kPropImageMode:
      if (!element->AsImage()) return kRefuse;
      p = kPropValue;
      return kAccept;
    case kPropEnabled: case kPropGreyed:
      // The new number does not run through the switch again, so this records the state alone,
      // without the visible pair that a change of kPropState brings.
      p = kPropState;
      return kAccept;
    default:
      break;
  }
  // clang-format off
  if (refresh::IsOneOf(p, {kPropSourceName, kPropBrowseItem, kPropDisplayItem, kPropFilterValue, kPropRowsPerPage,
                           kPropSortable, kPropCompareOptions, kPropFirstDayOfWeek, kPropAppointmentsEditable,
                           kPropOrganizerBit0, kPropOrganizerBit2, kPropNoTitleEditOnCreate, kPropFilterOperator,
                           kPropTokenSeparator, kPropDuplicateTokens, kPropTokens, kPropTokensRemovable}) ||
      refresh::InRange(p, kPropVertical, kPropFirstParameter) ||
      refresh::InRange(p, kPropMapSetting, kPropCrosshairThickness)) {
    // These share the number -1, so changing the rows per page and then the filter value of one
    // element leaves a single pair.
    p = -1;
    return kAccept;
  }
  // clang-format on
  return kRefuse;
}

// ---- the marking calls of the property setters -----------------------------------------------------

int32_t MarkPropertyRefModified(CElement* element, const CPropertyRef& ref) {
  // Comes before every exit, so the kept state is dropped even when no tracking runs and nothing
  // gets recorded.
  ForgetKeptState(element);
  if (!element || HasHostFlag4()) return 0;
  IPageSite* page = element->GetPage();
  if (!page) return 0;
  const int32_t state = page->GetRunMode();
  // Idle and kSyncOnly record nothing. The page turns the change back into a reference and sends
  // it through RecordChange.
  if (state == CPageTracking::kPage || state == CPageTracking::kProcedure) page->RecordPropertyChange(element, ref.ToChange());
  return 0;
}

int32_t MarkPropertyModified(CElement* element, int32_t property) {
  ForgetKeptState(element);
  if (!element || HasHostFlag4()) return 0;
  if (refresh::IsRefreshPending(element)) return 0;
  return MarkPropertyRefModified(element, CPropertyRef::Plain(property));
}

}  // namespace qz
