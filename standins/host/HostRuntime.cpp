// Stand-in of the host language runtime. Its Execution export answers the service
// sub-codes of command 3053 with host objects (runtime, string service, allocator,
// descriptor names, main object) and every call any of them receives is recorded, in
// order, for the tests to read through the HostStub_ functions.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "standins/host/StandinText.h"
#include "engine/host/HostInterfaces.h"
#include "engine/host/HostServices.h"
#include "foundation/core/HostAllocator.h"
#include "foundation/text/StandaloneStringService.h"
#include "platform/Export.h"
#include "platform/FileSystem.h"
#include "standins/host/HostDrawingServicesStub.h"
#include "standins/host/HostJsonContent.h"
#include "standins/host/HostKitStub.h"
#include "standins/host/HostPainter.h"
#include "standins/host/HostUnicodeManager.h"
#include "standins/host/HostWebServer.h"
#include "standins/host/HostXmlManager.h"
#include "standins/host/HostRecord.h"
#include "standins/host/HostStub.h"

namespace qz::standin {
namespace {

// The record keeps the latest calls only, so that a long run (a benchmark, thousands of
// requests) holds a bounded amount of memory; a test reads far fewer calls than this.
constexpr size_t kMaxRecordedCalls = size_t{1} << 16;

// Settings and record; one lock guards both.
struct HostState {
  std::mutex lock;
  // The latest kMaxRecordedCalls, in a ring once full: the oldest is calls[firstCall].
  std::vector<HostStubCall> calls;
  size_t firstCall = 0;
  int32_t level = 2;
  uint32_t flags = 0;
  std::string failingType;
  std::atomic<int32_t> allocationFailure{0};  // read on every allocation, without the lock
  std::map<intptr_t, intptr_t> overrides;
  std::map<std::string, std::unique_ptr<int>> typeHandles;
  // Counted without the lock: pages of several request threads allocate at once.
  std::atomic<size_t> liveBlocks{0};
  // Services the main object makes with a maker set by the host's set-up.
  struct ServiceMaker {
    void* (*make)(void*);
    void* argument;
  };
  std::map<std::string, ServiceMaker> serviceMakers;
  // Off for benchmarks: nothing is recorded (the settings still apply).
  std::atomic<bool> recording{true};
  // Asked before each allocation (allocation-failure sweeps); a nonzero answer fails it
  // with that code.
  std::atomic<int (*)(uint32_t)> allocationProbe{nullptr};
};

HostState& State() {
  static HostState* state = new HostState();  // outlives every module that calls in
  return *state;
}

void Record(const char* name, std::initializer_list<intptr_t> args, const char* text = nullptr) {
  if (!State().recording.load(std::memory_order_relaxed)) return;
  HostStubCall call{};
  std::snprintf(call.szName, sizeof call.szName, "%s", name);
  size_t i = 0;
  for (intptr_t arg : args) {
    if (i < 4) call.anArgs[i++] = arg;
  }
  if (text) std::snprintf(call.szText, sizeof call.szText, "%s", text);
  HostState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.calls.size() < kMaxRecordedCalls) {
    s.calls.push_back(call);
  } else {
    s.calls[s.firstCall] = call;
    s.firstCall = (s.firstCall + 1) % s.calls.size();
  }
}


class StubRuntime final : public IHostRuntime {
 public:
  int32_t GetLevel() override {
    Record("GetLevel", {});
    HostState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.level;
  }
  IElementObject* CreatePeer(IElementObject* object) override { return StubCreatePeer(object); }
  IHostBindingAccessor* CreateAccessor(CItemLink* link) override { return NewStubBindingAccessor(link); }
  const char16_t* RewriteBindingText(const char16_t* text, const char16_t* oldSource,
                                     const char16_t* newSource) override {
    return StubRewriteBindingText(text, oldSource, newSource);
  }
  // Any type text resolves to a handle of its own, except the one set to fail.
  void* ResolveType(const char* typeText, void* hostBlock) override {
    Record("ResolveType", {AsInt(hostBlock)}, typeText);
    if (!typeText || !*typeText) return nullptr;
    HostState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.failingType == typeText) return nullptr;
    std::unique_ptr<int>& handle = s.typeHandles[typeText];
    if (!handle) handle = std::make_unique<int>(static_cast<int>(s.typeHandles.size()));
    return handle.get();
  }
};

// Names every function "Function<row>".
class StubDescriptorNames final : public IHostDescriptorNames {
 public:
  void Reserved0() override { Record("Names0", {}); }
  const char16_t* GetFunctionName(uint32_t row, int32_t form) override {
    Record("GetFunctionName", {static_cast<intptr_t>(row), form});
    thread_local std::u16string name;
    name = u"Function";
    for (char digit : std::to_string(row)) name.push_back(static_cast<char16_t>(digit));
    return name.c_str();
  }
  void Reserved2() override { Record("Names2", {}); }
  void Reserved3() override { Record("Names3", {}); }
  // Names no property: the module falls back to its own names.
  const char16_t* NameProperty(const void* row, int32_t mode) override {
    Record("NameProperty", {AsInt(row), mode});
    return nullptr;
  }
};

