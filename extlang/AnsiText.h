#pragma once
// ANSI texts of foreign programs and their UTF-16 form for the virtual machine's
// database context.
//
// The ANSI code page is a setting (default 1252). Code page 1252 and UTF-8 (65001) are
// converted with this module's own tables; any other code page goes through iconv.
// Conversions allocate what the text needs: nothing is cut and nothing is converted in
// place over a buffer of unknown size.
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "extlang/LeServices.h"

namespace qz::le {

inline constexpr uint32_t kCodePage1252 = 1252;
inline constexpr uint32_t kCodePageUtf8 = 65001;

// The ANSI code page of the foreign programs: the one in the module's services
// (LeServices.h), which the host's setting QZ_ANSI_CODEPAGE gives when the module
// starts (LeSettings.h), else 1252. The record functions ask it several times per
// call, inline.
inline uint32_t GetAnsiCodePage() {
  const uint32_t codePage = LeServices().ansiCodePage.load(std::memory_order_acquire);
  return codePage != 0 ? codePage : kCodePage1252;
}
// Whether texts convert between the code page and UTF-16: 1252 and UTF-8 by the
// module's own tables, any other through the system's converter (iconv, "CP<n>").
bool IsConvertibleCodePage(uint32_t codePage);

// Conversion holder: the UTF-16 form of one ANSI text, alive for one call.
class WideText {
 public:
  // Null when the source text was null, else the converted NUL-terminated text.
  const char16_t* Get() const { return m_bNull ? nullptr : m_text.c_str(); }
  size_t Length() const { return m_text.size(); }
  const std::u16string& Text() const { return m_text; }

 private:
  friend const char16_t* ToWide(WideText& holder, const char* ansi);
  std::u16string m_text;
  bool m_bNull = true;
};

// ANSI -> UTF-16 into the holder; answers holder.Get() (null for a null text).
const char16_t* ToWide(WideText& holder, const char* ansi);

class CAnsiString;

// UTF-16 -> ANSI; characters the code page lacks become "?". A null text gives an
// empty result; `length` of npos means NUL-terminated.
std::string ToNarrow(const char16_t* text, size_t length = std::string::npos);
// The same into a CAnsiString (cleared for a null text).
void ToNarrow(const char16_t* text, CAnsiString& out);

// Upper bound of the length printf-style formatting gives (the walk over the format
// and its arguments that sizes CAnsiString::Format's block). Wide texts are char16_t.
size_t EstimateFormattedLength(const char* format, ...);
size_t EstimateFormattedLengthV(const char* format, va_list arguments);

// Formats with the C library after turning the Windows size prefixes ("I64", "I32",
// "I") into their C forms. Wide-text and wide-character conversions ("%S", "%ls",
// "%C", "%lc") are refused. Answers false (and leaves `out` unchanged) on a refused
// format or a formatting error.
[[nodiscard]] bool FormatAnsi(std::string& out, const char* format, va_list arguments);

// Upper-cases a narrow text of the ANSI code page in place (letters of the code-page
// 1252 repertoire; other characters stay).
void UpperCaseAnsi(std::string& text);

// The host string service's loose comparison (locale 0x400, flags 0x40000003);
// without a bound service, a comparison ignoring case and accents of the same texts.
bool LooseEquals(const char* a, const char* b);

// For an operation that answers no code: a copy that could not be allocated is thrown
// as memory the module did not get (the text stays as it was).
inline void RequireCopied(bool copied) {
  if (!copied) throw std::bad_alloc();
}

// Owned narrow text; a null block means the empty text.
class CAnsiString {
 public:
  CAnsiString() = default;
  CAnsiString(const char* text) { RequireCopied(Assign(text)); }  // NOLINT(google-explicit-constructor)
  CAnsiString(const CAnsiString& other) { RequireCopied(Assign(other.m_psz)); }
  CAnsiString(CAnsiString&& other) noexcept : m_psz(other.m_psz), m_nLength(other.m_nLength) {
    other.m_psz = nullptr;
    other.m_nLength = 0;
  }
  ~CAnsiString() { Clear(); }
  CAnsiString& operator=(const CAnsiString& other) {
    RequireCopied(Assign(other.m_psz));
    return *this;
  }
  CAnsiString& operator=(CAnsiString&& other) noexcept;
  CAnsiString& operator=(const char* text) {
    RequireCopied(Assign(text));
    return *this;
  }

  // Empty or null clears; the same pointer does nothing. False when the copy could not
  // be allocated: the text is then left as it was.
  [[nodiscard]] bool Assign(const char* text);
  // Exactly n bytes and a NUL (null clears).
  void AssignExactly(const char* text, size_t n);
  // Up to the first NUL within the first n + 1 bytes, or exactly n bytes.
  void AssignAtMost(const char* text, size_t n);
  void Clear();
  size_t Length() const { return m_nLength; }
  bool IsEmpty() const { return m_nLength == 0; }
  const char* Text() const { return m_psz ? m_psz : ""; }
  operator const char*() const { return Text(); }  // NOLINT(google-explicit-constructor)
  std::string_view View() const { return {Text(), m_nLength}; }

  void SetDot();
  void AppendDot();
  // Appends n bytes, one less when the n-th byte is a NUL.
  void AppendBytes(const char* text, size_t n);
  void Append(const char* text);
  CAnsiString Concat(const char* other) const;

  void MakeUpper();
  void Trim();
  // Loose comparison through the host string service; an empty a equals only an empty b.
  static bool TextEquals(const char* a, const char* b);

  CAnsiString Mid(size_t start) const;
  CAnsiString Mid(size_t start, size_t count) const;
  CAnsiString Left(size_t count) const;
  char LastChar() const { return m_nLength ? m_psz[m_nLength - 1] : '\0'; }

  // Byte index or -1.
  int32_t Find(char c) const;
  int32_t ReverseFind(char c) const;
  int32_t Find(const char* text, size_t start = 0) const;

  // Every non-overlapping occurrence, left to right; an empty search text changes nothing.
  void ReplaceAll(const char* search, const char* replacement);
  // Token n (0-based) between separators; false (out unchanged) with fewer than n separators.
  bool Token(const char* separator, size_t n, CAnsiString& out) const;
  // printf-style formatting (see FormatAnsi); false leaves the text unchanged.
  [[nodiscard]] bool Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  [[nodiscard]] bool FormatV(const char* format, va_list arguments);
  // The decimal digits at the start, in 64 bits; the first other character stops.
  int64_t ToInt64() const;

 private:
  [[nodiscard]] bool SetBlock(const char* text, size_t n);
  char* m_psz = nullptr;
  size_t m_nLength = 0;
};

}  // namespace qz::le
