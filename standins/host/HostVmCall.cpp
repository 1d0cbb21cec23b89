// Stand-in of the virtual machine's call interface: calls an entry stub with a call
// record of its own, answers argument reads from the arguments it was given and keeps
// what the stub hands back.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controls/framework/facades/ElementFacade.h"
#include "engine/host/HostServices.h"
#include "functions/CallContext.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"
#include "functions/FunctionTable.h"
#include "platform/Export.h"
#include "standins/host/HostRecord.h"
#include "standins/host/HostValueArray.h"
#include "standins/host/HostVmCallStub.h"
#include "standins/host/StandinText.h"

namespace qz::standin {

IDeclaredTypeHost* StandinTypeHost();  // HostDeclaredTypes.cpp

namespace {

std::atomic<HostStubArgumentReader> g_argumentReader{nullptr};
std::atomic<CElementFacade*> g_codeOwner{nullptr};

// A structure of the runtime: texts and facades by member, described for the tests as
// its members joined by '|' (a text as it is, a facade by its element's name in
// brackets, an unset member as '-').
class StubStructure final : public IHostStructure {
 public:
  explicit StubStructure(int32_t count) : m_members(static_cast<size_t>(count)) {}
  void AddRef() override { ++m_refs; }
  void Release() override {
    if (--m_refs == 0) delete this;
  }
  int32_t SetMemberText(int32_t index, const char16_t* text) override {
    Member* member = At(index);
    if (!member) return 0;
    member->text = Utf8(text);
    member->set = true;
    return 1;
  }
  int32_t SetMemberFacade(int32_t index, CElementFacade* facade) override {
    Member* member = At(index);
    if (!member) return 0;
    if (facade) facade->AddRef();
    if (member->facade) member->facade->Release();
    member->facade = facade;
    member->set = true;
    return 1;
  }
  int32_t SetMemberInteger(int32_t index, int64_t value) override {
    Member* member = At(index);
    if (!member) return 0;
    member->text = std::to_string(value);
    member->set = true;
    return 1;
  }
  std::string Describe() const {
    std::string out;
    for (const Member& member : m_members) {
      if (&member != &m_members.front()) out += '|';
      if (member.facade) {
        out += "[" + Utf8(member.facade->GetName()) + "]";
      } else {
        out += member.set ? member.text : "-";
      }
    }
    return out;
  }