// Blocks from the process heap with the shared 16-byte header in front of the data and
// two zero bytes after it.
class StubAllocator final : public IHostAllocator {
 public:
  struct Header {
    uint32_t nFlags;
    int32_t nCount;
    uint32_t nCapacity;
    uint32_t nLength;
  };
  static_assert(sizeof(Header) == 16);
  static constexpr int32_t kBadHolder = 87;

  void Reserved0() override { Record("Allocator0", {}); }
  void Reserved1() override { Record("Allocator1", {}); }
  void Reserved2() override { Record("Allocator2", {}); }

  void Free(void* data) override {
    Record("Free", {AsInt(data)});
    if (!data) return;
    std::free(HeaderOf(data));
    State().liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  }

  int32_t Allocate(void** holder, uint32_t bytes, int32_t hint) override {
    Record("Allocate", {static_cast<intptr_t>(bytes), hint});
    if (int32_t failure = Failure(bytes)) return failure;
    if (!holder) return kBadHolder;
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size_t{bytes} + 2));
    if (!header) return kAllocOutOfMemory;
    *header = Header{0, 1, bytes, 0};
    auto* data = reinterpret_cast<uint8_t*>(header + 1);
    data[0] = data[1] = 0;
    *holder = data;
    State().liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return 0;
  }

  int32_t Reallocate(void** holder, uint32_t bytes, int32_t hint) override {
    Record("Reallocate", {static_cast<intptr_t>(bytes), hint});
    if (int32_t failure = Failure(bytes)) return failure;
    if (!holder || !*holder) return kBadHolder;
    Header* header = HeaderOf(*holder);
    if (header->nCapacity >= bytes) return 0;
    auto* grown = static_cast<Header*>(std::realloc(header, sizeof(Header) + size_t{bytes} + 2));
    if (!grown) return kAllocOutOfMemory;
    grown->nCapacity = bytes;
    *holder = grown + 1;
    return 0;
  }

 private:
  static Header* HeaderOf(void* data) { return static_cast<Header*>(data) - 1; }
  static int32_t Failure(uint32_t bytes) {
    HostState& s = State();
    if (int (*probe)(uint32_t) = s.allocationProbe.load()) {
      if (const int code = probe(bytes); code != 0) return code;
    }
    return s.allocationFailure.load(std::memory_order_relaxed);
  }
};

// The "VMProjet" object: a new one per request, recorded when it is released.
constexpr intptr_t kVmProjectValue = 0x5150;
int g_vmProjectItem = 0;

class StubVmProject final : public IHostVmProject {
 public:
  void Reserved0() override { Record("VMProjet0", {}); }
  void Release() override {
    Record("VMProjetRelease", {});
    delete this;
  }
  void Reserved2() override { Record("VMProjet2", {}); }
  void Reserved3() override { Record("VMProjet3", {}); }
  void Reserved4() override { Record("VMProjet4", {}); }
  void Reserved5() override { Record("VMProjet5", {}); }
  void Reserved6() override { Record("VMProjet6", {}); }
  void Reserved7() override { Record("VMProjet7", {}); }
  intptr_t GetValue() override { return kVmProjectValue; }
  void Reserved9() override { Record("VMProjet9", {}); }
  void* GetItem() override { return &g_vmProjectItem; }

 private:
  ~StubVmProject() = default;
};

std::string ServiceKey(int32_t kind, int32_t id, const std::string& name) {
  return std::to_string(kind) + ":" + std::to_string(id) + ":" + name;
}

// A new object of the service when a maker is set for it, else null.
void* MakeService(int32_t kind, int32_t id, const std::string& name) {
  HostState::ServiceMaker maker{};
  {
    HostState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto found = s.serviceMakers.find(ServiceKey(kind, id, name));
    if (found == s.serviceMakers.end()) return nullptr;
    maker = found->second;
  }
  return maker.make(maker.argument);
}

// A counted object of the interface that records its last release under its name
// ("<name>.Released").
template <typename Interface = IComUnknown>
class StubNamedCountedObject : public Interface {
 public:
  explicit StubNamedCountedObject(const char* name) : m_name(name) {}
  int32_t QueryInterface(const void*, void** out) override {
    if (out) *out = nullptr;
    return -1;
  }
  uint32_t AddRef() override { return ++m_count; }
  uint32_t Release() override {
    const uint32_t left = --m_count;
    if (left == 0) {
      Record((m_name + ".Released").c_str(), {});
      delete this;
    }
    return left;
  }

