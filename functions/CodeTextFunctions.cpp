#include "functions/CodeTextFunctions.h"

#include <cstring>
#include <string>

#include "controls/framework/registry/ControlTypeRegistry.h"
#include "foundation/strings/RefString.h"
#include "functions/CallContext.h"

namespace qz {
namespace {

inline constexpr uint32_t kCtResultText7E = 0x7E;
inline constexpr uint32_t kCtResultText82 = 0x82;

int32_t CtHandBackText(const CLanguageCall& call, const std::u16string& text, uint32_t resultWord) {
  CRefString result;
  if (!text.empty()) result.AssignText(text.c_str());
  const char16_t* data = result.IsEmpty() ? nullptr : result.GetText();
  call.HandBack(&data, resultWord);
  return 0;
}

}  // namespace

// The text between ESC "K" and ESC "K", with each backslash written "\z" and each line
// feed "\n" (so that the markers and the lines of the text stay apart).
int32_t EscCodeTextFunction(const CLanguageCall& call, void* const* arguments, uint32_t) {
  const char16_t* text = *static_cast<const char16_t* const*>(arguments[0]);
  std::u16string coded = u"\x1BK";
  for (const char16_t* c = text ? text : u""; *c; ++c) {
    if (*c == u'\\') {
      coded += u"\\z";
    } else if (*c == u'\n') {
      coded += u"\\n";
    } else {
      coded += *c;
    }
  }
  coded += u"\x1BK";
  return CtHandBackText(call, coded, kCtResultText82);
}

// "res/QZ", the short code of the kind the external type number names ("OBJ" for a kind
// without one), ".png".
int32_t ControlTypeImageName(const CLanguageCall& call, void* const* arguments, uint32_t) {
  int32_t typeNumber = 0;
  std::memcpy(&typeNumber, arguments[0], sizeof typeNumber);
  const char* code = GetControlTypeDef(ExternalTypeToCode(typeNumber)).m_pszCode;
  std::u16string name = u"res/QZ";
  // Short codes are ASCII: each byte is its code-page-1252 character.
  for (const char* c = code ? code : "OBJ"; *c; ++c) name += static_cast<char16_t>(static_cast<unsigned char>(*c));
  name += u".png";
  return CtHandBackText(call, name, kCtResultText7E);
}

}  // namespace qz