 private:
  struct Member {
    std::string text;
    CElementFacade* facade = nullptr;
    bool set = false;
  };
  ~StubStructure() {
    for (Member& member : m_members) {
      if (member.facade) member.facade->Release();
    }
  }
  Member* At(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < m_members.size() ? &m_members[static_cast<size_t>(index)]
                                                                          : nullptr;
  }
  std::atomic<int32_t> m_refs{1};
  std::vector<Member> m_members;
};

// The texts a test gives the call interface's image-value text and text conversion
// (none: the operation fails, or no conversion is offered).
struct ObjectTextSettings {
  std::mutex lock;
  std::optional<std::u16string> imageText;
  std::optional<std::u16string> conversionPrefix;
};
ObjectTextSettings& ObjectTexts() {
  static auto* settings = new ObjectTextSettings();
  return *settings;
}

// The call's text conversion: the prefix in front of the text; an empty text has
// nothing to convert and fails.
class StubTextConverter final : public IHostTextConverter {
 public:
  int32_t Convert(const char16_t* text, IOutText& out, int32_t reserved) override {
    RecordHostCall("VM.Convert", {reserved}, Utf8(text).c_str());
    if (!text || !*text) return 0;
    std::u16string converted;
    {
      const std::lock_guard<std::mutex> guard(ObjectTexts().lock);
      converted = ObjectTexts().conversionPrefix.value_or(u"");
    }
    converted += text;
    out.SetText(converted.c_str(), static_cast<int32_t>(converted.size()));
    return 1;
  }
};

// One call in progress: what the call interface reads and fills.
struct VmCallState {
  void* const* arguments;
  uint32_t count;
  HostStubVmAnswer* answer;
};

int32_t ReadArgument(void* callHandle, int32_t position, int32_t kind, void* out) {
  auto* state = static_cast<VmCallState*>(callHandle);
  if (!state || position < 1 || static_cast<uint32_t>(position) > state->count) return 0;
  void* storage = state->arguments ? state->arguments[position - 1] : nullptr;
  if (!storage) return 0;
  HostStubArgumentReader reader = g_argumentReader.load();
  return reader ? reader(storage, kind, out) : 1;
}

class StubVmCallHost final : public IVMCallHost {
 public:
  void SetResult(void* callHandle, const void* value, uint32_t resultType) override {
    RecordHostCall("VM.SetResult", {static_cast<intptr_t>(resultType)});
    auto* state = static_cast<VmCallState*>(callHandle);
    if (!state || !state->answer) return;
    HostStubVmAnswer& answer = *state->answer;
    ++answer.nResultCount;
    answer.nResultType = resultType;
    answer.nInteger = 0;
    answer.bNullText = 0;
    answer.szText[0] = 0;
    if (!value) return;
    switch (resultType) {
      case 1:
      case 8: {
        int32_t word = 0;
        std::memcpy(&word, value, sizeof word);
        answer.nInteger = word;
        break;
      }
      case 9: std::memcpy(&answer.nInteger, value, sizeof answer.nInteger); break;
      case 19: {
        const char* bytes = nullptr;
        std::memcpy(&bytes, value, sizeof bytes);
        answer.bNullText = bytes == nullptr;
        std::snprintf(answer.szText, sizeof answer.szText, "%s", bytes ? bytes : "");
        break;
      }
      case 28: {
        // A buffer: the module's counted buffer, copied.
        const auto* buffer = static_cast<const CRefBuffer*>(value);
        answer.bNullText = buffer->GetLength() == 0;
        std::snprintf(answer.szText, sizeof answer.szText, "%.*s", int(buffer->GetLength()), buffer->GetText());
        break;
      }
      case 121:
      case 126:
      case 130: {
        const char16_t* text = nullptr;
        std::memcpy(&text, value, sizeof text);
        answer.bNullText = text == nullptr;
        std::snprintf(answer.szText, sizeof answer.szText, "%s", Utf8(text).c_str());
        break;
      }
      case 0x39: {
        // A control's facade: its address in the integer (0: none).
        void* facade = nullptr;
        std::memcpy(&facade, value, sizeof facade);
        answer.nInteger = static_cast<int64_t>(reinterpret_cast<intptr_t>(facade));
        answer.bNullText = facade == nullptr;
        break;
      }
      case 0x1F: {
        // A language value: its type code in the text, the first word of its payload
        // (an integer's or a boolean's value) in the integer.
        const auto* held = static_cast<const CValue*>(value);
        int32_t word = 0;
        std::memcpy(&word, held->m_oData.m_abyPayload, sizeof word);
        answer.nInteger = word;
        std::snprintf(answer.szText, sizeof answer.szText, "type %d", int(held->GetTypeCode()));
        answer.szValueText[0] = 0;
        // A wide text's payload starts with the address of its counted block.
        if (held->GetTypeCode() == kTypeWideText) {
          const char16_t* text = nullptr;
          std::memcpy(&text, held->m_oData.m_abyPayload, sizeof text);
          std::snprintf(answer.szValueText, sizeof answer.szValueText, "%s", Utf8(text).c_str());
        }
        break;
      }
      case 0x70: {
        // A runtime array: its element count in the integer, its description in the text.
        const StubValueArray* array = nullptr;
        std::memcpy(&array, value, sizeof array);
        answer.bNullText = array == nullptr;
        if (array) {
          answer.nInteger = static_cast<int64_t>(array->Count());
          std::snprintf(answer.szText, sizeof answer.szText, "%s", array->Describe().c_str());
        }
        break;
      }
      case 0x8B:
      case 0x8C: {
        // A structure: its members described (a null object: the null text).
        const StubStructure* structure = nullptr;
        std::memcpy(&structure, value, sizeof structure);
        answer.bNullText = structure == nullptr;
        if (structure) std::snprintf(answer.szText, sizeof answer.szText, "%s", structure->Describe().c_str());
        break;
      }
      case 0x6F: {
        // A scheduled task value: its name (a null object: the null text).
        const CScheduledTaskValue* task = nullptr;
        std::memcpy(&task, value, sizeof task);
        answer.bNullText = task == nullptr;
        if (task) {
          std::snprintf(answer.szText, sizeof answer.szText, "%s",
                        Utf8(const_cast<CScheduledTaskValue*>(task)->Record().sName.GetText()).c_str());
        }
        break;
      }
      default: break;
    }
  }
  int32_t GetArgumentText(void* callHandle, int32_t position, CRefString& out, int32_t /*reserved*/,
                          CXError* /*error*/) override {
    RecordHostCall("VM.GetArgumentText", {position});
    return ReadArgument(callHandle, position, kHostStubReadText, &out);
  }
  int32_t GetArgumentValue(void* callHandle, int32_t position, CValue& out, CXError* /*error*/) override {
    RecordHostCall("VM.GetArgumentValue", {position});
    return ReadArgument(callHandle, position, kHostStubReadValue, &out);
  }
  int32_t GetArgumentArray(void* callHandle, int32_t position, const CValueArray*& out) override {
    RecordHostCall("VM.GetArgumentArray", {position});
    out = nullptr;
    auto* state = static_cast<VmCallState*>(callHandle);
    if (!state || position < 1 || static_cast<uint32_t>(position) > state->count || !state->arguments ||
        !state->arguments[position - 1]) {
      return 0;
    }
    HostStubArgumentReader reader = g_argumentReader.load();
    return reader && reader(state->arguments[position - 1], kHostStubReadArray, &out) == 1 && out ? 1 : 0;
  }
  // The arguments from `first` on, handed to the argument reader to be gathered (the
  // values' layout is the caller's). Recorded with the first position and the number
  // gathered, the reader's description as the text; refused while the execution
  // answer "GatherArguments" is 0 (recorded with the number -1).
  int32_t GatherArguments(void* callHandle, int32_t first, CValue& out, CXError* /*error*/) override {
    auto* state = static_cast<VmCallState*>(callHandle);
    HostStubArgumentReader reader = g_argumentReader.load();
    if (!state || first < 1 || !reader || !ExecutionAnswer("GatherArguments", 1)) {
      RecordHostCall("VM.GatherArguments", {first, -1});
      return 0;
    }
    HostStubGathered gathered{};
    const auto from = static_cast<uint32_t>(first - 1);
    gathered.storages = from < state->count && state->arguments ? state->arguments + from : nullptr;
    gathered.count = gathered.storages ? state->count - from : 0;
    const int32_t answer = reader(&gathered, kHostStubGatherValues, &out);
    RecordHostCall("VM.GatherArguments", {first, answer == 1 ? static_cast<intptr_t>(gathered.count) : -1},
                   gathered.szDescription);
    return answer == 1 ? 1 : 0;
  }
  IDeclaredTypeHost* GetTypeHost() override { return StandinTypeHost(); }
  // Refused while the execution answer "CreateStructure" is 0.
  IHostStructure* CreateStructure(void* /*callHandle*/, int32_t memberCount) override {
    RecordHostCall("VM.CreateStructure", {memberCount});
    if (memberCount < 0 || !ExecutionAnswer("CreateStructure", 1)) return nullptr;
    return new StubStructure(memberCount);
  }
  void BeginWait(void* /*callHandle*/) override { RecordHostCall("VM.BeginWait", {}); }
  void EndWait(void* /*callHandle*/) override { RecordHostCall("VM.EndWait", {}); }
  CElementFacade* GetCodeOwner(void* /*callHandle*/) override { return g_codeOwner.load(); }
  int32_t GetImageValueText(void*, const CHostImageValue* image, IOutText& out) override {
    RecordHostCall("VM.GetImageValueText", {image != nullptr ? 1 : 0});
    const std::lock_guard<std::mutex> guard(ObjectTexts().lock);
    if (!ObjectTexts().imageText) return 0;
    const std::u16string& text = *ObjectTexts().imageText;
    out.SetText(text.c_str(), static_cast<int32_t>(text.size()));
    return 1;
  }
  IHostTextConverter* GetTextConverter() override {
    RecordHostCall("VM.GetTextConverter", {});
    static auto* converter = new StubTextConverter();  // outlives every module that calls in
    const std::lock_guard<std::mutex> guard(ObjectTexts().lock);
    return ObjectTexts().conversionPrefix ? converter : nullptr;
  }
};

StubVmCallHost& VmCallHost() {
  static auto* host = new StubVmCallHost();  // outlives every module that calls in
  return *host;
}

}  // namespace

void ResetVmCallSettings() {
  g_argumentReader.store(nullptr);
  g_codeOwner.store(nullptr);
  const std::lock_guard<std::mutex> guard(ObjectTexts().lock);
  ObjectTexts().imageText.reset();
  ObjectTexts().conversionPrefix.reset();
}

}  // namespace qz::standin