 protected:
  virtual ~StubNamedCountedObject() = default;

 private:
  std::string m_name;
  std::atomic<uint32_t> m_count{1};
};

// The image service "MainIMG": position 7 hands out a new image object.
class StubMainImageService final : public StubNamedCountedObject<IHostMainImageService> {
 public:
  StubMainImageService() : StubNamedCountedObject("ImageService") {}
  IComUnknown* GetImageObject() override {
    Record("ImageService.GetImageObject", {});
    return new StubNamedCountedObject<>("ImageObject");
  }
  // Writes stand-in painter surfaces (BMP for type 1, PNG for the others).
  int32_t SaveSurface(IPaintSurface* surface, const char16_t* fileName, int32_t type, int32_t option,
                      int32_t bitDepth, CXError* error) override {
    Record("ImageService.SaveSurface", {type, option, bitDepth, AsInt(error)}, Narrow(fileName).c_str());
    std::string native;
    if (!fileName || !platform::ToNativePath(fileName, native, nullptr)) return 0;
    return SaveSurfaceFile(surface, native.c_str(), type, bitDepth) ? 1 : 0;
  }

 private:
  ~StubMainImageService() override = default;
};

class StubMainObject final : public IHostMainObject {
 public:
  void Reserved0() override { Record("MainObject0", {}); }
  void Reserved1() override { Record("MainObject1", {}); }
  void Reserved2() override { Record("MainObject2", {}); }
  void Reserved3() override { Record("MainObject3", {}); }
  void Reserved4() override { Record("MainObject4", {}); }
  void Reserved5() override { Record("MainObject5", {}); }
  // A service the set-up gave a maker for; the painter, web-server, JSON, image and
  // Unicode services and the page-engine manager's host object; every other request
  // answers null.
  void* GetService(int32_t kind, int32_t id, const char16_t* name, CXError* error) override {
    Record("GetService", {kind, id, AsInt(error)}, Narrow(name).c_str());
    if (void* made = MakeService(kind, id, Narrow(name))) return made;
    if (kind == 47 && id == 61 && Narrow(name) == "MainPnt") return NewPainterService();
    if (kind == 1 && id == 40 && Narrow(name) == "CodeBarre") return NewBarCodeService();
    if (kind == 42 && id == 6 && Narrow(name) == "GrfGate") return NewChartGateService();
    if (kind == 11 && id == 70 && Narrow(name) == "MainModel") return NewModelService();
    if (kind == 19 && id == 62 && Narrow(name) == "Oxta") return NewWebServerService();
    if (kind == 563 && id == 4 && Narrow(name) == "ContenuJSON") return NewJsonContentService();
    if (kind == 31 && id == 1 && Narrow(name) == "GestionnairePage") return StandinPageHostObject();
    if (kind == 1 && id == 25 && Narrow(name) == "MainIMG") {
      return static_cast<IHostMainImageService*>(new StubMainImageService());
    }
    if (kind == 76 && id == 59 && Narrow(name) == "UnicodeManager") {
      return NewUnicodeService();
    }
    return nullptr;
  }
  void Reserved7() override { Record("MainObject7", {}); }
  void Reserved8() override { Record("MainObject8", {}); }
  void* GetNamedObject(int32_t kind, int32_t zero, int32_t fifteen, int32_t one, const char16_t* name,
                       int32_t moduleNumber, CXError* /*error*/) override {
    Record("GetNamedObject", {kind, zero, fifteen, one + (intptr_t{moduleNumber} << 16)}, Narrow(name).c_str());
    if (kind == kVmProjectKind && Narrow(name) == "VMProjet") return static_cast<IHostVmProject*>(new StubVmProject());
    if (kind == 10 && zero == 4 && fifteen == 10 && one == 1 && moduleNumber == 31 &&
        Narrow(name) == "GestionnaireXML") {
      return NewXmlManager();
    }
    return nullptr;
  }
  void* GetServiceModule(int32_t serviceId, CXError* error) override {
    Record("GetServiceModule", {serviceId, AsInt(error)});
    return nullptr;
  }
};

class StubMemoryVisitor final : public IHostMemoryReport {
 public:
  void LinkChild(CElementFacade* parent, CElementFacade* child, int32_t zero) override {
    Record("LinkChild", {AsInt(parent), AsInt(child), zero});
  }
  void ReportPage(CElementFacade* page, int32_t kind, uint32_t footprint, const char16_t* name) override {
    Record("ReportPage", {AsInt(page), kind, static_cast<intptr_t>(footprint)}, Narrow(name).c_str());
  }
  void ReportControl(CElementFacade* control, int32_t kind, uint32_t footprint, const char16_t* name,
                     int32_t typeCode) override {
    Record("ReportControl", {AsInt(control), kind, static_cast<intptr_t>(footprint), typeCode},
           Narrow(name).c_str());
  }
};

