// Stand-in request services that the page opening asks of the current request: the
// posted fields split into their three parts (the request parameters' position 4),
// the page targets offered to the request (position 71) and the name parser that
// splits page names (position 73). Fields are kept per request until the request is
// freed; every offer (the target's text and the value the language context gave) and
// every name parsed is recorded.
#include "standins/host/HostWebRequestParts.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <mutex>
#include <string>
#include <vector>

#include "engine/host/HostServices.h"
#include "foundation/strings/UrlParts.h"
#include "platform/Export.h"
#include "standins/host/StandinText.h"

namespace qz::standin {
namespace {

struct FieldParts {
  std::u16string first, second, third;
};

struct RequestParts {
  std::map<std::string, FieldParts> fields;
  std::vector<std::string> calls;
  bool nameParser = false;
  bool hasRouteFile = false;
  std::vector<uint8_t> routeFile;
};

struct PartsState {
  std::mutex lock;
  std::map<const void*, RequestParts> requests;
};

PartsState& Parts() {
  static PartsState* state = new PartsState();  // outlives every module that calls in
  return *state;
}

void RecordRequestCall(const void* request, std::string line) {
  PartsState& state = Parts();
  std::lock_guard<std::mutex> guard(state.lock);
  state.requests[request].calls.push_back(std::move(line));
}

// The request's name parser: the page part (after the last ".") in both texts of both
// pairs, no object, and the answer 73. The module's empty text stands for "nothing
// to join"; it is made in place and never destroyed (it holds no block).
class StubNameParser final : public IUrlPartsProvider {
 public:
  explicit StubNameParser(const void* request) : m_request(request) {}
  int32_t FillUrlParts(void* argument, CTextPair& first, CTextPair& second, CQZUnknown*& object) override {
    const std::string name = Utf8(static_cast<const char16_t*>(argument));
    RecordRequestCall(m_request, "ParseName " + name);
    const size_t dot = name.rfind('.');
    const std::string page = dot == std::string::npos ? name : name.substr(dot + 1);
    alignas(CRefString) static unsigned char emptyPlace[sizeof(CRefString)];
    static const CRefString* empty = new (emptyPlace) CRefString();
    first.SetFromUtf8AndJoin(page.c_str(), *empty);
    second.SetFromUtf8AndJoin(page.c_str(), *empty);
    object = nullptr;
    return kStubNameParserAnswer;
  }

 private:
  const void* m_request;
};

}  // namespace

int32_t ReadRequestFieldParts(const void* request, const char* name, IOutText* first, IOutText* second,
                              IOutText* third) {
  FieldParts parts;
  bool found = false;
  {
    PartsState& state = Parts();
    std::lock_guard<std::mutex> guard(state.lock);
    auto r = state.requests.find(request);
    if (r != state.requests.end()) {
      auto f = r->second.fields.find(name ? name : "");
      if (f != r->second.fields.end()) {
        parts = f->second;
        found = true;
      }
    }
  }
  const std::u16string* texts[] = {&parts.first, &parts.second, &parts.third};
  IOutText* outs[] = {first, second, third};
  for (int i = 0; i < 3; ++i) {
    if (outs[i]) outs[i]->SetText(texts[i]->c_str(), static_cast<int32_t>(texts[i]->size()));
  }
  return found ? 1 : 0;
}

void RecordOfferedTarget(const void* request, const void* target, intptr_t value) {
  // The module hands its page target, whose first accessor is the target's text.
  const auto* parts = static_cast<const CUrlParts*>(target);
  std::string line = "OfferTarget " + (parts ? Utf8(parts->GetText()->GetText()) : std::string("null"));
  RecordRequestCall(request, line + " " + std::to_string(value));
}

namespace {
std::string TargetText(const void* target) {
  const auto* parts = static_cast<const CUrlParts*>(target);
  return parts ? Utf8(parts->GetText()->GetText()) : std::string("null");
}
}  // namespace

void AnswerPageAddress(const void* request, const void* target, int32_t escaping, IOutText* out) {
  const std::string text = TargetText(target);
  RecordRequestCall(request, "PageAddress " + text + " " + std::to_string(escaping));
  const std::u16string address = u"/addr/" + std::u16string(text.begin(), text.end());
  if (out) out->SetText(address.c_str(), static_cast<int32_t>(address.size()));
}

int32_t AnswerRouteFile(const void* request, const void* target, uint32_t format, IOutBytes* out) {
  char code[16];
  std::snprintf(code, sizeof code, "%X", format);
  RecordRequestCall(request, "ReadRouteFile " + TargetText(target) + " " + code);
  std::vector<uint8_t> bytes;
  {
    PartsState& state = Parts();
    std::lock_guard<std::mutex> guard(state.lock);
    auto r = state.requests.find(request);
    if (r == state.requests.end() || !r->second.hasRouteFile) return 0;
    bytes = r->second.routeFile;
  }
  if (out) out->SetBytes(bytes.data(), bytes.size());
  return 1;
}

void* RequestNameParser(const void* request) {
  PartsState& state = Parts();
  std::lock_guard<std::mutex> guard(state.lock);
  auto r = state.requests.find(request);
  if (r == state.requests.end() || !r->second.nameParser) return nullptr;
  static std::map<const void*, StubNameParser>* parsers = new std::map<const void*, StubNameParser>();
  return static_cast<IUrlPartsProvider*>(&parsers->try_emplace(request, request).first->second);
}

void ForgetRequestParts(const void* request) {
  PartsState& state = Parts();
  std::lock_guard<std::mutex> guard(state.lock);
  state.requests.erase(request);
}

}  // namespace qz::standin

using namespace qz::standin;

QZ_EXPORT void HostWeb_SetField(void* request, const char* name, const char16_t* first, const char16_t* second,
                                const char16_t* third) {
  PartsState& state = Parts();
  std::lock_guard<std::mutex> guard(state.lock);
  auto& fields = state.requests[static_cast<qz::IWebRequest*>(request)].fields;
  if (first == nullptr) {
    fields.erase(name ? name : "");
    return;
  }
  fields[name ? name : ""] = {first, second ? second : u"", third ? third : u""};
}

QZ_EXPORT void HostWeb_SetRouteFile(void* request, const uint8_t* bytes, size_t size) {
  PartsState& state = Parts();
  std::lock_guard<std::mutex> guard(state.lock);
  RequestParts& parts = state.requests[static_cast<qz::IWebRequest*>(request)];
  parts.hasRouteFile = bytes != nullptr;
  parts.routeFile.assign(bytes, bytes ? bytes + size : bytes);
}

QZ_EXPORT void HostWeb_SetNameParser(void* request, int on) {
  PartsState& state = Parts();
  std::lock_guard<std::mutex> guard(state.lock);
  state.requests[static_cast<qz::IWebRequest*>(request)].nameParser = on != 0;
}

QZ_EXPORT size_t HostWeb_GetPartsLogCount(void* request) {
  PartsState& state = Parts();
  std::lock_guard<std::mutex> guard(state.lock);
  auto r = state.requests.find(static_cast<qz::IWebRequest*>(request));
  return r == state.requests.end() ? 0 : r->second.calls.size();
}

QZ_EXPORT int HostWeb_GetPartsLogLine(void* request, size_t i, char* out, size_t capacity) {
  PartsState& state = Parts();
  std::lock_guard<std::mutex> guard(state.lock);
  auto r = state.requests.find(static_cast<qz::IWebRequest*>(request));
  if (r == state.requests.end() || i >= r->second.calls.size() || capacity == 0) return 0;
  std::snprintf(out, capacity, "%s", r->second.calls[i].c_str());
  return 1;
}
