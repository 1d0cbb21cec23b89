#include "functions/BuiltFunctions.h"

#include <cstring>

#include "foundation/strings/RefString.h"
#include "functions/CallContext.h"

#include <unistd.h>

namespace qz {
namespace {

inline constexpr uint32_t kResultBoolean = 0x01;
inline constexpr uint32_t kResultInteger = 0x08;
inline constexpr uint32_t kResultText79 = 0x79;
inline constexpr uint32_t kResultText82 = 0x82;

// Text arguments arrive as the text pointer held in the argument's storage.
const char16_t* TextArgument(void* const* arguments, int index) {
  return *static_cast<char16_t* const*>(arguments[index]);
}

int32_t ArgumentInt(void* const* arguments, int index) {
  int32_t value = 0;
  std::memcpy(&value, arguments[index], sizeof value);
  return value;
}

// Hands a text back and lets the stub's reference go (the host took its own).
int32_t HandBackText(const CLanguageCall& call, CRefString& text, uint32_t resultWord) {
  const char16_t* data = text.IsEmpty() ? nullptr : text.GetText();
  call.HandBack(&data, resultWord);
  return 0;
}

int32_t WrapInEsc(const CLanguageCall& call, void* const* arguments, const char16_t* mark) {
  CRefString text;
  text.Concat({mark, TextArgument(arguments, 0), mark});
  return HandBackText(call, text, kResultText82);
}

}  // namespace

int32_t CountComponentCalls(const CLanguageCall& call, void* const*) {
  const int32_t count = call.Component() ? call.Component()->IncrementCallCounter() : 0;
  call.HandBack(&count, kResultInteger);
  return 0;
}

int32_t WrapInEscV(const CLanguageCall& call, void* const* arguments) { return WrapInEsc(call, arguments, u"\x1BV"); }

int32_t WrapInEscI(const CLanguageCall& call, void* const* arguments) { return WrapInEsc(call, arguments, u"\x1BI"); }

int32_t AnswerTrue(const CLanguageCall& call, void* const*) {
  const int32_t yes = 1;
  call.HandBack(&yes, kResultBoolean);
  return 0;
}

int32_t ReadUserAgent(const CLanguageCall& call, void* const*) {
  CRefString text;
  if (!text.SetFromEnvironment(u"HTTP_USER_AGENT")) text.Empty();
  return HandBackText(call, text, kResultText79);
}

// The n-th "HTTP_" entry of the process environment (n below 2: the first), without its
// prefix: the variable's name, "=" and its value; none: the null text.
int32_t NthHttpVariable(const CLanguageCall& call, void* const* arguments) {
  const int32_t wanted = ArgumentInt(arguments, 0) < 2 ? 1 : ArgumentInt(arguments, 0);
  static constexpr char kPrefix[] = "HTTP_";
  CRefString text;
  int32_t seen = 0;
  for (char** entry = environ; entry && *entry; ++entry) {
    if (std::strncmp(*entry, kPrefix, sizeof kPrefix - 1) != 0) continue;
    if (++seen == wanted) {
      text.SetFromBytes(*entry + sizeof kPrefix - 1, -1, 0, kCodePageUtf8);
      break;
    }
  }
  return HandBackText(call, text, kResultText82);
}

}  // namespace qz