// The host objects live as long as the process.
struct HostObjects {
  StubRuntime runtime;
  StubAllocator allocator;
  StubDescriptorNames names;
  StubMainObject mainObject;
  StubMemoryVisitor memoryVisitor;
};

HostObjects& Objects() {
  static HostObjects* objects = new HostObjects();
  return *objects;
}

constexpr intptr_t kHostVersion = 24;

// What a service sub-code answers (overrides first).
intptr_t ServiceAnswer(intptr_t subCode) {
  HostState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    auto found = s.overrides.find(subCode);
    if (found != s.overrides.end()) return found->second;
  }
  HostObjects& o = Objects();
  switch (subCode) {
    case kHostRuntime: return AsInt(static_cast<IHostRuntime*>(&o.runtime));
    case kHostStringService:
      // The host's locale service: ordinal comparison after code page 1252 folding.
      return AsInt(static_cast<IHostStringService*>(&qz::CStandaloneStringService::Instance()));
    case kHostAllocator: return AsInt(static_cast<IHostAllocator*>(&o.allocator));
    case kHostDescriptorNames: return AsInt(static_cast<IHostDescriptorNames*>(&o.names));
    case kHostMainObject: return AsInt(static_cast<IHostMainObject*>(&o.mainObject));
    case kHostFlags: {
      std::lock_guard<std::mutex> guard(s.lock);
      return static_cast<intptr_t>(s.flags);
    }
    case kHostVersion8: return kHostVersion;
    default: return 0;  // sub-codes served for their effect only
  }
}

}  // namespace

void RecordHostCall(const char* name, std::initializer_list<intptr_t> args, const char* text) {
  Record(name, args, text);
}

bool IsRecordingHostCalls() { return State().recording.load(std::memory_order_relaxed); }

void* MakeStandinService(int32_t kind, int32_t id, const char16_t* name) { return MakeService(kind, id, Narrow(name)); }

IHostAllocator* HostAllocatorObject() { return &Objects().allocator; }

}  // namespace qz::standin

using namespace qz::standin;

QZ_EXPORT intptr_t Execution(unsigned int command, intptr_t subCode) {
  Record("Execution", {static_cast<intptr_t>(command), subCode});
  if (command != qz::kHostCommandService) return 0;
  return ServiceAnswer(subCode);
}

QZ_EXPORT void HostStub_Reset() {
  ResetExecutionSettings();
  ResetVmCallSettings();
  ResetBindingSettings();
  ResetDialogSettings();
  HostState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.calls.clear();
  s.firstCall = 0;
  s.recording = true;
  s.allocationProbe = nullptr;
  s.level = 2;
  s.flags = 0;
  s.failingType.clear();
  s.allocationFailure = 0;
  s.overrides.clear();
  s.serviceMakers.clear();
}

QZ_EXPORT void HostStub_SetServiceMaker(int32_t kind, int32_t id, const char* name, void* (*make)(void*),
                                        void* argument) {
  HostState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  const std::string key = ServiceKey(kind, id, name ? name : "");
  if (make) {
    s.serviceMakers[key] = {make, argument};
  } else {
    s.serviceMakers.erase(key);
  }
}

QZ_EXPORT size_t HostStub_GetCallCount() {
  HostState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.calls.size();
}

QZ_EXPORT int HostStub_GetCall(size_t index, HostStubCall* out) {
  HostState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!out || index >= s.calls.size()) return 0;
  *out = s.calls[(s.firstCall + index) % s.calls.size()];
  return 1;
}

QZ_EXPORT void HostStub_SetLevel(int32_t level) {
  HostState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.level = level;
}

QZ_EXPORT void HostStub_SetFlags(uint32_t flags) {
  HostState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.flags = flags;
}

QZ_EXPORT void HostStub_FailType(const char* typeText) {
  HostState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.failingType = typeText ? typeText : "";
}

QZ_EXPORT void HostStub_FailAllocations(int32_t code) {
  HostState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.allocationFailure = code;
}

QZ_EXPORT void HostStub_OverrideAnswer(intptr_t subCode, intptr_t answer) {
  HostState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.overrides[subCode] = answer;
}

QZ_EXPORT intptr_t HostStub_GetObject(intptr_t subCode) { return ServiceAnswer(subCode); }

QZ_EXPORT void* HostStub_GetMemoryVisitor() {
  return static_cast<qz::IHostMemoryReport*>(&Objects().memoryVisitor);
}

QZ_EXPORT size_t HostStub_GetLiveBlocks() {
  return State().liveBlocks.load();
}

QZ_EXPORT void HostStub_SetRecording(int on) { State().recording.store(on != 0); }

QZ_EXPORT void HostStub_SetAllocationProbe(int (*probe)(uint32_t bytes)) { State().allocationProbe.store(probe); }
