// Stand-ins of the further host services the execution object hands out by kind: the
// text service (dynamic captions and the text function), the XML service (documents
// parsed and written with pugixml), the image service with its image objects, and the
// project loader. Every call is recorded ("Services.<operation>"); the answers are
// settings the tests choose (HostServicesStub.h).
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include <pugixml.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "controls/framework/element/HostServices.h"
#include "platform/Export.h"
#include "platform/TextCodec.h"
#include "standins/host/NamedAnswers.h"
#include "standins/host/HostJsonContent.h"
#include "standins/host/HostKitStub.h"
#include "standins/host/HostSiteMapStub.h"
#include "standins/host/HostRecord.h"
#include "standins/host/StandinText.h"

namespace qz::standin {
namespace {

CNamedAnswers& ServiceAnswers() {
  static auto* settings = new CNamedAnswers();
  return *settings;
}

std::atomic<int32_t> g_liveServiceImages{0};

class StubTextService final : public IHostTextService {
 public:
  // Accepts a dynamic text unless "RegisterDynamicText" is set to 0.
  int32_t RegisterDynamicText(CElementFacade* element, const char* utf8) override {
    RecordHostCall("Services.RegisterDynamicText", {AsInt(element)}, utf8);
    return static_cast<int32_t>(ServiceAnswers().Get("RegisterDynamicText", 1));
  }
  // Evaluates "[%x%]" parts as "<x>"; fails when "EvaluateText" is set to 0.
  const char16_t* EvaluateText(CElementFacade* element, const char16_t* text, const char16_t** message) override {
    RecordHostCall("Services.EvaluateText", {AsInt(element)}, Utf8(text).c_str());
    if (!ServiceAnswers().Get("EvaluateText", 1)) {
      if (message) *message = u"texte refusé";
      return nullptr;
    }
    std::u16string in = text ? text : u"";
    // The answer stays valid until the calling thread's next call: requests of several
    // sessions evaluate texts at the same time, each on its own thread.
    thread_local std::u16string evaluated;
    evaluated.clear();
    for (size_t i = 0; i < in.size();) {
      const size_t open = in.find(u"[%", i);
      const size_t close = open == std::u16string::npos ? open : in.find(u"%]", open + 2);
      if (close == std::u16string::npos) {
        evaluated.append(in, i, std::u16string::npos);
        break;
      }
      evaluated.append(in, i, open - i);
      evaluated += u"<" + in.substr(open + 2, close - open - 2) + u">";
      i = close + 2;
    }
    return evaluated.c_str();
  }
};

class StubXmlService final : public IHostXmlService {
 public:
  // A well-formed document answers its raw form (UTF-8, or Latin-1 without the UTF-8
  // options), without declaration.
  int32_t ParseDocument(const char16_t* text, int32_t utf8, const char** out, int32_t* outLength) override {
    RecordHostCall("Services.ParseDocument", {utf8}, Utf8(text).c_str());
    const std::string bytes = Utf8(text);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed || !document.first_child()) return 0;
    std::ostringstream written;
    document.save(written, "", pugi::format_raw | pugi::format_no_declaration,
                  utf8 ? pugi::encoding_utf8 : pugi::encoding_latin1);
    // The answer stays valid until the calling thread's next call, as the text
    // service's: sessions on several threads read documents at the same time.
    thread_local std::string result;
    result = written.str();
    if (out) *out = result.data();
    if (outLength) *outLength = static_cast<int32_t>(result.size());
    return 1;
  }
};

class StubProjectLoader final : public IHostImageLoader {
 public:
  const char16_t* GetName() override { return u"Project"; }
};

// Reads the size of a PNG file (its IHDR chunk); false for any other file.
bool ReadServicePngSize(const std::string& path, int32_t& width, int32_t& height) {
  std::ifstream file(path, std::ios::binary);
  unsigned char header[24] = {};
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(header, kSignature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0) return false;
  width = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
  height = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
  return true;
}

class StubServiceImage final : public IHostImage {
 public:
  StubServiceImage() { g_liveServiceImages.fetch_add(1); }
  void AddRef() override { m_refs.fetch_add(1); }
  void Release() override {
    if (m_refs.fetch_sub(1) == 1) {
      g_liveServiceImages.fetch_sub(1);
      delete this;
    }
  }
  // Loads PNG files: the path names the file directly (UTF-8).
  int32_t LoadFromLoader(IHostImageLoader* loader, const char16_t* path, int32_t option, int32_t zero) override {
    RecordHostCall("Services.LoadImage", {AsInt(loader), option, zero}, Utf8(path).c_str());
    if (!loader || !path || !*path) return 0;
    // The host's paths separate folders with a backslash too.
    std::string file = Utf8(path);
    for (char& c : file) {
      if (c == '\\') c = '/';
    }
    return ReadServicePngSize(file, m_width, m_height) ? 1 : 0;
  }
  int32_t GetFirstDimension() override { return m_width; }
  int32_t GetSecondDimension() override { return m_height; }

