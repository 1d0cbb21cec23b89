// The runtime's side of the module's declared types: it makes values through a
// descriptor's creator row, reads and writes their properties through the property
// rows (the row whose identifier is asked), copies and resets them, as the language
// does with a value of the type. Its resolver knows the procedures whose names start
// with a capital letter; its parameter objects are its own counted byte holders.
//   void*   HostStub_CreateDeclaredValue(const void* descriptor, void* error)
//   int32_t HostStub_ReadDeclaredProperty(const void* descriptor, void* object, uint32_t id,
//                                         HostStubVmAnswer* answer)
//           a text in szText, a flag or integer in nInteger, a date-time as the 17 digits
//           "YYYYMMDDHHMMSSmmm" in szText, an object as "object <its bytes>" (none: "none")
//   int32_t HostStub_WriteDeclaredProperty(const void* descriptor, void* object, uint32_t id,
//                                          const void* value, void* error)
//   int32_t HostStub_CopyDeclaredValue(const void* descriptor, void* into, void* from)
//   void    HostStub_ResetDeclaredValue(const void* descriptor, void* object)
//   void*   HostStub_MakeParameterObject(const char* bytes)   (one reference for the caller)
//   void    HostStub_ReleaseValue(void* object)
// Calls are recorded as "Types.Resolve" (text), "Types.CreateParameters" (byte count),
// "Types.SaveParameters" and "Types.PropertyName" (row).
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/time/DateTime.h"
#include "functions/DeclaredTypes.h"
#include "platform/Export.h"
#include "standins/host/HostRecord.h"
#include "standins/host/HostVmCallStub.h"
#include "standins/host/StandinText.h"

namespace qz::standin {
namespace {

// A parameter object: its saved bytes.
class CStubParameters final : public IValueObject {
 public:
  explicit CStubParameters(std::string bytes) : m_sBytes(std::move(bytes)) {}
  void AddRef() override { ++m_nRefs; }
  void Release() override {
    if (--m_nRefs == 0) delete this;
  }
  const std::string& Bytes() const { return m_sBytes; }

 private:
  ~CStubParameters() = default;
  std::atomic<int32_t> m_nRefs{1};
  std::string m_sBytes;
};

class CStubResolver final : public ICodeElementResolver {
 public:
  explicit CStubResolver(const char16_t* text) : m_sText(text ? text : u"") {}
  int32_t Resolve(const char16_t*& fullName, const char16_t*& message) override {
    if (!m_sText.empty() && m_sText[0] >= u'A' && m_sText[0] <= u'Z') {
      m_sAnswer = u"PROJECT." + m_sText;
      fullName = m_sAnswer.c_str();
      return 1;
    }
    m_sAnswer = u"unknown procedure " + m_sText;
    message = m_sText == u"zz9" ? u"" : m_sAnswer.c_str();  // a resolver without a message
    return 0;
  }
  void Release() override { delete this; }

 private:
  std::u16string m_sText;
  std::u16string m_sAnswer;
};

class CStubTypeHost final : public IDeclaredTypeHost {
 public:
  ICodeElementResolver* GetResolver(const char16_t* text, int32_t, int32_t) override {
    RecordHostCall("Types.Resolve", {}, Utf8(text).c_str());
    // A name starting with '?' has no resolver at all.
    if (text && text[0] == u'?') return nullptr;
    return new CStubResolver(text);
  }
  IValueObject* CreateParameterObject(const uint8_t* saved, int32_t size) override {
    RecordHostCall("Types.CreateParameters", {size});
    return new CStubParameters(std::string(reinterpret_cast<const char*>(saved), size > 0 ? size_t(size) : 0));
  }
  int32_t CheckParameterObject(IValueObject* object) override {
    return dynamic_cast<CStubParameters*>(object) ? 1 : 0;
  }
  int32_t SaveParameterObject(IValueObject* object, const uint8_t*& bytes, int32_t& size) override {
    RecordHostCall("Types.SaveParameters", {});
    auto* parameters = dynamic_cast<CStubParameters*>(object);
    if (!parameters) return 0;
    bytes = reinterpret_cast<const uint8_t*>(parameters->Bytes().data());
    size = static_cast<int32_t>(parameters->Bytes().size());
    return 1;
  }
  const char16_t* GetPropertyName(int32_t row) override {
    RecordHostCall("Types.PropertyName", {row});
    const std::string digits = std::to_string(row);
    m_sName = u"property";
    for (char c : digits) m_sName += static_cast<char16_t>(c);
    return m_sName.c_str();
  }

