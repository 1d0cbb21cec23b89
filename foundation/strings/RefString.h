#pragma once
// CRefString: the reference-counted UTF-16 string in host memory. One data
// pointer (null = empty text) into a block laid out as RefBlock.h describes, so
// a string crosses to the host language runtime without a copy. Copying a holder
// shares the block; a block held twice is never written (copy on write).
//
// Counts are in characters; -1 measures up to the terminating zero. Modifying
// operations answer 0, 108 (more than 0x7FFFFEFF characters, nothing changed),
// 105 (conversion produced nothing) or an allocator code. Allocator answer 100
// throws std::bad_alloc. A failed write never loses the old text: a copy on
// write builds the new block before it lets the old one go.
//
// This header also brings CRefBuffer, the generic holders, CQZUnknown,
// CHostCallInfo, the code-page conversions and the bounded formatter.
#include <cstdarg>
#include <cstdint>
#include <initializer_list>

#include "foundation/strings/Format.h"
#include "foundation/core/Holders.h"
#include "foundation/core/HostAllocator.h"
#include "foundation/core/HostCallInfo.h"
#include "foundation/core/QZUnknown.h"
#include "foundation/core/RefBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/text/TextConversion.h"

namespace qz {

class CRefString {
 public:
  CRefString() noexcept = default;
  CRefString(const CRefString& other) noexcept;
  CRefString(CRefString&& other) noexcept : m_data(other.m_data) { other.m_data = nullptr; }
  // CRefStringFromText: a zero-terminated text; null or "" gives empty.
  explicit CRefString(const char16_t* text);
  // CRefStringFromChars: n characters (-1 measures).
  CRefString(const char16_t* text, int32_t n);
  ~CRefString() {
    if (m_data) Empty();
  }
  CRefString& operator=(const CRefString& other) noexcept {
    AssignString(other);
    return *this;
  }
  CRefString& operator=(CRefString&& other) noexcept;

  static CRefString CRefStringFromText(const char16_t* text) { return CRefString(text); }
  static CRefString CRefStringFromChars(const char16_t* text, int32_t n) { return CRefString(text, n); }
  // As CRefStringFromText, with allocator hint 1 (element code).
  static CRefString CRefStringWithHint(const char16_t* text);

  // Releases the reference; the holder becomes null.
  void Empty() noexcept;
  // Shares the other's block; nothing on self-assignment.
  void AssignString(const CRefString& other) noexcept;
  CRefString& AssignText(const char16_t* text);
  [[nodiscard]] int32_t SetText(const char16_t* text);
  [[nodiscard]] int32_t Assign(const char16_t* text, int32_t n);
  [[nodiscard]] int32_t AssignInt(int32_t value);
  // Content becomes the concatenation of the texts (null and empty skipped).
  [[nodiscard]] int32_t Concat(std::initializer_list<const char16_t*> texts);

  // Appends n characters / a zero-terminated text; clears flag bit 0.
  [[nodiscard]] int32_t AppendChars(const char16_t* text, int32_t n);
  [[nodiscard]] int32_t AppendText(const char16_t* text);
  [[nodiscard]] int32_t AppendTexts(std::initializer_list<const char16_t*> texts);
  // Nothing when other is empty; shares when this is empty; else takes other's
  // bit 0 and appends.
  [[nodiscard]] int32_t AppendString(const CRefString& other);
  // Inserts in front; the flags are kept.
  [[nodiscard]] int32_t PrependChars(const char16_t* text, int32_t n);
  [[nodiscard]] int32_t PrependText(const char16_t* text);

  // Capacity in characters and copy on write.
  [[nodiscard]] int32_t Reserve(int32_t n);
  [[nodiscard]] int32_t ReserveUnique(int32_t n);
  [[nodiscard]] int32_t MakeUnique() { return ReserveUnique(GetLength()); }
  // Length = n characters with two zero bytes behind; 0 releases the block. A
  // holder that is shared or too small is made unique with room for n first.
  [[nodiscard]] int32_t SetLength(int32_t n);
  // Keeps the first n characters; ignored when empty, n < 0 or n >= length;
  // 0 empties; clears flag bit 0.
  [[nodiscard]] int32_t Truncate(int32_t n);
  // Removes count characters at start (cut to what follows start); nothing when
  // empty, start < 0 or start >= length; removing everything empties the holder.
  [[nodiscard]] int32_t Delete(int32_t start, int32_t count);
  // Removes trailing U+0020 characters.
  [[nodiscard]] int32_t TrimRightSpaces();
  // Length n: cut when longer, else padded on the right with "0".
  [[nodiscard]] int32_t PadWithZeros(int32_t n);

