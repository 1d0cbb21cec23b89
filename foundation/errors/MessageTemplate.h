#pragma once
// Message templates and their inserts.
//
// A message text is a template in the FormatMessageW syntax: "%1" to "%99" name the
// inserts, optionally followed by a printf part between exclamation marks ("%1!d!",
// "%2!08X!", "%3!.2f!"); "%%" gives "%", "%n" a line break (CR LF), "%r" a carriage
// return, "%t" a tab, "%0" ends the text, "% ", "%." and "%!" give the character
// itself. Any other character after "%" is copied as it stands.
//
// Inserts are typed and counted: each carries its kind (text, narrow UTF-8 text,
// signed or unsigned integer, real, pointer), and the formatter only reads the
// inserts it was given: an insert number beyond the count renders empty. A number
// given to a text directive prints in decimal; a text given to a number directive
// prints as the text.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <type_traits>

namespace qz {

class CRefString;
class COwnedString;

class CMessageInsert {
 public:
  enum class Kind : uint8_t { Empty, Text, NarrowText, Signed, Unsigned, Real, Pointer };

  constexpr CMessageInsert() noexcept : m_kind(Kind::Empty), m_signed(0) {}
  constexpr CMessageInsert(std::nullptr_t) noexcept : CMessageInsert() {}
  constexpr CMessageInsert(const char16_t* text) noexcept : m_kind(Kind::Text), m_text(text) {}
  // A narrow text is taken as UTF-8.
  constexpr CMessageInsert(const char* text) noexcept : m_kind(Kind::NarrowText), m_narrow(text) {}
  template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, char16_t>)
  constexpr CMessageInsert(T value) noexcept : m_wide(sizeof(T) > 4) {
    if constexpr (std::is_signed_v<T>) {
      m_kind = Kind::Signed;
      m_signed = value;
    } else {
      m_kind = Kind::Unsigned;
      m_unsigned = value;
    }
  }
  constexpr CMessageInsert(bool value) noexcept : m_kind(Kind::Signed), m_signed(value ? 1 : 0) {}
  constexpr CMessageInsert(double value) noexcept : m_kind(Kind::Real), m_real(value) {}
  constexpr CMessageInsert(const void* pointer) noexcept : m_kind(Kind::Pointer), m_pointer(pointer) {}
  CMessageInsert(const CRefString& text) noexcept;
  CMessageInsert(const COwnedString& text) noexcept;
  CMessageInsert(const std::u16string& text) noexcept : m_kind(Kind::Text), m_text(text.c_str()) {}

  Kind GetKind() const { return m_kind; }
  const char16_t* Text() const { return m_text; }
  const char* NarrowText() const { return m_narrow; }
  int64_t Signed() const { return m_signed; }
  uint64_t Unsigned() const { return m_unsigned; }
  double Real() const { return m_real; }
  // True for 64-bit integers; a 32-bit value prints in 32 bits under "x", "X", "o" and "u".
  bool IsWide() const { return m_wide; }
  const void* Pointer() const { return m_pointer; }

 private:
  Kind m_kind;
  bool m_wide = false;
  union {
    const char16_t* m_text;
    const char* m_narrow;
    int64_t m_signed;
    uint64_t m_unsigned;
    double m_real;
    const void* m_pointer;
  };
};

using MessageInserts = std::span<const CMessageInsert>;

// Expands the template with the inserts and appends the result to out. A null
// template appends nothing.
void AppendFromTemplate(std::u16string& out, const char16_t* messageTemplate, MessageInserts inserts);

// The formatting step alone, into the caller's string (replaced). Answers true
// when the result holds characters.
bool FormatFromTemplate(const char16_t* messageTemplate, CRefString& out, MessageInserts inserts);
bool FormatFromTemplateOwned(const char16_t* messageTemplate, COwnedString& out, MessageInserts inserts);

}  // namespace qz
