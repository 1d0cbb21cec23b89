#include "functions/RequestQueryFunctions.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/host/HostServices.h"
#include "engine/PageEngine.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/strings/RefString.h"
#include "functions/CallContext.h"

namespace qz {
namespace {

inline constexpr uint32_t kQueryResultBoolean = 0x01;
inline constexpr uint32_t kQueryResultInteger = 0x08;
inline constexpr uint32_t kQueryResultNarrowText = 0x13;

int32_t QueryArgumentInt(void* const* arguments, int index) {
  int32_t value = 0;
  std::memcpy(&value, arguments[index], sizeof value);
  return value;
}

const char16_t* QueryTextArgument(void* const* arguments, int index) {
  return *static_cast<const char16_t* const*>(arguments[index]);
}

// The request the manager holds for the calling thread, read directly (no look-up
// through the web-server service); null outside a request.
IWebRequest* QueryHeldRequest() {
  CPageEngine* engine = GetPageEngine();
  return engine ? engine->GetRequestHolder()->GetCachedRequest() : nullptr;
}

// The current request as the component finds it (a failed look-up goes to its error
// object); null outside a request.
IWebRequest* QueryCurrentRequest(const CLanguageCall& call) {
  CPageEngine* engine = GetPageEngine();
  return FindCurrentRequest(engine ? engine->GetRequestHolder() : nullptr, call.Error());
}

int32_t QueryHandBackInt(const CLanguageCall& call, int32_t value, uint32_t resultWord) {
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
    call.HandBack(&text, kQueryResultNarrowText);
    return 0;
  }

 private:
  CRefBuffer m_text;
};

}  // namespace

int32_t RequestIntegerQuery(const CLanguageCall& call, void* const* arguments, uint32_t) {
  IWebRequest* request = QueryHeldRequest();
  return QueryHandBackInt(call, request ? request->QueryInteger(QueryArgumentInt(arguments, 0)) : 0, kQueryResultInteger);
}

int32_t RequestPlainIntegerQuery(const CLanguageCall& call, void* const*, uint32_t) {
  IWebRequest* request = QueryHeldRequest();
  return QueryHandBackInt(call, request ? request->QueryIntegerPlain() : 0, kQueryResultInteger);
}

// Functions 106 (code 0x7E) and 128 (code 0x79) share the query; each hands the text
// back with its own result word.
int32_t RequestTextQuery(const CLanguageCall& call, void* const*, uint32_t resultWord) {
  CRefString text;
  if (IWebRequest* request = QueryCurrentRequest(call)) {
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
  return QueryHandBackInt(call, zone, kQueryResultInteger);
}

int32_t RequestBooleanSetting(const CLanguageCall& call, void* const* arguments, uint32_t) {
  IWebRequest* request = QueryCurrentRequest(call);
  return QueryHandBackInt(call, request && request->SetBooleanSetting(QueryArgumentInt(arguments, 0)) ? 1 : 0, kQueryResultBoolean);
}

int32_t RequestBufferQuery(const CLanguageCall& call, void* const*, uint32_t) {
  CRqOutNarrowText text;
  if (IWebRequest* request = QueryHeldRequest()) request->QueryBuffer(0, &text);
  return text.HandBack(call);
}

// A mode above 2 (compared unsigned) is refused with 310042.
int32_t RequestModeSetting(const CLanguageCall& call, void* const* arguments, uint32_t) {
  const int32_t mode = QueryArgumentInt(arguments, 0);
  if (static_cast<uint32_t>(mode) > 2) {
    call.SetError(errors::kErrBadParameterValue, mode);
    return 0;
  }
  if (IWebRequest* request = QueryHeldRequest()) request->SetMode(mode);
  return 0;
}

int32_t RequestTextConversion(const CLanguageCall& call, void* const* arguments, uint32_t) {
  CRqOutNarrowText text;
  if (IWebRequest* request = QueryHeldRequest()) {
    const char16_t* source = QueryTextArgument(arguments, 0);
    request->ConvertText(source ? source : u"", QueryArgumentInt(arguments, 1), &text);
  }
  return text.HandBack(call);
}

}  // namespace qz
