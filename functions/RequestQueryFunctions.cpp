#include "functions/RequestQueryFunctions.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/HostServices.h"
#include "engine/PageEngine.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "functions/CallContext.h"

namespace qz {
namespace {

inline constexpr uint32_t kRqResultBoolean = 0x01;
inline constexpr uint32_t kRqResultInteger = 0x08;
inline constexpr uint32_t kRqResultNarrowText = 0x13;

int32_t RqArgumentInt(void* const* arguments, int index) {
  int32_t value = 0;
  std::memcpy(&value, arguments[index], sizeof value);
  return value;
}

const char16_t* RqTextArgument(void* const* arguments, int index) {
  return *static_cast<const char16_t* const*>(arguments[index]);
}

// The request the manager holds for the calling thread, read directly (no look-up
// through the web-server service); null outside a request.
IWebRequest* RqHeldRequest() {
  CPageEngine* engine = GetPageEngine();
  return engine ? engine->GetRequestHolder()->GetCachedRequest() : nullptr;
}

// The current request as the component finds it (a failed look-up goes to its error
// object); null outside a request.
IWebRequest* RqCurrentRequest(const CLanguageCall& call) {
  CPageEngine* engine = GetPageEngine();
  return FindCurrentRequest(engine ? engine->GetRequestHolder() : nullptr, call.Error());
}

int32_t RqHandBackInt(const CLanguageCall& call, int32_t value, uint32_t resultWord) {
  call.HandBack(&value, resultWord);
  return 0;
}

// An 8-bit text the request filled, handed back with the stub's reference (the host
// takes its own); the empty text when there is none.
class CRqOutNarrowText final : public IOutBytes {
 public:
  void SetBytes(const void* bytes, size_t count) override {
    if (count > static_cast<size_t>(INT32_MAX)) return;
    RequireRefOk(m_text.Assign(static_cast<const char*>(bytes), static_cast<int32_t>(count)));
  }
  int32_t HandBack(const CLanguageCall& call) const {
    const char* text = m_text.IsEmpty() ? nullptr : m_text.GetText();
    call.HandBack(&text, kRqResultNarrowText);
    return 0;
  }

 private:
  CRefBuffer m_text;
};

}  // namespace

int32_t RequestIntegerQuery(const CLanguageCall& call, void* const* arguments, uint32_t) {
  IWebRequest* request = RqHeldRequest();
  return RqHandBackInt(call, request ? request->QueryInteger(RqArgumentInt(arguments, 0)) : 0, kRqResultInteger);
}

int32_t RequestPlainIntegerQuery(const CLanguageCall& call, void* const*, uint32_t) {
  IWebRequest* request = RqHeldRequest();
  return RqHandBackInt(call, request ? request->QueryIntegerPlain() : 0, kRqResultInteger);
}

// Functions 106 (code 0x7E) and 128 (code 0x79) share the query; each hands the text
// back with its own result word.
int32_t RequestTextQuery(const CLanguageCall& call, void* const*, uint32_t resultWord) {
  CRefString text;
  if (IWebRequest* request = RqCurrentRequest(call)) {
    COutText out(text);
    request->QueryText(&out);
  }
  const char16_t* data = text.IsEmpty() ? nullptr : text.GetText();
  call.HandBack(&data, resultWord);
  return 0;
}

// The request's parameter "ZONE" read as a decimal integer (a text beyond the integer's
// range is held at its bound); −1 when the parameter is absent or there is no request.
int32_t RequestZoneParameter(const CLanguageCall& call, void* const*, uint32_t) {
  CPageEngine* engine = GetPageEngine();
  std::string value;
  int32_t zone = -1;
  if (GetRequestParameter(engine ? engine->GetRequestHolder() : nullptr, "ZONE", value, call.Error())) {
    const long long read = std::strtoll(value.c_str(), nullptr, 10);
    zone = read > INT32_MAX ? INT32_MAX : read < INT32_MIN ? INT32_MIN : static_cast<int32_t>(read);
  }
  return RqHandBackInt(call, zone, kRqResultInteger);
}

int32_t RequestBooleanSetting(const CLanguageCall& call, void* const* arguments, uint32_t) {
  IWebRequest* request = RqCurrentRequest(call);
  return RqHandBackInt(call, request && request->SetBooleanSetting(RqArgumentInt(arguments, 0)) ? 1 : 0, kRqResultBoolean);
}

int32_t RequestBufferQuery(const CLanguageCall& call, void* const*, uint32_t) {
  CRqOutNarrowText text;
  if (IWebRequest* request = RqHeldRequest()) request->QueryBuffer(0, &text);
  return text.HandBack(call);
}

// A mode above 2 (compared unsigned) is refused with 310042.
int32_t RequestModeSetting(const CLanguageCall& call, void* const* arguments, uint32_t) {
  const int32_t mode = RqArgumentInt(arguments, 0);
  if (static_cast<uint32_t>(mode) > 2) {
    call.SetError(errors::kErrBadParameterValue, mode);
    return 0;
  }
  if (IWebRequest* request = RqHeldRequest()) request->SetMode(mode);
  return 0;
}

int32_t RequestTextConversion(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CRqOutNarrowText text;
  if (IWebRequest* request = RqHeldRequest()) {
    const char16_t* source = RqTextArgument(arguments, 0);
    request->ConvertText(source ? source : u"", RqArgumentInt(arguments, 1), &text);
  }
  return text.HandBack(call);
}

}  // namespace qz
