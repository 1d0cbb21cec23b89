/*
 * Carries property operations on a group over to its page, with the group's name as the key.
 * ForwardingOf sorts the numbers first: those the group cannot serve throw before the page is
 * looked up, while the name and numbers outside 0 to 136 stay with CElement. State words and
 * binding resolution instead walk the members by index until the page returns null. Without a
 * page, writes do nothing and the count, visibility and binding answers are 0.
 */
#include "controls/framework/groups/ControlGroup.h"

#include "controls/framework/element/PageSite.h"
#include "controls/framework/facades/ElementFacade.h"
#include "controls/framework/registry/PropertyList.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

// Property 27 of a group is property 4 of its members.
constexpr int32_t kGroupMemberProperty4 = 4;
constexpr int32_t kGroupProperty27 = 27;
// The last number ForwardingOf is asked about; a higher one goes to CElement, so a new range above
// 136 has no effect unless this grows too.
constexpr int32_t kGroupLastProperty = 136;

// Properties forwarded with their own number, set and get, as ranges; 124 to 130
// are read only.
struct ForwardRange {
  int16_t first;
  int16_t last;
};
// Both ends are inclusive. Numbers left in the gaps, such as 21, 57 and 97, end as Forward::None
// and throw unless ForwardingOf handles them before the search.
constexpr ForwardRange kForwarded[] = {
    {1, 1}, {3, 13}, {15, 17}, {19, 20}, {22, 26}, {28, 56}, {58, 58}, {63, 96}, {98, 123}, {131, 136},
};

}  // namespace

CControlGroup::CControlGroup(CElement* owner, const char16_t* name) : CElement(owner) {
  if (name) CElement::SetName(name);
}

CElementFacade* CControlGroup::CreateFacade() {
  // Kept as the group's facade, as every element keeps the one it makes.
  auto* facade = new CSimpleElementFacade(*this);
  ReplaceFacade(facade);
  return facade;
}

IPageSite* CControlGroup::Page() { return GetPage(); }

CControlGroup::Forward CControlGroup::ForwardingOf(int32_t property) {
  // These are served by code of their own in the two property methods, so they must stay out of
  // kForwarded's plain forwarding.
  if (property == kGroupProperty27 || property == kPropOccurrence || property == kPropVisible) return Forward::Own;
  if (property >= kPropStateShown && property <= kPropValueAsText) return Forward::GetOnly;
  for (const ForwardRange& range : kForwarded) {
    if (property >= range.first && property <= range.last) return Forward::Both;
  }
  return Forward::None;
}

void CControlGroup::SetPropertyByNumber(int32_t property, const CValue& value, int32_t notify) {
  if (property == kPropName || property < 0 || property > kGroupLastProperty) {
    CElement::SetPropertyByNumber(property, value, notify);
    return;
  }
  const Forward forward = ForwardingOf(property);
  // Own lets three numbers through, but the occurrence is a count that can only be read, so
  // writing it is refused here by name.
  if (forward == Forward::None || forward == Forward::GetOnly || property == kPropOccurrence) PropertyNotImplemented();
  IPageSite* page = Page();
  if (!page) return;
  if (property == kPropVisible) {
    page->SetGroupVisible(GetName(), value.GetAsBoolean(0) != 0);
    return;
  }
  // The value goes out unchanged and only the number is translated: a write of 27 reaches the
  // members as 4, a write of 28 as 28. The notify argument is not passed to the page.
  page->SetGroupProperty(GetName(), property == kGroupProperty27 ? kGroupMemberProperty4 : property, value);
}

void CControlGroup::GetPropertyByNumber(int32_t property, CValue& result) {
  if (property == kPropName || property == kPropTypeNumber || property == kPropFullName || property < 0 ||
      property > kGroupLastProperty) {
    CElement::GetPropertyByNumber(property, result);
    return;
  }
  const Forward forward = ForwardingOf(property);
  if (forward == Forward::None) PropertyNotImplemented();
  IPageSite* page = Page();
  if (property == kPropOccurrence) {
    result.SetInt(page ? page->GetGroupMemberCount(GetName()) : 0);
    return;
  }
  if (property == kPropVisible) {
    int32_t visible = 0;
    // Stops at the first member that is a control, so later members have no say; with no control
    // among them the answer stays 0.
    for (int32_t i = 0; page; ++i) {
      CElement* member = page->GetGroupMember(GetName(), i);
      if (!member) break;
      if (member->AsControl()) {
        visible = member->IsVisibleSelf();
        break;
      }
    }
    result.SetBoolean(visible);
    return;
  }
  // Whether a member answered is not reported to the caller. Without a page, the result keeps what
  // it held before the call.
  if (page) (void)page->GetGroupProperty(GetName(), property == kGroupProperty27 ? kGroupMemberProperty4 : property, result);
}

int32_t CControlGroup::SetStateWord(int32_t mode) {
  IPageSite* page = Page();
  // The page is tested in the loop condition because it may be null; the members' own answers are
  // dropped and 0 is returned.
  for (int32_t i = 0; page; ++i) {
    CElement* member = page->GetGroupMember(GetName(), i);
    if (!member) break;
    member->SetStateWord(mode);
  }
  return 0;
}

int32_t CControlGroup::ResolveBinding(CXError* error) {
  IPageSite* page = Page();
  int32_t answers = 0;
  for (int32_t i = 0; page; ++i) {
    CElement* member = page->GetGroupMember(GetName(), i);
    if (!member) break;
    // Combines the answers bit by bit, and keeps going after a nonzero one so that each member
    // gets to resolve its binding: 0 and 2 give 2.
    answers |= member->ResolveBinding(error);
  }
  // One member's success outweighs an error another left behind, so the error is cleared, except
  // at severity 1, which is kept for the caller.
  if (answers != 0 && error && error->GetSeverity() != 1) error->Clear();
  return answers;
}

int32_t CControlGroup::ApplyBindingText(const char16_t* text, CXError* error) {
  IPageSite* page = Page();
  return page ? page->ApplyGroupBindingText(GetName(), text, error) : 0;
}

int32_t CreateControlGroup(CElement** out, CElement* parent) {
  // The registry hands the new element out with the one reference the caller owns.
  *out = new CControlGroup(parent);
  return 1;
}

}  // namespace qz