 private:
  ~StubServiceImage() = default;
  std::atomic<int32_t> m_refs{1};
  int32_t m_width = 0;
  int32_t m_height = 0;
};

class StubImageService final : public IHostImageService {
 public:
  IHostImage* CreateImage() override {
    RecordHostCall("Services.CreateImage", {});
    if (!ServiceAnswers().Get("CreateImage", 1)) return nullptr;
    return new StubServiceImage();
  }
};

// The variables of the JSON queries: JSON texts the tests set, read with RapidJSON.
struct JsonVariable {
  std::string json;
  bool synchronise = false;
};

struct JsonVariables {
  std::mutex lock;
  std::map<std::string, JsonVariable> variables;
};

JsonVariables& StandinJsonVariables() {
  static auto* variables = new JsonVariables();
  return *variables;
}

bool FindJsonVariable(const std::string& name, JsonVariable& out) {
  JsonVariables& v = StandinJsonVariables();
  std::lock_guard<std::mutex> guard(v.lock);
  auto found = v.variables.find(name);
  if (found == v.variables.end()) return false;
  out = found->second;
  return true;
}

std::string WriteJsonValue(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

class StubJsonValue final : public IHostJsonValue {
 public:
  StubJsonValue(std::string json, bool synchronise) : m_json(std::move(json)), m_synchronise(synchronise) {}
  void AddRef() override { m_refs.fetch_add(1); }
  void Release() override {
    if (m_refs.fetch_sub(1) == 1) delete this;
  }
  const char* GetJsonText() override { return m_json.c_str(); }
  int32_t WantsSynchronisation() override { return m_synchronise ? 1 : 0; }

 private:
  ~StubJsonValue() = default;
  std::atomic<int32_t> m_refs{1};
  std::string m_json;
  bool m_synchronise;
};

class StubJsonService final : public IHostJsonService {
 public:
  // A text variable answers 2 with its text; a number or a boolean 1 with its JSON
  // form; null, arrays, objects and unknown variables 0.
  int32_t GetVariableText(CElementFacade* element, const char16_t* name, const char** text) override {
    RecordHostCall("Services.GetVariableText", {AsInt(element)}, Utf8(name).c_str());
    JsonVariable variable;
    if (!FindJsonVariable(Utf8(name), variable)) return 0;
    rapidjson::Document document;
    if (document.Parse(variable.json.c_str()).HasParseError()) return 0;
    if (document.IsString()) {
      m_text.assign(document.GetString(), document.GetStringLength());
      if (text) *text = m_text.c_str();
      return 2;
    }
    if (!document.IsNumber() && !document.IsBool()) return 0;
    m_text = WriteJsonValue(document);
    if (text) *text = m_text.c_str();
    return 1;
  }
  // The variable's JSON object, its text written again by RapidJSON; null for an
  // unknown variable or one that does not parse.
  IHostJsonValue* GetVariableJson(CElementFacade* element, const char16_t* name) override {
    RecordHostCall("Services.GetVariableJson", {AsInt(element)}, Utf8(name).c_str());
    JsonVariable variable;
    if (!FindJsonVariable(Utf8(name), variable)) return nullptr;
    rapidjson::Document document;
    if (document.Parse(variable.json.c_str()).HasParseError()) return nullptr;
    return new StubJsonValue(WriteJsonValue(document), variable.synchronise);
  }

 private:
  std::string m_text;
};

// A JSON writer handed to a query: an object opened at creation and closed when its
// text is read.
class StubJsonWriter final : public IHostJsonWriter {
 public:
  StubJsonWriter() : m_writer(m_buffer) { m_writer.StartObject(); }
  void Key(const char* name) override { m_writer.Key(name ? name : ""); }
  void StartObject() override { m_writer.StartObject(); }
  void EndObject() override { m_writer.EndObject(); }
  void String(const char* text) override { m_writer.String(text ? text : ""); }
  void RawValue(const char* json) override {
    const std::string text = json ? json : "null";
    m_writer.RawValue(text.c_str(), text.size(), rapidjson::kNumberType);
  }
  void Boolean(int32_t value) override { m_writer.Bool(value != 0); }
  std::string Text() {
    if (!m_writer.IsComplete()) m_writer.EndObject();
    return m_writer.IsComplete() ? std::string(m_buffer.GetString(), m_buffer.GetSize()) : std::string();
  }

 private:
  rapidjson::StringBuffer m_buffer;
  rapidjson::Writer<rapidjson::StringBuffer> m_writer;
};

}  // namespace

// The content context (the language variables shown as rows) a test installs; the
// stand-in's variables live with the test's values, so the host holds it by address.
std::atomic<void*> g_contentContext{nullptr};

void* GetStandinHostService(int32_t kind) {
  static auto* text = new StubTextService();
  static auto* xml = new StubXmlService();
  static auto* images = new StubImageService();
  static auto* loader = new StubProjectLoader();
  static auto* json = new StubJsonService();
  // Each service can be switched off ("Service<kind>" set to 0); the names of the first
  // kinds are made once, as every page asks for its services on every request.
  static const auto* names = [] {
    auto* made = new std::array<std::string, 32>();
    for (size_t i = 0; i < made->size(); ++i) (*made)[i] = "Service" + std::to_string(i);
    return made;
  }();
  const bool named = kind >= 0 && static_cast<size_t>(kind) < names->size();
  const std::string other = named ? std::string() : "Service" + std::to_string(kind);
  if (!ServiceAnswers().Get(named ? (*names)[size_t(kind)].c_str() : other.c_str(), 1)) return nullptr;
  switch (kind) {
    case kHostServiceText: return static_cast<IHostTextService*>(text);
    case kHostServiceXml: return static_cast<IHostXmlService*>(xml);
    case kHostServiceImages: return static_cast<IHostImageService*>(images);
    case kHostServiceLoader: return static_cast<IHostImageLoader*>(loader);
    case kHostServiceJson: return static_cast<IHostJsonService*>(json);
    case kHostServiceVariables: return GetStandinPageVariables();
    case kHostServiceLocale: return StandinLocaleService();
    case kHostServiceContent: return g_contentContext.load();
    case kHostServiceSettings: return StandinSettingStore();
    case kHostServiceSiteMap: return StandinSiteMapService();
    case kHostServiceDialogs: return StandinDialogService();
    default: return nullptr;
  }
}

}  // namespace qz::standin

