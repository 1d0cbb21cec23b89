/*
 * Rebuilds an edit field's tokens from the JSON object the browser posts, using three nested
 * visitors. The outer one looks for the token array and empties the collection, the next appends
 * one token per array element, and the innermost fills that token member by member. Tokens are
 * changed directly while the walk runs, with no copy to go back to. The member names must match
 * those CEditClientState writes, since both sides describe the same object.
 */
#include "engine/kinds/EditTokenState.h"

#include <string>
#include <string_view>

#include "controls/basic/edit/EditControl.h"
#include "controls/framework/browser/BrowserServices.h"
#include "engine/host/HostJsonContent.h"
#include "engine/host/PostedJson.h"
#include "foundation/values/Colour.h"

namespace qz {
namespace {

constexpr uint32_t kLargestColour = 0xFFFFFF;

// A token colour: the CSS colour of the text, at most white; the alpha byte from the
// colour's own alpha (255 when it gave none). False when the text is no colour.
bool ReadTokenColour(const CPostedJsonMember& value, uint32_t& colour, uint8_t& alpha) {
  std::u16string text;
  if (value.GetKind() != kHostJsonText || !value.ReadText(text)) return false;
  uint32_t parsed = 0;
  double fraction = -1;
  // Both outputs are assigned only after this succeeds, so a text that does not parse leaves the
  // token's colour and alpha as they were.
  if (!ParseCssColour(text, parsed, fraction)) return false;
  colour = parsed > kLargestColour ? kLargestColour : parsed;
  // The initial -1 survives when the text gives no alpha, which keeps that case apart from an
  // explicit 0. Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5, then 128.
  alpha = fraction < 0 ? 255 : static_cast<uint8_t>(fraction * 255 + 0.5);
  return true;
}

bool ReadTokenText(const CPostedJsonMember& value, std::u16string& out) {
  std::u16string text;
  if (value.GetKind() != kHostJsonText || !value.ReadText(text)) return false;
  out = std::move(text);
  return true;
}

// The members of one token.
class CTokenVisitor final : public IPostedJsonVisitor {
 public:
  explicit CTokenVisitor(CEditToken& token) : m_token(token) {}
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* /*error*/) override {
    if (name == u"m_sValeur") {
      CValue read;
      // Read into a local first, so a failed conversion leaves the token's value untouched.
      if (value.ReadValue(read)) m_token.oValue.Assign(read);
    } else if (name == u"m_sLibelle") {
      (void)ReadTokenText(value, m_token.sCaption);
    } else if (name == u"m_sLibelleHTML") {
      (void)ReadTokenText(value, m_token.sHtmlCaption);
    } else if (name == u"m_sBulle") {
      (void)ReadTokenText(value, m_token.sTooltip);
    } else if (name == u"m_sCouleur") {
      (void)ReadTokenColour(value, m_token.nTextColour, m_token.byTextAlpha);
    } else if (name == u"m_sCouleurFond") {
      (void)ReadTokenColour(value, m_token.nBackColour, m_token.byBackAlpha);
    }
    // Returned even when a member did not convert, so one bad member does not cost the token its
    // others.
    return kPostedJsonGoOn;
  }

 private:
  CEditToken& m_token;
};

// The elements of "m_tabJetons": each makes a token at the end of the collection.
class CTokenArrayVisitor final : public IPostedJsonVisitor {
 public:
  explicit CTokenArrayVisitor(CEditTokenList& tokens) : m_tokens(tokens) {}
  int32_t VisitMember(std::u16string_view /*name*/, CPostedJsonMember& value, CXError* error) override {
    // Appended before its members are read: tokens keep the order of the array, and an element
    // with nothing usable still leaves a token with its initial values.
    CEditToken& token = m_tokens.Append();
    CTokenVisitor visitor(token);
    (void)value.WalkMembers(visitor, error);
    return kPostedJsonGoOn;
  }

 private:
  CEditTokenList& m_tokens;
};

class CTokenStateVisitor final : public IPostedJsonVisitor {
 public:
  explicit CTokenStateVisitor(CEditControl& edit) : m_edit(edit) {}
  int32_t VisitMember(std::u16string_view name, CPostedJsonMember& value, CXError* error) override {
    if (name != u"m_tabJetons") return kPostedJsonGoOn;  // the settings are the page's, not the browser's
    if (value.GetKind() != kHostJsonArray) return kPostedJsonGoOn;
    // Reached only once the member is known to be an array. An empty array therefore removes all
    // tokens, while a missing member or one of another kind keeps them.
    m_edit.Tokens().Clear();
    CTokenArrayVisitor visitor(m_edit.Tokens());
    (void)value.WalkElements(visitor, error);
    return kPostedJsonGoOn;
  }

 private:
  CEditControl& m_edit;
};

}  // namespace

bool ReadPostedTokenState(CEditControl& edit, const char* text, CXError* error) {
  CTokenStateVisitor visitor(edit);
  return ReadPostedJson(BrowserServicesOf(edit), text, kHostJsonObject, visitor, error);
}

// The outcome is dropped because the override returns nothing; a caller that needs it calls
// ReadPostedTokenState itself.
void CEditTokenEventHelper::ReadTokenState(const char* text, CXError* error) {
  (void)ReadPostedTokenState(Edit(), text, error);
}

CControlEventHelperBase* MakeEditEventHelper(CEditControl& edit, int32_t mode) {
  return mode == kBrowserHelperMode ? new CEditTokenEventHelper(edit) : nullptr;
}

}  // namespace qz