using namespace qz::standin;

QZ_EXPORT int32_t HostStub_CallEntryStub(void* stub, void* component, uint32_t functionPosition,
                                         void* const* arguments, uint32_t argumentCount, HostStubVmAnswer* answer) {
  if (answer) *answer = HostStubVmAnswer{};
  if (!stub) return 0;
  VmCallState state{arguments, argumentCount, answer};
  qz::CFunctionCallContext call{&VmCallHost(), 31, functionPosition, argumentCount, &state, nullptr};
  qz::EntryStubFn fn = nullptr;
  std::memcpy(&fn, &stub, sizeof fn);
  const int32_t result = fn(&call, static_cast<qz::CComponentObject*>(component), arguments);
  if (answer) {
    answer->nStubAnswer = result;
    answer->nModuleNumber = call.nModuleNumber;
    answer->nFunctionPosition = call.nFunctionPosition;
  }
  return result;
}

QZ_EXPORT void HostStub_SetArgumentReader(HostStubArgumentReader reader) { g_argumentReader.store(reader); }

QZ_EXPORT void HostStub_SetCodeOwner(void* facade) { g_codeOwner.store(static_cast<qz::CElementFacade*>(facade)); }
QZ_EXPORT void HostStub_SetObjectTexts(const char16_t* imageText, const char16_t* conversionPrefix) {
  const std::lock_guard<std::mutex> guard(ObjectTexts().lock);
  ObjectTexts().imageText.reset();
  ObjectTexts().conversionPrefix.reset();
  if (imageText) ObjectTexts().imageText = std::u16string(imageText);
  if (conversionPrefix) ObjectTexts().conversionPrefix = std::u16string(conversionPrefix);
}