using namespace qz::standin;

QZ_EXPORT void HostServices_SetAnswer(const char* operation, intptr_t answer) {
  ServiceAnswers().Set(operation, answer);
}

QZ_EXPORT void HostServices_Reset() {
  ServiceAnswers().Clear();
  g_contentContext.store(nullptr);
  ClearStandinLocale();
  JsonVariables& v = StandinJsonVariables();
  std::lock_guard<std::mutex> variables(v.lock);
  v.variables.clear();
}

QZ_EXPORT void HostServices_SetContentContext(void* context) { g_contentContext.store(context); }

QZ_EXPORT void HostServices_SetJsonVariable(const char* name, const char* json, int32_t synchronise) {
  if (!name) return;
  JsonVariables& v = StandinJsonVariables();
  std::lock_guard<std::mutex> guard(v.lock);
  v.variables[name] = JsonVariable{json ? json : "null", synchronise != 0};
}

QZ_EXPORT void* HostServices_NewJsonWriter() { return static_cast<qz::IHostJsonWriter*>(new StubJsonWriter()); }

QZ_EXPORT size_t HostServices_GetJsonWriterText(void* writer, char* out, size_t capacity) {
  if (!writer) return 0;
  const std::string text = static_cast<StubJsonWriter*>(static_cast<qz::IHostJsonWriter*>(writer))->Text();
  if (out && capacity > 0) {
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
  }
  return text.size();
}

QZ_EXPORT void HostServices_FreeJsonWriter(void* writer) {
  delete static_cast<StubJsonWriter*>(static_cast<qz::IHostJsonWriter*>(writer));
}

QZ_EXPORT int32_t HostServices_GetLiveImages() { return g_liveServiceImages.load(); }
