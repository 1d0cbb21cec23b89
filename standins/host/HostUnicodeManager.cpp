// Stand-in of the host's Unicode service. Its one mapping, mode 1, folds the case of
// the texts the module compares: the capital letters of ASCII and of Latin-1 become
// small ones. Every mapping is recorded ("UnicodeManager.MapText" with the length and
// the mode), and the release of the object ("UnicodeManager.Released").
#include "standins/host/HostUnicodeManager.h"

#include <atomic>

#include "engine/host/HostServices.h"
#include "standins/host/HostRecord.h"

namespace qz::standin {
namespace {

char16_t Folded(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  return c;
}

class StubUnicodeService final : public IHostUnicodeService {
 public:
  int32_t QueryInterface(const void*, void** out) override {
    if (out) *out = nullptr;
    return -1;
  }
  uint32_t AddRef() override { return ++m_count; }
  uint32_t Release() override {
    const uint32_t left = --m_count;
    if (left == 0) {
      RecordHostCall("UnicodeManager.Released", {});
      delete this;
    }
    return left;
  }
  int32_t MapText(char16_t* text, int32_t length, int32_t mode) override {
    RecordHostCall("UnicodeManager.MapText", {length, mode});
    if (mode != kUnicodeMapFold || !text || length < 0) return 0;
    for (int32_t i = 0; i < length; ++i) text[i] = Folded(text[i]);
    return 1;
  }

 private:
  ~StubUnicodeService() = default;
  std::atomic<uint32_t> m_count{1};
};

}  // namespace

void* NewUnicodeService() { return static_cast<IHostUnicodeService*>(new StubUnicodeService()); }

}  // namespace qz::standin