 private:
  std::u16string m_sName;
};

CStubTypeHost& TypeHost() {
  static auto* host = new CStubTypeHost();
  return *host;
}

// What a getter hands over, written into the answer.
class CAnswerSink final : public IDeclaredPropertySink {
 public:
  explicit CAnswerSink(HostStubVmAnswer& answer) : m_answer(answer) {}
  void SetPropertyValue(const void* value, uint32_t vmType) override {
    m_answer.nResultCount++;
    m_answer.nResultType = vmType;
    switch (vmType) {
      case 1:
      case 8: m_answer.nInteger = *static_cast<const int32_t*>(value); break;
      case 26: {
        const auto* time = static_cast<const CDateTime*>(value);
        const uint32_t ms = time->m_nMilliseconds;
        std::snprintf(m_answer.szText, sizeof m_answer.szText, "%04u%02u%02u%02u%02u%02u%03u",
                      unsigned(time->m_date.m_nYear), unsigned(time->m_date.m_nMonth), unsigned(time->m_date.m_nDay),
                      ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
        break;
      }
      case 112: {
        auto* object = static_cast<IValueObject*>(const_cast<void*>(value));
        auto* parameters = dynamic_cast<CStubParameters*>(object);
        std::snprintf(m_answer.szText, sizeof m_answer.szText, "%s%s", object ? "object " : "none",
                      parameters ? parameters->Bytes().c_str() : "");
        if (object) object->Release();  // the receiver's reference
        break;
      }
      default: {
        const auto* text = static_cast<const CRefString*>(value);
        std::snprintf(m_answer.szText, sizeof m_answer.szText, "%s", Utf8(text->GetText()).c_str());
        break;
      }
    }
  }

 private:
  HostStubVmAnswer& m_answer;
};

const CDeclaredPropertyRow* FindRow(const void* descriptor, uint32_t id) {
  const auto* type = static_cast<const CDeclaredTypeDescriptor*>(descriptor);
  if (!type) return nullptr;
  for (uint32_t i = 0; i < type->nPropertyCount; ++i) {
    if (type->pProperties[i].nIdentifier == id) return &type->pProperties[i];
  }
  return nullptr;
}

}  // namespace

IDeclaredTypeHost* StandinTypeHost() { return &TypeHost(); }

}  // namespace qz::standin

using namespace qz;
using namespace qz::standin;

QZ_EXPORT void* HostStub_CreateDeclaredValue(const void* descriptor, void* error) {
  const auto* type = static_cast<const CDeclaredTypeDescriptor*>(descriptor);
  if (!type || type->nCreatorCount < 1) return nullptr;
  return type->pCreators[0].pfnCreate(static_cast<CXError*>(error));
}

QZ_EXPORT int32_t HostStub_ReadDeclaredProperty(const void* descriptor, void* object, uint32_t id,
                                                HostStubVmAnswer* answer) {
  if (answer) *answer = HostStubVmAnswer{};
  const CDeclaredPropertyRow* row = FindRow(descriptor, id);
  if (!row || !answer) return 0;
  CAnswerSink sink(*answer);
  return row->pfnGet(static_cast<IValueObject*>(object), &sink, &TypeHost(), nullptr);
}

QZ_EXPORT int32_t HostStub_WriteDeclaredProperty(const void* descriptor, void* object, uint32_t id,
                                                 const void* value, void* error) {
  const CDeclaredPropertyRow* row = FindRow(descriptor, id);
  if (!row) return 0;
  const auto* held = static_cast<const CValue*>(value);
  if (row->pfnSet) return row->pfnSet(static_cast<IValueObject*>(object), held, &TypeHost(), static_cast<CXError*>(error));
  return row->pfnSetPlain ? row->pfnSetPlain(static_cast<IValueObject*>(object), held) : 0;
}

QZ_EXPORT int32_t HostStub_CopyDeclaredValue(const void* descriptor, void* into, void* from) {
  const auto* type = static_cast<const CDeclaredTypeDescriptor*>(descriptor);
  return type ? type->pfnCopy(static_cast<IValueObject*>(into), static_cast<IValueObject*>(from)) : 0;
}

QZ_EXPORT void HostStub_ResetDeclaredValue(const void* descriptor, void* object) {
  const auto* type = static_cast<const CDeclaredTypeDescriptor*>(descriptor);
  if (type) type->pfnReset(static_cast<IValueObject*>(object));
}

QZ_EXPORT void* HostStub_MakeParameterObject(const char* bytes) {
  return static_cast<IValueObject*>(new CStubParameters(bytes ? bytes : ""));
}

QZ_EXPORT void HostStub_ReleaseValue(void* object) {
  if (object) static_cast<IValueObject*>(object)->Release();
}
