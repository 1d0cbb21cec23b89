// The page's change tracking during AJAX requests: each property change is moved to
// the element and property the browser refreshes, then recorded once per pair.
#include <initializer_list>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/ElementErrors.h"
#include "engine/page/Page.h"
#include "engine/page/PageRules.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

namespace {

constexpr int32_t kRefuse = 0;
constexpr int32_t kNothing = 1;
constexpr int32_t kAccept = 2;
constexpr uint32_t kFormatCaptionRefresh = 7153;

bool IsOneOf(int32_t value, std::initializer_list<int32_t> list) {
  for (int32_t item : list) {
    if (item == value) return true;
  }
  return false;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

ITrackedKind* TrackedKindOf(CElement* element) { return element ? dynamic_cast<ITrackedKind*>(element) : nullptr; }

// Tables answer the table cast; until every table kind is built, the table type codes
// count as well.
bool IsTableElement(CElement* element) {
  return element && (element->AsTable() || IsOneOf(element->GetTypeCode(), {9, 35}));
}

bool IsListLike(int32_t type) { return IsOneOf(type, {9, 11, 77, 35}); }

bool IsRefreshPending(CElement* element) {
  CControl* control = element ? element->AsControl() : nullptr;
  CRefreshRecord* record = control ? control->GetRefreshRecord() : nullptr;
  return record && record->bPending;
}

uint32_t OptionsOf(CElement* element) {
  ITrackedKind* kind = TrackedKindOf(element);
  return kind ? kind->GetTrackingOptions() : 0;
}

}  // namespace

void CPage::BeginRequestTracking() {
  if (m_nTracking != kTrackIdle) return;
  m_oAccessList.Clear();
  m_nTracking = kTrackPage;
}

void CPage::BeginProcedureTracking(bool elementParts) {
  if (m_nTracking != kTrackIdle) return;
  m_oAccessList.Clear();
  m_nTracking = elementParts ? kTrackProcedure : kTrackSyncOnly;
}

void CPage::EndRequestTracking() {
  // Released also when the state is already 0 (a failed answer write set it before
  // the list could be released).
  m_oAccessList.Clear();
  m_pPendingListAnswer.reset();
  if (m_nTracking == kTrackIdle) return;
  m_nTracking = kTrackIdle;
}

void CPage::SetPendingListAnswer(CElement* control, const int32_t (&words)[10], const CXError* error) {
  auto answer = std::make_unique<CPendingListAnswer>(control, words, error);
  if (m_pPendingListAnswer && m_pPendingListAnswer->SameAs(*answer)) return;
  m_pPendingListAnswer = std::move(answer);
}

void CPage::RecordChange(CElement* element, const CPropertyRef& given) {
  if (!element) return;
  CElement* reported = element;
  CPropertyRef ref = given;
  int32_t result = MoveToRefreshedElement(element, ref);
  if (result == kAccept) result = ApplyKindRule(element, ref);
  if (result == kAccept) result = ApplyPropertyRule(element, ref);
  if (result == kRefuse) {
    ReportControlError(reported, IsActive(), given.m_nProperty, nullptr, kErrUntrackedChange);
    return;
  }
  if (result == kNothing || !element) return;
  RecordPair(element, ref);
}

void CPage::RecordPair(CElement* element, const CPropertyRef& ref) {
  const char* alias = element->GetAlias();
  if (!alias || !*alias) return;
  m_oAccessList.Add(element, ref.m_nProperty);
  element->OnAccessBegin(ref);
  const int32_t property = ref.m_nProperty;
  if (IsListLike(element->GetTypeCode()) && !IsPropertyInClass(property, 15) && property != 3 && property != 39) {
    for (CElement* pager : PagersOf(element)) RecordChange(pager, CPropertyRef::Plain(1));
  }
}

// Stage 1: changes of rows, items and parts move to the element that shows them.
int32_t CPage::MoveToRefreshedElement(CElement*& element, CPropertyRef& ref) {
  CElement* owner = element->GetOwner();
  const int32_t type = element->GetTypeCode();
  const int32_t property = ref.m_nProperty;
  auto moveTo = [&](CElement* target, const CPropertyRef& newRef) {
    element = target;
    ref = newRef;
    return target ? kAccept : kNothing;
  };
  int32_t result = kAccept;
  switch (type) {
    case 14: {
      CElement* enclosing = element->FindEnclosing(0);
      if (enclosing && IsOneOf(enclosing->GetTypeCode(), {9, 35})) result = moveTo(enclosing, CPropertyRef::Form2(-1));
      break;
    }
    case 41:
    case 56:
    case 68:
      if (property == 1 || property == 21) {
        ITrackedKind* kind = TrackedKindOf(owner);
        result = moveTo(owner, CPropertyRef::Form0(kind ? kind->GetCurrentRow() : -1, -1));
      } else if (property == 39) {
        result = moveTo(owner, ref);
      } else if (IsOneOf(property, {3, 17, 131})) {
      } else if (property == 10 || InRange(property, 46, 51) || property == 53 || property == 54) {
        ITrackedKind* kind = TrackedKindOf(owner);
        if (!(IsTableElement(owner) && kind && kind->GetAjaxModeWord() == 1)) {
          result = moveTo(owner, CPropertyRef::Form2(-1));
        }
      } else if (property == 18) {
        if (owner) RecordChange(owner, CPropertyRef::Form2(-1));
      } else {
        result = moveTo(owner, CPropertyRef::Form2(-1));
      }
      break;
    case 50:
    case 52:
    case 123:
    case 133:
      result = moveTo(owner, ref.WithProperty(-1));
      break;
    case 51: {
      int32_t moved = 1;
      if (property == 3 || property == 96) moved = m_nFormat >= kFormatCaptionRefresh ? -1 : 1;
      result = moveTo(owner, ref.WithProperty(moved));
      break;
    }
    case 53:
    case 66: {
      ITrackedKind* kind = TrackedKindOf(element);
      const int64_t row = kind ? kind->GetRowIndex() : -1;
      result = moveTo(owner, property == 18 ? CPropertyRef::Form1(row, -1) : CPropertyRef::Form0(row, -1));
      break;
    }
    case 54:
    case 67: {
      ITrackedKind* kind = TrackedKindOf(element);
      CElement* table = owner;
      while (table && !IsTableElement(table)) table = table->GetOwner();
      result = moveTo(table, CPropertyRef::Form0(kind ? kind->GetRowIndex() : -1, -1));
      break;
    }
    case 59:
      result = moveTo(owner, ref.WithProperty(-1));
      break;
    case 64:
      return moveTo(owner, CPropertyRef::Plain(21));
    case 65:
      result = moveTo(owner, CPropertyRef::Form2(-1));
      break;
    case 69:
    case 101:
      return moveTo(owner, ref.WithProperty(-1));
    default:
      break;
  }
  if (result != kAccept || ref.m_nProperty == 58) return result;
  // An element inside a table row is refreshed with its table.
  for (CElement* up = element->GetOwner(); up && up != this; up = up->GetOwner()) {
    if (!IsTableElement(up)) continue;
    CElement* calendarOwner = element->GetOwner();
    if (element->GetTypeCode() == 47 && calendarOwner && calendarOwner->GetTypeCode() == 2) {
      return IsRefreshPending(element) ? kNothing : kAccept;
    }
    element = up;
    ref = CPropertyRef::Form2(-1);
    return kAccept;
  }
  return kAccept;
}

// Stage 2: what each kind lets the browser refresh.
int32_t CPage::ApplyKindRule(CElement*& element, CPropertyRef& ref) {
  int32_t& p = ref.m_nProperty;
  const int32_t type = element->GetTypeCode();
  auto classOr = [&](uint32_t mask) { return IsPropertyInClass(p, mask) ? kAccept : kRefuse; };
  switch (type) {
    case 1:
      if (p == 1 || p == 17) p = 3;
      return kAccept;
    case 2:
    case 10:
      if (p == 1) p = 21;
      if (p == 21) {
        const uint32_t options = OptionsOf(element);
        if (options & 0x8) return kNothing;
        if (options & (0x400 | 0x2)) RecordChange(element, CPropertyRef::Plain(-1));
        return kAccept;
      }
      if (IsOneOf(p, {12, 116, 117})) {
        ITrackedKind* kind = TrackedKindOf(element);
        if (CElement* popup = kind ? kind->GetCalendarPopup() : nullptr) RecordChange(popup, CPropertyRef::Plain(12));
      }
      return kAccept;
    case 3: case 6: case 7: case 14: case 17: case 50: case 51: case 52: case 53: case 54: case 59:
    case 65: case 66: case 67: case 79: case 82: case 91: case 121: case 122: case 123: case 133:
      return kAccept;
    case 4:
      if (p == 1) p = 3;
      return kAccept;
    case 5: case 92: case 132:
      if (p == 1) p = -1;
      return kAccept;
    case 8: case 22: case 26: {
      ITrackedKind* kind = TrackedKindOf(element);
      if ((p == 1 || p == 34) && kind && kind->IsAnimationOn()) p = -1;
      return kAccept;
    }
    case 9: case 35:
      if (p == 3 || p == 17) {
        p = 3;
        return kAccept;
      }
      [[fallthrough]];
    case 11: case 77:
      if (p == -1) {
        if (!IsOneOf(ref.m_nForm, {0, 1, 2})) ref = CPropertyRef::Form2(-1);
        return kAccept;
      }
      if (IsPropertyInClass(p, 15)) return kAccept;
      if (p == 39) {
        RecordChange(element, CPropertyRef::Form2(-1));
        return kAccept;
      }
      ref = CPropertyRef::Form2(-1);
      return kAccept;
    case 12:
      if (p == 3) p = 1;
      [[fallthrough]];
    case 44:
      if (p == 1) return kAccept;
      [[fallthrough]];
    case 45:
      if (IsPropertyInClass(p, 127)) return kAccept;
      if (IsOneOf(p, {12, 116, 117})) {
        RecordChange(element, CPropertyRef::Plain(18));
        p = 21;
        return kAccept;
      }
      return kRefuse;
    case 13:
      return classOr(4);
    case 15: case 18: case 20:
      return classOr(15);
    case 16:
      if (p == 1) p = (OptionsOf(element) & 1) ? 38 : 3;
      return kAccept;
    case 19: case 46: case 48:
      return IsPropertyInClass(p, 15) || p == 1 || p == 3 ? kAccept : kRefuse;
    case 21:
      if (!IsPropertyInClass(p, 127)) p = 1;
      return kAccept;
    case 23:
      if (IsPropertyInClass(p, 127) || p == 21) return kAccept;
      if (IsOneOf(p, {12, 116, 117})) {
        RecordChange(element, CPropertyRef::Plain(18));
        return kAccept;
      }
      p = 21;
      return kAccept;
    case 25:
      if (p == -1) return kAccept;
      if (IsOneOf(p, {12, 116, 117})) {
        p = -1;
        return kAccept;
      }
      return classOr(127);
    case 27:
      if (p == 38 || p == 1) {
        p = 21;
        return kAccept;
      }
      return classOr(15);
    case 31: case 39: case 40: case 43: case 84: case 90: case 126: case 127:
      return classOr(0xDF);
    case 32: case 42:
      return p == 11 || p == 43 ? kAccept : kRefuse;
    case 33:
      if (p == 17 || p == 34) p = 1;
      if ((OptionsOf(element) & 1) && p == 1) RecordChange(element, CPropertyRef::Plain(-1));
      return kAccept;
    case 34:
      return IsPropertyInClass(p, 31) || p == 1 || p == 72 ? kAccept : kRefuse;
    case 41: case 55: case 56: case 57: case 68: case 105:
      if (p == 17) p = 3;
      return kAccept;
    case 47: case 76: case 80:
      if (IsOneOf(p, {12, 116, 117}) || !IsPropertyInClass(p, 14)) p = -1;
      return kAccept;
    case 49:
      if (IsOneOf(p, {3, 17, 39, 96})) return kAccept;
      if (IsOneOf(p, {12, 18, 116, 117})) {
        if (CElement* enclosing = element->FindEnclosing(0)) RecordChange(enclosing, CPropertyRef::Plain(1));
        return kAccept;
      }
      return kRefuse;
    case 72: case 100:
      if (IsOneOf(p, {1, 64, 65, 89, 90})) {
        p = -1;
        return kAccept;
      }
      return classOr(6);
    case 73:
      return p == 1 ? kRefuse : kAccept;
    case 78:
      if (p == 1) {
        p = -1;
        return kAccept;
      }
      [[fallthrough]];
    case 85:
      return IsPropertyInClass(p, 6) || IsOneOf(p, {1, 3, 96}) ? kAccept : kRefuse;
    case 83:
      if (p == 1 || p == 64 || p == 65) {
        p = -1;
        return kAccept;
      }
      if (p == 39) return kAccept;
      return classOr(127);
    case 103: {
      if (p != 1) return classOr(6);
      ITrackedKind* kind = TrackedKindOf(element);
      if (!kind || kind->GetSocialMode() != 3) return kRefuse;
      p = 21;
      return kAccept;
    }
    case 109:
      if (IsPropertyInClass(p, 127)) return kAccept;
      if (p == 1 || p == 17) {
        p = 96;
        return kAccept;
      }
      return p == 3 || p == 96 ? kAccept : kRefuse;
    case 111:
      if (IsPropertyInClass(p, 127)) return kAccept;
      if (InRange(p, 100, 105)) {
        p = -1;
        return kAccept;
      }
      return kRefuse;
    default:
      return kRefuse;
  }
}

// Stage 3: what the browser can refresh of each property.
int32_t CPage::ApplyPropertyRule(CElement*& element, CPropertyRef& ref) {
  int32_t& p = ref.m_nProperty;
  const int32_t type = element->GetTypeCode();
  if (p < -1 || p > 136) return kAccept;
  if (IsOneOf(p, {-1, 1, 4, 5, 6, 10, 11, 18, 21, 27, 34, 39, 41, 42, 43, 58, 64, 65, 66, 85, 86, 90, 96, 113,
                  115, 118, 122, 123, 131}) ||
      InRange(p, 47, 54)) {
    return kAccept;
  }
  switch (p) {
    case 3:
      if (element->AsImage()) p = 115;
      return kAccept;
    case 8: case 32:
      p = 21;
      return kAccept;
    case 12:
      RecordChange(element, CPropertyRef::Plain(18));
      return kAccept;
    case 33:
      element = this;
      return kAccept;
    case 38:
      return IsOneOf(type, {4, 16, 22, 79, 91}) ? kAccept : kRefuse;
    case 46:
      for (int32_t part : {47, 48, 49, 50, 51, 10}) RecordChange(element, ref.WithProperty(part));
      return kRefuse;
    case 55:
      return IsOneOf(type, {55, 57, 105}) ? kAccept : kRefuse;
    case 63:
      if (type != 2) p = -1;
      return kAccept;
    case 72: case 73: case 89:
      p = 1;
      return kAccept;
    case 114:
      if (!element->AsImage()) return kRefuse;
      p = 1;
      return kAccept;
    case 116: case 117:
      p = 12;
      return kAccept;
    default:
      break;
  }
  if (IsOneOf(p, {22, 23, 24, 28, 37, 40, 56, 91, 92, 93, 94, 95, 98, 133, 134, 135, 136}) || InRange(p, 74, 81) ||
      InRange(p, 107, 112)) {
    p = -1;
    return kAccept;
  }
  return kRefuse;
}

// ---- the marking calls of the property setters -----------------------------------------------------

int32_t MarkPropertyRefModified(CElement* element, const CPropertyRef& ref) {
  if (!element || HasHostFlag4()) return 0;
  IPageSite* page = element->GetPage();
  if (!page) return 0;
  const int32_t state = page->GetRunMode();
  if (state == CPage::kTrackPage || state == CPage::kTrackProcedure) page->RecordPropertyChange(element, ref.ToChange());
  return 0;
}

int32_t MarkPropertyModified(CElement* element, int32_t property) {
  if (!element || HasHostFlag4()) return 0;
  if (IsRefreshPending(element)) return 0;
  return MarkPropertyRefModified(element, CPropertyRef::Plain(property));
}

}  // namespace qz
