#include "functions/AnswerWritingFunctions.h"

#include <string>

#include "controls/framework/element/HostExecution.h"
#include "engine/host/HostServices.h"
#include "engine/host/PageComponent.h"
#include "foundation/errors/XError.h"
#include "foundation/strings/RefString.h"
#include "platform/TextCodec.h"

namespace qz {
namespace {

// The runtime's function that answers the value function 35 writes.
inline constexpr int32_t kAwRuntimeValueFamily = 0;
inline constexpr int32_t kAwRuntimeValueFunction = 10;
// The request kind of the runtime's text operation for functions 218 and 219.
inline constexpr int32_t kAwResolveForAnswer = 2;

IHostExecution* AwCallerExecution(const CLanguageCall& call) {
  auto* component = dynamic_cast<CPageComponent*>(call.Component());
  return component ? static_cast<IHostExecution*>(component->GetCallExecution()) : nullptr;
}

// Writes the text into the current request's answer with the flag (nothing without a
// request).
void AwWriteToAnswer(const CLanguageCall& call, const char16_t* text, int32_t flag) {
  CRefString name;
  call.GetCurrentFunctionName(name);
  CServiceCallContext context(nullptr, name.IsEmpty() ? u"" : name.GetText());
  CXError noRequest;
  CallOnCurrentRequest(nullptr, &context, text ? text : u"", flag, &noRequest);
  context.Release();
}

class CAwRuntimeValue final : public IHostBufferOut {
 public:
  void SetBytes(const void* bytes, size_t count) override { m_bytes.assign(static_cast<const char*>(bytes), count); }
  std::string m_bytes;
};

// Writes the text the runtime resolves; a failed resolution writes nothing and its
// error goes to the component.
int32_t AwWriteResolvedText(const CLanguageCall& call, void* const* arguments, int32_t flag) {
  IHostExecution* execution = AwCallerExecution(call);
  if (!execution) return 0;
  const char16_t* text = *static_cast<const char16_t* const*>(arguments[0]);
  CAwRuntimeValue resolved;
  CXError error;
  if (!execution->ResolveText(kAwResolveForAnswer, text ? text : u"", &resolved, &error)) {
    if (CXError* target = call.Error(); target && !error.IsCleared()) target->CopyFrom(error);
    return 0;
  }
  AwWriteToAnswer(call, platform::Utf8ToUtf16(resolved.m_bytes).c_str(), flag);
  return 0;
}

}  // namespace

// The runtime's function 10, called without arguments: its value (as UTF-8 bytes) is
// written as text with the flag 1. A failed call writes nothing.
int32_t WriteRuntimeValueToAnswer(const CLanguageCall& call, void* const*, uint32_t) {
  IHostExecution* execution = AwCallerExecution(call);
  if (!execution) return 0;
  CAwRuntimeValue value;
  CXError error;
  if (!execution->CallRuntimeFunction(kAwRuntimeValueFamily, kAwRuntimeValueFunction, 0, 0, &value, &error)) {
    if (CXError* target = call.Error(); target && !error.IsCleared()) target->CopyFrom(error);
    return 0;
  }
  AwWriteToAnswer(call, platform::Utf8ToUtf16(value.m_bytes).c_str(), 1);
  return 0;
}

int32_t WriteResolvedText1(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return AwWriteResolvedText(call, arguments, 1);
}

int32_t WriteResolvedText0(const CLanguageCall& call, void* const* arguments, uint32_t) {
  return AwWriteResolvedText(call, arguments, 0);
}

}  // namespace qz
