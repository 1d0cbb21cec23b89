/*
 * Implements a reference-counted list that holds either integers or texts, the kind being fixed at
 * creation, and fills integer lists from little-endian bytes. A call for the other kind answers 0
 * or null and leaves the list as it was. Only the reference count is atomic, so threads sharing a
 * list must order their own use of its items.
 */
#include "engine/RuntimeLists.h"

#include <atomic>
#include <new>

namespace qz {
namespace {

class CRuntimeList final : public IRuntimeList {
 public:
  explicit CRuntimeList(bool texts) : m_bTexts(texts) {}
  void AddRef() override { m_nRefs.fetch_add(1); }
  void Release() override {
    // fetch_sub gives the count before the subtraction, so 1 means that the last reference has
    // just gone.
    if (m_nRefs.fetch_sub(1) == 1) delete this;
  }
  int32_t GetCount() override { return int32_t(m_bTexts ? m_texts.size() : m_integers.size()); }
  int32_t AddInteger(int32_t value) override {
    if (m_bTexts || GetCount() >= kRuntimeListMaxItems) return 0;
    try {
      m_integers.push_back(value);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    return 1;
  }
  int32_t AddText(const char16_t* text) override {
    if (!m_bTexts || GetCount() >= kRuntimeListMaxItems) return 0;
    try {
      m_texts.emplace_back(text ? text : u"");
    } catch (const std::bad_alloc&) {
      return 0;
    }
    return 1;
  }
  int32_t GetInteger(int32_t index, int32_t* out) override {
    if (m_bTexts || index < 0 || index >= GetCount() || out == nullptr) return 0;
    *out = m_integers[size_t(index)];
    return 1;
  }
  const char16_t* GetText(int32_t index) override {
    if (!m_bTexts || index < 0 || index >= GetCount()) return nullptr;
    // The pointer holds until the list is next added to or cleared, or is freed.
    return m_texts[size_t(index)].c_str();
  }
  void Clear() override {
    m_integers.clear();
    m_texts.clear();
  }

 private:
  ~CRuntimeList() = default;

  std::atomic<int32_t> m_nRefs{1};
  bool m_bTexts;
  std::vector<int32_t> m_integers;
  std::vector<std::u16string> m_texts;
};

}  // namespace

IRuntimeList* NewIntegerList() noexcept { return new (std::nothrow) CRuntimeList(false); }
IRuntimeList* NewTextList() noexcept { return new (std::nothrow) CRuntimeList(true); }

bool ReadIntegerList(IRuntimeList& list, const uint8_t* bytes, size_t size) {
  list.Clear();
  if (bytes == nullptr || size % 4 != 0 || size / 4 > size_t(kRuntimeListMaxItems)) return false;
  for (size_t at = 0; at < size; at += 4) {
    // Bytes 01 02 00 00 give 513; FF FF FF FF gives -1 after the cast.
    const uint32_t word = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                          uint32_t(bytes[at + 3]) << 24;
    if (list.AddInteger(int32_t(word)) == 0) {
      list.Clear();
      return false;
    }
  }
  return true;
}

}  // namespace qz
