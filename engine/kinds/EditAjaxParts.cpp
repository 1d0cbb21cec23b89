// Edits: the state statements (with the calendar popup's code block), the assisted
// and token input of the whole element, and the assisted-input rows.
#include "engine/ajax/KindAjaxParts.h"

#include <string>
#include <vector>

#include "controls/framework/element/Element.h"
#include "engine/ajax/AjaxAnswerWriter.h"
#include "engine/ajax/AjaxKinds.h"
#include "engine/tracking/TrackedKind.h"

namespace qz {

namespace {

class CEditAjaxParts final : public CKindAjaxParts {
 public:
  void WriteState(CAjaxAnswerWriter& writer, CElement* element, int32_t state) const override {
    // Both flags are written whatever the state, so a field that leaves state 4 is also told that
    // disabled is now false.
    writer.WriteJsBoolean(".readOnly", CAjaxAnswerWriter::IsInactiveState(state));
    writer.WriteJsBoolean(".disabled", state == 4);
    auto* tracked = dynamic_cast<ITrackedKind*>(element);
    auto* edit = dynamic_cast<IAjaxEditKind*>(element);
    // Stays false for an element that is not tracked as well as for one without a calendar.
    const bool popup = tracked && tracked->GetCalendarPopup();
    const bool plain = edit && edit->GetEffectiveInputKind() == 0 && edit->GetDisplayModeWord() == 2;
    // Any one of the three conditions is enough for the tag. At generation 18, an edit of input
    // kind 1 without a popup gets the two flags only. The element is passed on only when there is
    // a popup to write; otherwise the tag gets null.
    if (writer.GetPageGeneration() >= 19 || plain || popup) writer.WriteStateTag(state, popup ? element : nullptr, 0);
  }
  void WriteWhole(CAjaxAnswerWriter& writer, CElement* element) const override {
    const uint32_t options = OptionsOf(element);
    if (options & kOptionAssistedInput) {
      // Zeros stand in when the element is no IAjaxEditKind, so the five attributes are still
      // written.
      int32_t words[5] = {0, 0, 0, 0, 0};
      if (auto* edit = dynamic_cast<IAjaxEditKind*>(element)) edit->GetAssistedInputWords(words);
      writer.Raw("<SAISIEA");
      static constexpr const char* kNames[5] = {"FILTRE", "OUVERTUREAUTO", "TAILLEMIN", "DELAI", "SANSCASSE"};
      // Names and words are paired by index alone, so the order of kNames must follow the order
      // GetAssistedInputWords fills.
      for (int i = 0; i < 5; ++i) writer.Attribute(kNames[i], words[i]);
      writer.Raw("></SAISIEA>");
    }
    // Not an alternative to the part above: options 0x402 write both, the assisted input first.
    if (options & kOptionTokenInput) {
      writer.Raw("<SAISIEAJETON>");
      // Client part 19 is the field's token state, which CEditKind::QueryInfo gets from the
      // client-state writer.
      writer.WriteClientPart(element, kQueryTokens);
      writer.Raw("</SAISIEAJETON>");
    }
  }
  // A token edit's whole part carries its text.
  bool WholeCarriesText(CElement* element) const override { return (OptionsOf(element) & kOptionTokenInput) != 0; }
  void WriteAssistedRows(CAjaxAnswerWriter& writer, CElement* element, int32_t /*property*/) const override {
    std::vector<std::u16string> rows;
    if (auto* edit = dynamic_cast<IAjaxEditKind*>(element)) edit->GetAssistedInputRows(rows);
    writer.Raw("<SAISIEA>");
    // An empty list is marked explicitly inside the element, which is opened and closed either
    // way.
    if (rows.empty()) writer.Raw("<SANSOPTION/>");
    for (const std::u16string& row : rows) {
      writer.Raw("<OPTION>");
      writer.Wide(row);
      writer.Raw("</OPTION>");
    }
    writer.Raw("</SAISIEA>");
  }

 private:
  // ApplyEdit in the refresh rule tests the same two bits to ask for the whole edit, so the values
  // must agree in both places.
  static constexpr uint32_t kOptionAssistedInput = 0x2;
  static constexpr uint32_t kOptionTokenInput = 0x400;
  static constexpr int32_t kQueryTokens = 19;

  static uint32_t OptionsOf(CElement* element) {
    auto* tracked = dynamic_cast<ITrackedKind*>(element);
    return tracked ? tracked->GetTrackingOptions() : 0;
  }
};

}  // namespace

const CKindAjaxParts& AjaxPartsEdit() {
  static const CEditAjaxParts parts;
  return parts;
}

}  // namespace qz
