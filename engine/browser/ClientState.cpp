/*
 * Answers the host's value queries about a control that the browser draws, and marks the control's
 * properties as changed. A query enters through AnswerValueQuery, which turns exceptions into the
 * empty answer, and goes on to WriteValue, which picks the source by kind: a property, a page
 * service, or a JSON object that CStateMembersDescriber fills through the virtual member writers.
 * In the other direction Notify leads to UpdatePosition, where GetCurrentRow first decides whether
 * the mark belongs to the control or to the list that repeats it. The AJAX flag is read once, in
 * the constructor, so a control put on its page later keeps 0.
 */
#include "engine/browser/ClientState.h"

#include <new>

#include "controls/framework/browser/BrowserServices.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/element/HostObjectHolder.h"
#include "controls/framework/element/PageSite.h"
#include "controls/framework/registry/PropertyList.h"
#include "engine/browser/HostValueAnswer.h"
#include "foundation/errors/PropNomImplemente.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Colour.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

namespace {

constexpr int32_t kPageModeAjax = 4;
// The event kind a repeating site must resolve to the control itself.
constexpr int32_t kSiteEventKind = 1;

// The services of the control's page (the neutral ones without a control or a page).
IBrowserServices& ServicesOf(CContainerElement* control) {
  return control ? BrowserServicesOf(*control) : NeutralBrowserServices();
}

int32_t AjaxAnswerOf(CContainerElement* control) {
  // A control of no page reaches no manager and no request: no AJAX answer.
  IPageSite* page = control ? control->GetPage() : nullptr;
  if (!page) return 0;
  return BrowserServicesOf(page).GetPageModeWord(*page) == kPageModeAjax ? 1 : 0;
}

// Writes the members of one of the writer's member operations, or the control's item
// visibility, as the content of a JSON object.
class CStateMembersDescriber final : public IJsObjectDescriber {
 public:
  // Holds only a reference to the state, so it must not outlive it; WriteValue builds one on the
  // stack for a single write.
  CStateMembersDescriber(CClientState& state, int32_t kind) : m_state(state), m_kind(kind) {}
  bool DescribeMembers(int32_t /*mode*/, CJsObjectWriter& writer) override {
    switch (m_kind) {
      // Both member writers get last as true, because nothing follows their members inside this
      // object. A return of 0 becomes false for the object writer.
      case kQueryStaticMembers: return m_state.WriteStaticMembers(true, writer) != 0;
      case kQueryStateMembers: return m_state.WriteStateMembers(true, writer) != 0;
      default:
        // Members only when the control has an item-visibility object; the object is
        // written either way.
        if (CContainerElement* control = m_state.GetControl()) {
          (void)BrowserServicesOf(*control).WriteItemVisibilityMembers(*control, writer);
        }
        return true;
    }
  }

 private:
  CClientState& m_state;
  int32_t m_kind;
};

// Property 21 of the control; false when the control does not implement it.
bool GetDisplayedValue(CContainerElement* control, CHostValueAnswer& answer) {
  if (!control) return false;
  // Only the not-implemented exception means "no value". Any other one passes through WriteValue
  // and is stopped by AnswerValueQuery.
  try {
    control->GetPropertyByNumber(kPropDisplayedValue, answer.oValue);
    return true;
  } catch (const CXPropNomImplemente&) {
    return false;
  }
}

}  // namespace

int32_t AnswerValueQuery(CClientState& state, IValueQuery& descriptor, CHostValueAnswer& answer) noexcept {
  try {
    return state.WriteValue(descriptor, answer);
  } catch (...) {
    // An exception leaving a noexcept function would end the process, so a failure while setting
    // the empty answer is dropped as well.
    try {
      answer.SetNoAnswer();
    } catch (...) {
    }
    return 0;
  }
}

CClientState::CClientState(CContainerElement* control) : m_pControl(control), m_bAjaxAnswer(AjaxAnswerOf(control)) {}

