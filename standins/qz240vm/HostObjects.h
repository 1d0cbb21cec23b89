#pragma once
// The host objects the stand-in virtual machine answers through its own "Execution"
// (command 3053): the runtime object (sub-code 9) and the string service (sub-code 12).
#include <atomic>
#include <cstdint>

#include "extlang/VmInterface.h"

namespace qz::standin {

class StandinRuntime final : public qz::le::IHostRuntime {
 public:
  int32_t GetLevel() override { return m_level.load(); }
  void SetLevel(int32_t level) { m_level = level; }

 private:
  std::atomic<int32_t> m_level{1};
};

// Comparisons of code-page 1252 texts; flag 1 ignores case, flag 2 accents.
class StandinStringService final : public qz::le::IHostStringService {
 public:
  intptr_t Fallback() override { return 0; }
  uint32_t LocaleOfText(const char16_t*) override { return 0x400; }
  int32_t CompareInTextLocale(uint32_t flags, const char16_t* text1, int32_t length1, const char16_t* text2,
                              int32_t length2) override {
    return Compare(0x400, flags, text1, length1, text2, length2);
  }
  void Reserved3() override {}
  int32_t Compare(uint32_t locale, uint32_t flags, const char16_t* text1, int32_t length1, const char16_t* text2,
                  int32_t length2) override;
  int32_t CompareNarrow(uint32_t locale, uint32_t flags, const char* text1, int32_t length1, const char* text2,
                        int32_t length2) override;
};

}  // namespace qz::standin
