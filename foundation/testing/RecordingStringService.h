/*
 * Stands between the code under test and the standalone string service: an operation first appends
 * a line to a list, then gets its answer. Comparisons and mappings are forwarded to the shared
 * standalone instance, while the fallback and the text locale come from a field and a constant, so
 * a test can predict them. The reserved slots do nothing and leave no record. A scope object puts
 * a service into the module's slot while the code under test runs.
 */
#pragma once
// A string service for tests: answers like the module's standalone service,
// records every call as "<operation> <locale> <flags in hex>", answers
// kTextLocale as the locale of any text, and can shorten its mappings.
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/core/ModuleServices.h"
#include "foundation/text/HostStringService.h"
#include "foundation/text/StandaloneStringService.h"

namespace qz::test {

class CRecordingStringService final : public IHostStringService {
 public:
  static constexpr int32_t kTextLocale = 1049;

  std::vector<std::string> calls;
  int32_t fallback = 1252;
  int32_t mapShortenBy = 0;  // characters dropped from the answer of MapText

  void Reserved0() override {}
  void Reserved1() override {}
  void Reserved2() override {}
  int32_t GetFallbackValue() override {
    Record("Fallback", 0, 0);
    return fallback;
  }
  int32_t GetLocaleOfText(const char16_t*) override {
    // The interface passes no locale here, so the line shows 0, not the answered kTextLocale.
    Record("LocaleOfText", 0, 0);
    return kTextLocale;
  }
  int32_t CompareInTextLocale(uint32_t flags, const char16_t* t1, int32_t n1, const char16_t* t2,
                              int32_t n2) override {
    Record("CompareInTextLocale", 0, flags);
    return Base().CompareInTextLocale(flags, t1, n1, t2, n2);
  }
  void Reserved6() override {}
  int32_t Compare(int32_t locale, uint32_t flags, const char16_t* t1, int32_t n1, const char16_t* t2,
                  int32_t n2) override {
    Record("Compare", locale, flags);
    return Base().Compare(locale, flags, t1, n1, t2, n2);
  }
  int32_t CompareNarrow(int32_t locale, uint32_t flags, const char* t1, int32_t n1, const char* t2,
                        int32_t n2) override {
    Record("CompareNarrow", locale, flags);
    return Base().CompareNarrow(locale, flags, t1, n1, t2, n2);
  }
  void Reserved9() override {}
  void Reserved10() override {}
  int32_t MapChars(uint32_t mode, char16_t* out, int32_t cap, const char16_t* in, int32_t n) override {
    Record("MapChars", 0, mode);
    return Base().MapChars(mode, out, cap, in, n);
  }
  void Reserved12() override {}
  int32_t MapText(int32_t locale, uint32_t flags, const char16_t* in, int32_t n, char16_t* out,
                  int32_t outN) override {
    Record("MapText", locale, flags);
    int32_t r = Base().MapText(locale, flags, in, n, out, outN);
    // Errors and answers no longer than the cut pass unchanged, so at least one character remains.
    // An answer of 6 with a cut of 2 becomes 4, and out[3] becomes the terminator counted in it.
    if (mapShortenBy > 0 && r > mapShortenBy) {
      r -= mapShortenBy;
      out[r - 1] = 0;
    }
    return r;
  }
  int32_t MapNarrowText(int32_t locale, uint32_t flags, char* out, int32_t outN, const char* in,
                        int32_t n) override {
    Record("MapNarrowText", locale, flags);
    return Base().MapNarrowText(locale, flags, out, outN, in, n);
  }

 private:
  static IHostStringService& Base() { return CStandaloneStringService::Instance(); }
  void Record(const char* op, int32_t locale, uint32_t flags) {
    char line[96];
    // A Compare with locale 1049 and flags 0x10 is kept as "Compare 1049 10": hex without a
    // prefix.
    std::snprintf(line, sizeof line, "%s %d %x", op, locale, flags);
    calls.emplace_back(line);
  }
};

// Installs a recording service for the lifetime of the object.
class CScopedStringService {
 public:
  explicit CScopedStringService(IHostStringService* service)
      : m_scope(ModuleServices().foundation.hostStringService, service) {}

 private:
  // Its lifetime is the installation's, so the service must outlive this object.
  CScopedService<IHostStringService*> m_scope;
};

}  // namespace qz::test
