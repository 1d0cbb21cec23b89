/*
 * Answers the host's value queries about an edit field by turning its current settings, tokens and
 * assisted-input rows into script text. WriteValue chooses by query kind: the token state goes
 * through a describer that the JSON object writer calls back, while the other two fill a local
 * writer whose bytes are copied into the answer. Nothing is cached, so each answer reflects the
 * control at the time of the query. Other kinds fall through to the base class.
 */
#include "engine/kinds/EditClientState.h"

#include <string>
#include <vector>

#include "controls/basic/edit/EditControl.h"
#include "engine/browser/HostValueAnswer.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/writers/JsObjectWriter.h"

namespace qz {

namespace {

// The token state object: the settings, then, in token input, the tokens.
class CTokenStateDescriber final : public IJsObjectDescriber {
 public:
  explicit CTokenStateDescriber(CEditControl& edit) : m_edit(edit) {}
  bool DescribeMembers(int32_t /*mode*/, CJsObjectWriter& writer) override {
    CValue separator;
    m_edit.GetProperty133(separator);
    const uint32_t options = m_edit.GetOptions();
    const bool tokens = (options & kEditTokenInput) != 0;
    writer.AddValueTextMember("m_sJetonListeSeparateur", false, kJsEscaped, separator);
    writer.WriteBoolean("m_bJetonAutoriseDoublon", false, (options & kEditDuplicateTokens) != 0);
    // This member closes the object when the field is not in token input; otherwise the array
    // follows, so it must not be marked last.
    writer.WriteBoolean("m_bJetonSupprimable", !tokens, (options & kEditRemovableTokens) != 0);
    if (!tokens) return true;
    writer.AddMemberName("m_tabJetons");
    writer.AppendByte('[');
    const CEditTokenList& list = m_edit.GetTokens();
    for (int32_t i = 0; i < list.Count(); ++i) {
      const CEditToken& token = list.At(i);
      writer.AppendByte('{');
      WriteText(writer, "m_sLibelle", token.sCaption);
      WriteText(writer, "m_sLibelleHTML", token.sHtmlCaption);
      WriteText(writer, "m_sBulle", token.sTooltip);
      // A token without a colour of its own gets no colour member, rather than the marker value
      // written as if it were a colour.
      if (token.nTextColour != kTokenNoColour) {
        writer.AddColourMember("m_sCouleur", false, 0, false, token.nTextColour, token.byTextAlpha);
      }
      if (token.nBackColour != kTokenNoColour) {
        writer.AddColourMember("m_sCouleurFond", false, 0, false, token.nBackColour, token.byBackAlpha);
      }
      // Written for every token and marked last, which lets the optional members before it be left
      // out without upsetting the commas.
      writer.AddValueTextMember("m_sValeur", true, kJsEscaped, token.oValue);
      // The flag is true for the final token only: with three tokens, at i = 2.
      writer.EndObject(i + 1 == list.Count());
    }
    writer.AppendByte(']');
    return true;
  }

 private:
  // Empty texts are left out. The last flag is fixed at false, so a call must always be followed
  // by another member.
  static void WriteText(CJsObjectWriter& writer, const char* name, const std::u16string& text) {
    if (!text.empty()) {
      writer.AddWideStringMember(name, false, kJsEscaped, text.c_str(), static_cast<int32_t>(text.size()));
    }
  }

  CEditControl& m_edit;
};

// The writer's bytes as the answer's byte-buffer value.
void AnswerBytes(const CJsObjectWriter& writer, CHostValueAnswer& answer) {
  CRefBuffer text;
  RequireRefOk(text.Assign(writer.GetData(), writer.GetUsed()));
  RequireRefOk(answer.oValue.SetBuffer(text));
}

}  // namespace

CEditClientState::CEditClientState(CEditControl& edit) : CClientState(&edit), m_edit(edit) {}

int32_t CEditClientState::WriteValue(IValueQuery& descriptor, CHostValueAnswer& answer) {
  switch (descriptor.GetKind()) {
    case kQueryTokenState: {
      CTokenStateDescriber describer(m_edit);
      (void)WriteJsObjectValue(describer, false, answer.oValue);
      return 1;
    }
    case kQueryAssistedRows: {
      std::vector<std::u16string> rows;
      m_edit.GetAssistedRows(rows);
      CJsObjectWriter writer;
      // Rows carry no member name and no brackets are added here. With no rows the loop writes
      // nothing, and the query still counts as answered.
      for (size_t i = 0; i < rows.size(); ++i) {
        writer.AddWideStringMember(nullptr, i + 1 == rows.size(), kJsEscaped, rows[i].c_str(),
                                   static_cast<int32_t>(rows[i].size()));
      }
      AnswerBytes(writer, answer);
      return 1;
    }
    case kQueryAssistedSettings: {
      static constexpr const char* kNames[5] = {"filtre", "ouvertureauto", "taillemin", "delai", "sanscasse"};
      int32_t words[5] = {};
      m_edit.GetAssistedInputWordsOf(words);
      std::string text;
      for (int i = 0; i < 5; ++i) {
        // Each setting becomes one chained call: a third word of 3 gives
        // .data("saisieassistee-taillemin",3). The text starts with a dot, so it continues an
        // expression and is no statement by itself.
        text.append(".data(\"saisieassistee-").append(kNames[i]).append("\",").append(std::to_string(words[i]));
        text.push_back(')');
      }
      CJsObjectWriter writer;
      writer.AppendBytes(text.data(), static_cast<int32_t>(text.size()));
      AnswerBytes(writer, answer);
      // Only this kind sets the flag; the two cases above fill the value alone.
      answer.nFlags |= CHostValueAnswer::kFlagValue;
      return 1;
    }
    default: return CClientState::WriteValue(descriptor, answer);
  }
}

}  // namespace qz
