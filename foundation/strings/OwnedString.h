#pragma once
// COwnedString: a module-internal UTF-16 text, one pointer to a malloc'd
// zero-terminated text (null = empty). Cheaper than a CRefString when nothing is
// shared with the host. There is no capacity: every resize reallocates to
// exactly length + 1 characters. Running out of memory throws std::bad_alloc
// and leaves the old text.
//
// This header also brings CByteBuffer, the allocation helpers, bounded text
// copies, the code-page helpers and the number texts.
#include <cstdarg>
#include <cstdint>
#include <initializer_list>

#include "foundation/core/Allocation.h"
#include "foundation/text/BoundedText.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/strings/Format.h"
#include "foundation/text/NumberText.h"
#include "foundation/text/TextConversion.h"

namespace qz {

class COwnedString {
 public:
  COwnedString() noexcept = default;
  explicit COwnedString(const char16_t* text) { Set(text); }
  COwnedString(const COwnedString& other) { Set(other.m_text); }
  COwnedString(COwnedString&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }
  COwnedString& operator=(const COwnedString& other) {
    Assign(other);
    return *this;
  }
  COwnedString& operator=(COwnedString&& other) noexcept;
  ~COwnedString();

  // Null or "" frees and empties; the same pointer does nothing.
  void Set(const char16_t* text);
  // The first min(n, length of text) characters; a null text empties.
  void SetN(const char16_t* text, int32_t n);
  // A one-character text; 0 empties.
  void SetChar(char16_t c);
  // Up to three texts (null pieces count as empty); all empty empties.
  void SetConcat(const char16_t* a, const char16_t* b = nullptr, const char16_t* c = nullptr);
  void SetInt(int32_t value);
  void AppendInt(int32_t value);
  // Set with other's text; nothing on self-assignment.
  void Assign(const COwnedString& other);

  void Append(const char16_t* text);
  // Appends n characters, stopping early at a zero character.
  void AppendN(const char16_t* chars, int32_t n);
  void AppendConcat(const char16_t* a, const char16_t* b = nullptr, const char16_t* c = nullptr);
  void AppendChar(char16_t c);
  void PrependChar(char16_t c);
  void Prepend(const char16_t* text);
  // The first n characters (at most the length) are replaced by the text;
  // nothing when the string is empty.
  void ReplaceHead(int32_t n, const char16_t* text);
  // Cuts at index i when 0 <= i <= length (the block is kept).
  void Truncate(int32_t i);
  // Nothing when i > length; cut at i when i + n >= length; else closes the gap.
  void Remove(int32_t i, int32_t n);
  // Overwrites trailing U+0020 characters with zeros.
  void TrimRightSpaces();
  // Length n: cut when longer, else padded with c.
  void PadTo(int32_t n, char16_t c);
  // Reallocates to exactly n + 1 characters (text kept up to n, zero at n);
  // 0 frees.
  void Resize(int32_t n);

  int32_t Length() const;
  // Character at i (0 when empty or i is outside the text).
  char16_t CharAt(int32_t i) const;
  int32_t FindChar(char16_t c) const;
  int32_t Find(const char16_t* text, int32_t start = 0) const;
  int32_t FindLastDot() const;
  int32_t CountOccurrences(const char16_t* text) const;
  void ReplaceAll(const char16_t* text, const char16_t* by);
  // Exact equality; empty equals a null or "" text.
  bool Equals(const char16_t* text) const;
  // Equality ignoring case and accents, through the locale comparison of the
  // string service; empty equals empty.
  bool EqualsIgnoreCase(const COwnedString& other) const;
  bool EqualsIgnoreCaseText(const char16_t* text) const;
  // Field n (from 0) into out; false when there are fewer fields or the string
  // is empty; the last field runs to the end.
  bool GetField(int32_t n, const char16_t* separator, COwnedString& out) const;
  bool GetFieldByChar(int32_t n, char16_t separator, COwnedString& out) const;
  // n characters from start (cut at the end; n < 0: to the end), or from start to
  // the end, into out; out empty when the string is empty or start is past the
  // end. Answers whether out got a text.
  bool Mid(COwnedString& out, int32_t start, int32_t n) const;
  bool TailFrom(COwnedString& out, int32_t start) const;

  // printf-style formatting (Format.h), measured then written bounded.
  void Format(const char16_t* format, ...);
  void FormatV(const char16_t* format, va_list args);
  // A message template: "%1" to "%99" take the inserts in order (a missing
  // insert renders empty, an optional "!...!" printf part after the number is
  // skipped), "%%" gives "%", "%n" a line break, "%0" ends the text.
  // The result replaces the text; answers false (text unchanged) for a null
  // template.
  [[nodiscard]] bool FormatMessage(const char16_t* messageTemplate, std::initializer_list<const char16_t*> inserts);

  // The text, or the static empty text.
  const char16_t* GetText() const { return m_text ? m_text : u""; }
  // The pointer itself (null when empty).
  const char16_t* Get() const { return m_text; }
  char16_t* GetBuffer() { return m_text; }
  bool IsEmpty() const { return m_text == nullptr || m_text[0] == 0; }
  // Hand-over of the malloc'd text.
  char16_t* Detach() noexcept {
    char16_t* text = m_text;
    m_text = nullptr;
    return text;
  }
  void Attach(char16_t* text) noexcept;

 private:
  // Makes room for exactly `length` characters plus the zero, keeping the text.
  char16_t* ResizeKeep(size_t length);
  void Free() noexcept;
  char16_t* m_text = nullptr;
};

}  // namespace qz
