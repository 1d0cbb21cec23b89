/*
 * Writes the banner's set-up and state for the browser and creates the four pane-list controls.
 * The banner's QueryInfo sends three query kinds to its client state and the others to the base
 * control; within the client state, WriteValue handles the scrolling query itself.
 */
#include "engine/kinds/PaneKinds.h"

#include "engine/browser/HostValueAnswer.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

int32_t CBannerClientState::WriteStaticMembers(bool last, CJsObjectWriter& writer) {
  writer.WriteBoolean("m_bDefilementActive", last, (m_banner.GetOutputOptions() & kBannerScrolling) != 0);
  return 1;
}

int32_t CBannerClientState::WriteStateMembers(bool last, CJsObjectWriter& writer) {
  writer.AddMemberName("m_tabPlans");
  writer.AppendByte('[');
  // The comma goes before each item but the first, so no items give an empty array and two items
  // give two objects with one comma between.
  for (int32_t i = 0; i < m_banner.GetItemCount(); ++i) {
    if (i > 0) writer.AppendByte(',');
    writer.AppendByte('{');
    // The true marks the only member of its object, so no comma follows it; the array's own comma
    // depends on the caller's last.
    writer.WriteBoolean("m_bVisible", true, m_banner.GetItem(i)->IsVisibleSelf() != 0);
    writer.AppendByte('}');
  }
  writer.AppendByte(']');
  if (!last) writer.AppendByte(',');
  return 1;
}

int32_t CBannerClientState::WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) {
  if (descriptor.GetKind() != kQueryBannerScrolling) return CClientState::WriteValue(descriptor, answer);
  RequireRefOk(answer.oValue.SetBoolean(m_banner.IsScrolling() ? 1 : 0));
  answer.nFlags |= CHostValueAnswer::kFlagValue;
  return 1;
}

int32_t CBannerKind::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  const int32_t kind = query.GetKind();
  // A kind that WriteValue handles must be listed here too, or the query goes to the base control.
  if (kind == kQueryStaticMembers || kind == kQueryStateMembers || kind == kQueryBannerScrolling) {
    return AnswerFromClientState(GetClientState(), kind, answer);
  }
  return CBannerControl::QueryInfo(query, answer);
}

// Rows 44, 122, 117 and 126 of the kind catalogue.
int32_t CreateTabControl(CElement** out, CElement* parent) { return CreateKind<CTabKind>(out, parent); }
int32_t CreateBanner(CElement** out, CElement* parent) { return CreateKind<CBannerKind>(out, parent); }
int32_t CreateNav(CElement** out, CElement* parent) { return CreateKind<CNavKind>(out, parent); }
int32_t CreateDisp(CElement** out, CElement* parent) { return CreateKind<CDispKind>(out, parent); }

}  // namespace qz
