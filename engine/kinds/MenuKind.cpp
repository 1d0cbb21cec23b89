/*
 * Answers the host's query for the popups of a menu and creates menus and menu options. QueryInfo
 * sends that query to the client state, whose WriteValue walks the option tree and puts the text
 * into the answer. Other queries go on to the base classes.
 */
#include "engine/kinds/MenuKind.h"

#include <string>

#include "engine/browser/HostValueAnswer.h"
#include "engine/kinds/ClientStateQuery.h"
#include "engine/kinds/KindCreator.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

namespace menu_kind_detail {

// The caller's first is shared by the whole recursion, so a comma also falls correctly between
// popups of different levels. An option without a popup path writes nothing itself, but its own
// sub-options are still visited.
void WritePopups(CMenuOption& option, CJsObjectWriter& writer, bool& first) {
  for (int32_t i = 0; i < option.GetSubOptionCount(); ++i) {
    COptionElement* sub = option.GetSubOption(i);
    if (auto* popup = dynamic_cast<CPopupMenuOption*>(sub); popup && popup->GetPopupPath().Length() > 0) {
      if (!first) writer.AppendByte(',');
      first = false;
      writer.AddMemberName(sub->GetAlias());
      writer.AppendByte('{');
      writer.AddWideStringMember("m_sPopup", false, kJsEscaped, popup->GetPopupPath().GetText());
      writer.AddIntegerMember("m_ePosition", true, popup->GetPopupFlag());
      writer.AppendByte('}');
    }
    if (CMenuOption* menuOption = sub->AsMenuOption()) WritePopups(*menuOption, writer, first);
  }
}

}  // namespace menu_kind_detail

int32_t CMenuClientState::WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) {
  if (descriptor.GetKind() != kQueryMenuPopups) return CClientState::WriteValue(descriptor, answer);
  CJsObjectWriter writer;
  bool first = true;
  menu_kind_detail::WritePopups(m_menu.Root(), writer, first);
  // A menu without popups leaves oValue as it was, yet the answer still counts as given.
  if (!first) {
    const std::string text(writer.GetData(), size_t(writer.GetUsed()));
    RequireRefOk(answer.oValue.SetBufferFromText(text.c_str()));
  }
  answer.nFlags |= CHostValueAnswer::kFlagValue;
  return 1;
}

int32_t CMenuKind::QueryInfo(IHostQuery& query, CQueryAnswer& answer) {
  if (query.GetKind() == kQueryMenuPopups) return AnswerFromClientState(GetClientState(), kQueryMenuPopups, answer);
  return CMenuControl::QueryInfo(query, answer);
}

// Rows 18 and 55 of the kind catalogue.
int32_t CreateMenu(CElement** out, CElement* parent) { return CreateKind<CMenuKind>(out, parent); }

// Unlike a menu, an option is handed out directly, with no creation step that could fail.
int32_t CreateMenuOption(CElement** out, CElement* parent) {
  *out = new CMenuOption(parent, 1);
  return 1;
}

}  // namespace qz
