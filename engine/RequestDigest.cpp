/*
 * Gives the state tokens a digest backed by the current request's storage object. CRequestDigests
 * looks the request up again at each call, and CStorageDigest forwards the digest calls and
 * carries the storage reference until its Release.
 */
#include "engine/RequestDigest.h"

#include <new>

#include "engine/host/HostServices.h"

namespace qz {
namespace {

// The request's storage object seen as the tokens' digest object; releasing it lets
// the storage object go.
class CStorageDigest final : public IDigestObject {
 public:
  explicit CStorageDigest(IHostRequestStorage& storage) : m_storage(storage) {}
  void Release() override {
    m_storage.Release();
    delete this;
  }
  void AddBytes(const void* address, uint32_t count) override { m_storage.AddBytes(address, count); }
  void EndDigest(uint8_t* area) override { m_storage.EndDigest(area); }
  void BeginDigest() override { m_storage.BeginDigest(); }

 private:
  ~CStorageDigest() = default;
  IHostRequestStorage& m_storage;
};

}  // namespace

ITokenRequest* CRequestDigests::GetCurrentRequest() { return FindCurrentRequest(&m_holder) ? this : nullptr; }

IDigestObject* CRequestDigests::GetStorageObject() {
  IWebRequest* request = FindCurrentRequest(&m_holder);
  auto* storage = request ? static_cast<IHostRequestStorage*>(request->GetStorageObject()) : nullptr;
  if (storage == nullptr) return nullptr;
  auto* digest = new (std::nothrow) CStorageDigest(*storage);
  // The wrapper would have given this reference back in its Release; without a wrapper it must be
  // released here.
  if (digest == nullptr) storage->Release();
  return digest;
}

}  // namespace qz
