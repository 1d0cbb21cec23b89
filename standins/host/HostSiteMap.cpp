// Stand-in of the host's site map service (the execution object's service kind 10): the
// project's serialized site map as a test or the demonstration hands it in, the project
// description's version stamp, and the code context's per-project cache, whose slots
// keep the module's objects (one reference each) until they are replaced or emptied.
// A failure set for the delivery answers 0 with its error number and message. Every
// call is recorded ("SiteMap.<operation>").
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "controls/framework/element/HostExecution.h"
#include "controls/framework/element/HostServices.h"
#include "platform/Export.h"
#include "standins/host/HostRecord.h"

namespace qz::standin {
namespace {

class StubSiteMapService final : public IHostSiteMapService {
 public:
  IHostCountedObject* GetCached(int32_t slot) override {
    RecordHostCall("SiteMap.GetCached", {slot});
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_slots.find(slot);
    if (found == m_slots.end()) return nullptr;
    found->second->AddRef();
    return found->second;
  }
  void SetCached(int32_t slot, IHostCountedObject* object) override {
    RecordHostCall("SiteMap.SetCached", {slot});
    if (object) object->AddRef();
    IHostCountedObject* previous = nullptr;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      auto found = m_slots.find(slot);
      if (found != m_slots.end()) previous = found->second;
      if (object) {
        m_slots[slot] = object;
      } else {
        m_slots.erase(slot);
      }
    }
    if (previous) previous->Release();
  }
  void EmptyCached(int32_t slot) override {
    RecordHostCall("SiteMap.EmptyCached", {slot});
    SetCached(slot, nullptr);
  }
  uint64_t GetDescriptionStamp() override {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nStamp;
  }
  int32_t GetSerializedSiteMap(IHostBufferOut* out, int32_t* errorId, IHostBufferOut* message) override {
    RecordHostCall("SiteMap.GetSerializedSiteMap", {});
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_nFailure != 0) {
      if (errorId) *errorId = m_nFailure;
      if (message) message->SetBytes(m_sMessage.data(), m_sMessage.size());
      return 0;
    }
    if (out) out->SetBytes(m_bytes.data(), m_bytes.size());
    return 1;
  }

  // Empties every slot (releasing what they keep), the site map and the failure.
  void Reset() {
    std::map<int32_t, IHostCountedObject*> slots;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      slots.swap(m_slots);
      m_bytes.clear();
      m_nFailure = 0;
      m_sMessage.clear();
      m_nStamp = 1;
    }
    for (auto& [slot, object] : slots) object->Release();
  }
  void SetData(const void* bytes, size_t count) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto* first = static_cast<const uint8_t*>(bytes);
    m_bytes.assign(first, first + (first ? count : 0));
  }
  void SetStamp(uint64_t stamp) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_nStamp = stamp;
  }
  void SetFailure(int32_t id, const char* message) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_nFailure = id;
    m_sMessage = message ? message : "";
  }
  size_t CachedCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_slots.size();
  }

 private:
  std::mutex m_lock;
  std::map<int32_t, IHostCountedObject*> m_slots;
  std::vector<uint8_t> m_bytes;
  uint64_t m_nStamp = 1;
  int32_t m_nFailure = 0;
  std::string m_sMessage;
};

StubSiteMapService& SiteMapService() {
  static auto* service = new StubSiteMapService();  // outlives every module that calls in
  return *service;
}

}  // namespace

void* StandinSiteMapService() { return static_cast<IHostSiteMapService*>(&SiteMapService()); }

}  // namespace qz::standin

using namespace qz::standin;

QZ_EXPORT void HostSiteMap_Reset() { SiteMapService().Reset(); }
QZ_EXPORT void HostSiteMap_SetData(const void* bytes, size_t count) { SiteMapService().SetData(bytes, count); }
QZ_EXPORT void HostSiteMap_SetStamp(uint64_t stamp) { SiteMapService().SetStamp(stamp); }
QZ_EXPORT void HostSiteMap_SetFailure(int32_t id, const char* message) { SiteMapService().SetFailure(id, message); }
QZ_EXPORT size_t HostSiteMap_GetCachedCount() { return SiteMapService().CachedCount(); }
