#pragma once
// The string service of a module running without a host: ordinal comparison of
// UTF-16 code units (code page 1252 bytes for narrow texts) after folding with
// the module's code page 1252 tables. Service flags: 1 ignores case, 2 ignores
// accents; every locale is the same. Mapping flags and modes: 1 upper case, 2
// accents removed, 0x100 lower case; other bits leave characters as they are.
#include "foundation/text/HostStringService.h"

namespace qz {

class CStandaloneStringService final : public IHostStringService {
 public:
  static CStandaloneStringService& Instance();

  void Reserved0() override {}
  void Reserved1() override {}
  void Reserved2() override {}
  int32_t GetFallbackValue() override { return 0; }
  int32_t GetLocaleOfText(const char16_t* text) override;
  int32_t CompareInTextLocale(uint32_t flags, const char16_t* text1, int32_t length1,
                              const char16_t* text2, int32_t length2) override;
  void Reserved6() override {}
  int32_t Compare(int32_t locale, uint32_t flags, const char16_t* text1, int32_t length1,
                  const char16_t* text2, int32_t length2) override;
  int32_t CompareNarrow(int32_t locale, uint32_t flags, const char* text1, int32_t length1,
                        const char* text2, int32_t length2) override;
  void Reserved9() override {}
  void Reserved10() override {}
  int32_t MapChars(uint32_t mode, char16_t* output, int32_t outputCapacity, const char16_t* input,
                   int32_t inputLength) override;
  void Reserved12() override {}
  int32_t MapText(int32_t locale, uint32_t flags, const char16_t* input, int32_t inputLength,
                  char16_t* output, int32_t outputLength) override;
  int32_t MapNarrowText(int32_t locale, uint32_t flags, char* output, int32_t outputLength,
                        const char* input, int32_t inputLength) override;

  // One character folded for comparison / mapped (flags as above).
  static char16_t FoldForCompare(char16_t c, uint32_t flags);
  static char16_t MapCharacter(char16_t c, uint32_t flags);
};

}  // namespace qz