  // Index of the first occurrence at or after start; -1 when absent, n <= 0 or
  // start + n > length.
  int32_t FindChars(const char16_t* chars, int32_t n, int32_t start) const;
  int32_t Find(const char16_t* text, int32_t start = 0) const;
  // Non-overlapping occurrences; 0 for an empty needle.
  int32_t CountOccurrences(const char16_t* text) const;
  // Replaces every non-overlapping occurrence, left to right (a null `by` removes
  // it); an empty pattern changes nothing. Only the text as it stood is searched.
  // Without an occurrence nothing is copied and the block stays as it was (shared
  // or not); otherwise the result is built in one block of its exact length, and
  // other holders of the old block keep the old text. A result of length 0 leaves
  // the holder empty.
  [[nodiscard]] int32_t ReplaceAll(const char16_t* text, const char16_t* by);
  // The working form: lengths in characters (m <= 0 or a null `by`: removed).
  [[nodiscard]] int32_t ReplaceAll(const char16_t* pattern, int32_t n, const char16_t* by, int32_t m);
  // Field n (from 0) of the text cut at every separator, into out; answers 1, or
  // 0 (out untouched) when the text is empty or has fewer fields.
  int32_t GetField(int32_t n, const char16_t* separator, CRefString& out) const;
  // n characters from start (-1: to the end; cut at the end); empty when
  // start < 0, start >= length or n = 0.
  CRefString Mid(int32_t start, int32_t n) const;
  // Answers 1 and (when out is given) the text between the first `open` and the
  // next `close` after it, else 0.
  int32_t ExtractBetween(CRefString* out, const char16_t* open, const char16_t* close) const;

  // printf-style formatting (see Format.h for the directives: %s is a wide
  // text, %S a narrow one, %I64d ...). Measured first, then written bounded.
  [[nodiscard]] int32_t Format(const char16_t* format, ...);
  [[nodiscard]] int32_t FormatV(const char16_t* format, va_list args);

  // True when the text begins with `text`, compared with case; a null or empty
  // text always matches.
  bool StartsWith(const char16_t* text) const;
  // Replaces every `from` up to the first zero character with `to` (the string made
  // unique first); answers the count, 0 when empty or from == to.
  [[nodiscard]] int32_t ReplaceChar(char16_t from, char16_t to);

  // memcmp of the UTF-16LE bytes over the common length, then the shorter
  // sorts first: < 0, 0, > 0.
  int32_t Compare(const char16_t* text) const;

  // The text, or the static empty text (never null).
  const char16_t* GetText() const { return m_data ? m_data : u""; }
  // Writable characters of a unique holder (null when empty).
  char16_t* GetBuffer() { return m_data; }
  int32_t GetLength() const { return m_data ? static_cast<int32_t>(refblock::Header(m_data)->length / 2) : 0; }
  int32_t GetCapacity() const { return m_data ? static_cast<int32_t>(refblock::Header(m_data)->capacity / 2) : 0; }
  uint32_t GetFlags() const { return m_data ? refblock::Header(m_data)->flags : 0; }
  void SetFlags(uint32_t flags) {
    if (m_data) refblock::Header(m_data)->flags = flags;
  }
  bool IsEmpty() const { return m_data == nullptr; }
  int32_t GetRefCount() const { return m_data ? refblock::ReadCount(m_data) : 0; }
  bool IsUnique() const { return GetRefCount() < 2; }

  // Conversions from a code page (65001 = UTF-8; 1252 by the module's table;
  // others through iconv). Block of extra + converted length + 1 characters.
  [[nodiscard]] int32_t SetFromBytes(const char* bytes, int32_t n, int32_t extra, uint32_t codePage);
  // As SetFromBytes; a flagged buffer ending with 0xFF (not for UTF-8) keeps its
  // marker as U+FFFF and the flags word becomes 1.
  [[nodiscard]] int32_t SetFromRefBuffer(const CRefBuffer& buffer, uint32_t codePage);
  // The value of an environment variable (false when it does not exist).
  bool SetFromEnvironment(const char16_t* name);

  // Hand-over with the host: the data pointer of a block, one reference.
  char16_t* DetachData() noexcept {
    char16_t* data = m_data;
    m_data = nullptr;
    return data;
  }
  // Takes over one reference that the caller owns.
  void AttachData(char16_t* data) noexcept;
  // Adds a reference to a block that stays the caller's.
  void ShareData(char16_t* data) noexcept;

 private:
  char16_t* m_data = nullptr;
};

static_assert(sizeof(CRefString) == sizeof(void*), "a CRefString is one data pointer");
static_assert(sizeof(CRefBuffer) == sizeof(void*), "a CRefBuffer is one data pointer");

// out = first, then "." and second when both are non-empty.
int32_t JoinWithDot(CRefString& out, const CRefString& first, const CRefString& second);
// CRefString::Compare between two strings (a sort comparison).
int32_t CompareRefStrings(const CRefString& a, const CRefString& b);
// The same for qsort-style callbacks over arrays of CRefString.
int CompareRefStringsCallback(const void* a, const void* b);

// UTF-8 conversions (the marker character, if any, converts as any character).
CRefBuffer Utf8FromWide(const char16_t* text);
CRefBuffer Utf8FromRefString(const CRefString& text);
CRefString RefStringFromUtf8(const char* text);
// A buffer in code page 1252 to a CRefString (marker kept), then to UTF-8.
CRefBuffer Utf8FromCodePage1252(const CRefBuffer& buffer);

// Index of the first name of the list that exists in the environment, its value
// loaded into text; -1 when none exists.
int32_t FirstEnvironmentVariable(CRefString& text, const char16_t* const* names, int32_t count);

}  // namespace qz