void CClientState::Notify(int32_t code, int32_t a, int32_t b) {
  if (code == 0 || code == 1) (void)UpdatePosition(-1, a, b);
}

// Starts with the control itself and row -1; when a list repeats the control, the mark moves to
// the list's control and the combined row. The pair (5, 2) gives row 2 * 2^32 + 5 = 8589934597.
int32_t CClientState::UpdatePosition(int32_t property, int32_t /*a*/, int32_t /*b*/) {
  int32_t pair[2] = {-1, -1};
  CElement* element = m_pControl;
  int64_t row = -1;
  IBrowserServices& services = ServicesOf(m_pControl);
  if (IElementSite* site = GetCurrentRow(pair)) {
    element = services.GetSiteControl(*site);
    row = RowOfPair(pair);
  }
  // Null for a writer without a control, and also when the site names no control.
  if (!element) return 0;
  return services.MarkPropertyRefModified(*element, property, -1, row, -1);
}

IElementSite* CClientState::GetCurrentRow(int32_t (&pair)[2]) {
  pair[0] = pair[1] = -1;
  if (!m_pControl) return nullptr;
  IBrowserServices& services = BrowserServicesOf(*m_pControl);
  IElementSite* site = nullptr;
  // The nearest owner with an event site ends the walk; owners further up are not asked.
  for (CElement* owner = m_pControl->GetOwner(); owner && !site; owner = owner->GetOwner()) {
    site = owner->GetEventSite();
  }
  // The site counts only when it resolves the event to this very control. Otherwise the control is
  // not repeated by it, and pair is still (-1, -1).
  if (!site || services.ResolveEventSite(*site, *m_pControl, kSiteEventKind) != m_pControl) return nullptr;
  int32_t row = -1;
  int32_t subRow = -1;
  // The row record wins as soon as one of its two numbers is not -1. Without a record, or with
  // (-1, -1), the list's current row decides below.
  if (services.GetRowRecord(*m_pControl, row, subRow)) {
    pair[0] = row;
    pair[1] = subRow;
    if (row != -1 || subRow != -1) return site;
  }
  if (CElement* list = services.GetSiteControl(*site)) {
    // Unsigned, so that the shift brings no sign bits into the high half. 0x0000000200000005
    // splits into (5, 2), the reverse of RowOfPair, and -1 splits into (-1, -1).
    const auto current = static_cast<uint64_t>(services.GetCurrentRow(*list));
    pair[0] = static_cast<int32_t>(static_cast<uint32_t>(current));
    pair[1] = static_cast<int32_t>(static_cast<uint32_t>(current >> 32));
  }
  return site;
}

// An answered kind returns from inside the switch; a break leads to the shared empty answer at the
// end, so a new kind that can fail should break too.
int32_t CClientState::WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) {
  IBrowserServices& services = ServicesOf(m_pControl);
  switch (descriptor.GetKind()) {
    case kQueryDisplayedValue:
      if (GetDisplayedValue(m_pControl, answer)) return 1;
      break;
    case kQueryItemVisibility:
    case kQueryStaticMembers:
    case kQueryStateMembers: {
      CStateMembersDescriber describer(*this, descriptor.GetKind());
      (void)WriteJsObjectValue(describer, false, answer.oValue);
      return 1;
    }
    case kQueryItemVisibilityMode: {
      CRefBuffer text;
      if (AppendIntegerText(text, m_pControl ? services.GetItemVisibilityMode(*m_pControl) : 0) != 0 ||
          answer.oValue.SetBuffer(text) == 100) {
        throw std::bad_alloc();
      }
      return 1;
    }
    case kQueryPaletteColour:
      if (!m_pControl) break;
      (void)ColourToValueText(services.ResolvePaletteColour(*m_pControl, descriptor.GetArgument()), answer.oValue);
      // The answer is in oValue, so a text pointer left in the record must not stand beside it.
      answer.pszText = nullptr;
      return 1;
    default:
      break;
  }
  answer.SetNoAnswer();
  return 0;
}

}  // namespace qz
