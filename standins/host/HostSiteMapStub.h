#pragma once
// Control surface of the stand-in host's site map service, inside libqzhostrt.so:
//   void   HostSiteMap_Reset(void);              slots emptied (their objects released),
//                                               no site map, stamp 1, no failure
//   void   HostSiteMap_SetData(const void* bytes, size_t count);   the serialized site map
//   void   HostSiteMap_SetStamp(uint64_t stamp); the project description's stamp
//   void   HostSiteMap_SetFailure(int32_t id, const char* utf8);   delivery fails (id 0: not)
//   size_t HostSiteMap_GetCachedCount(void);     cache slots that keep an object
// Recorded calls: "SiteMap.GetCached", "SiteMap.SetCached", "SiteMap.EmptyCached" (the
// slot), "SiteMap.GetSerializedSiteMap".
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "platform/Module.h"
#include "standins/host/StubBinder.h"

namespace qz::standin {

void* StandinSiteMapService();

class HostSiteMapClient : private CStubBinder {
 public:
  explicit HostSiteMapClient(const std::string& libraryDirectory)
      : CStubBinder(platform::LoadModule(libraryDirectory + "/libqzhostrt.so")) {
    if (!m_module) return;
    Bind(m_reset, "HostSiteMap_Reset");
    Bind(m_data, "HostSiteMap_SetData");
    Bind(m_stamp, "HostSiteMap_SetStamp");
    Bind(m_failure, "HostSiteMap_SetFailure");
    Bind(m_cached, "HostSiteMap_GetCachedCount");
  }
  ~HostSiteMapClient() { platform::FreeModule(m_module); }
  HostSiteMapClient(const HostSiteMapClient&) = delete;
  HostSiteMapClient& operator=(const HostSiteMapClient&) = delete;

  bool IsLoaded() const { return m_module && m_bound; }
  void Reset() const { m_reset(); }
  void SetData(const void* bytes, size_t count) const { m_data(bytes, count); }
  void SetStamp(uint64_t stamp) const { m_stamp(stamp); }
  void SetFailure(int32_t id, const char* utf8) const { m_failure(id, utf8); }
  size_t CachedCount() const { return m_cached(); }

 private:
  void (*m_reset)() = nullptr;
  void (*m_data)(const void*, size_t) = nullptr;
  void (*m_stamp)(uint64_t) = nullptr;
  void (*m_failure)(int32_t, const char*) = nullptr;
  size_t (*m_cached)() = nullptr;
};

}  // namespace qz::standin
