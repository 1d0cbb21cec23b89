/*
 * Converts text between wide characters and code pages and keeps the result in the object. Where
 * characters must change form, a temporary standard string is built first; a setter then copies it
 * inline or, when it is too long, into a counted holder. Narrow and wide results are stored apart,
 * so producing one leaves the other as it was. The readers choose the storage by whether the
 * holder is empty, which is why the setters empty it first.
 */
#include "foundation/strings/TextConverter.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "foundation/text/TextConversion.h"

namespace qz {

namespace {
constexpr int32_t kConversionFailed = 105;
}

int32_t CTextConverter::SetNarrow(const char* bytes, size_t n) {
  // The old result goes before the copy, so bytes must not point into this object's own narrow
  // result.
  m_narrow.Empty();
  m_narrowInline[0] = 0;
  m_narrowLength = 0;
  if (n >= static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) throw std::bad_alloc();
  // Strictly less keeps room for the terminator: 251 bytes stay inline, 252 go to the holder.
  if (n < static_cast<size_t>(kNarrowInline)) {
    std::memcpy(m_narrowInline, bytes, n);
    m_narrowInline[n] = 0;
  } else {
    const int32_t code = m_narrow.Assign(bytes, static_cast<int32_t>(n));
    if (code != 0) return code;
  }
  // Set last, so a failed Assign leaves the length at 0.
  m_narrowLength = static_cast<int32_t>(n);
  return 0;
}

int32_t CTextConverter::SetWide(const char16_t* text, size_t n) {
  m_wide.Empty();
  m_wideInline[0] = 0;
  m_wideLength = 0;
  // Half the narrow limit, as a character takes two bytes: the byte count also stays within
  // int32_t.
  if (n >= static_cast<size_t>(std::numeric_limits<int32_t>::max() / 4)) throw std::bad_alloc();
  if (n < static_cast<size_t>(kWideInline)) {
    std::memcpy(m_wideInline, text, n * sizeof(char16_t));
    m_wideInline[n] = 0;
  } else {
    const int32_t code = m_wide.Assign(text, static_cast<int32_t>(n));
    if (code != 0) return code;
  }
  m_wideLength = static_cast<int32_t>(n);
  return 0;
}

int32_t CTextConverter::FromWide(const char16_t* text, int32_t n, uint32_t codePage) {
  size_t length = 0;
  if (text != nullptr) {
    if (n < 0) {
      while (text[length] != 0) ++length;
    } else {
      length = static_cast<size_t>(n);
    }
  }
  if (length == 0) return SetNarrow("", 0);
  std::string converted;
  if (!WideToMultiByte(codePage, text, length, converted)) {
    // Clears the earlier result so it cannot pass for this one. Zero characters take the inline
    // path, so the dropped answer is 0.
    static_cast<void>(SetNarrow("", 0));
    return kConversionFailed;
  }
  return SetNarrow(converted.data(), converted.size());
}

int32_t CTextConverter::FromNarrow(const char* text, uint32_t codePage) {
  if (text == nullptr || text[0] == 0) return SetWide(u"", 0);
  std::u16string converted;
  if (!MultiByteToWide(codePage, text, std::strlen(text), converted)) {
    static_cast<void>(SetWide(u"", 0));
    return kConversionFailed;
  }
  return SetWide(converted.data(), converted.size());
}

int32_t CTextConverter::NarrowToUtf8(const char* text, uint32_t codePage) {
  if (text == nullptr || text[0] == 0) return SetNarrow("", 0);
  // Text already in UTF-8 is copied byte for byte, without a check that it is well formed.
  if (codePage == kCodePageUtf8) return SetNarrow(text, std::strlen(text));
  std::u16string wide;
  if (!MultiByteToWide(codePage, text, std::strlen(text), wide)) {
    static_cast<void>(SetNarrow("", 0));
    return kConversionFailed;
  }
  const std::string utf8 = Utf8FromWideText(wide);
  return SetNarrow(utf8.data(), utf8.size());
}

int32_t CTextConverter::CopyNarrow(const char* text) {
  if (text == nullptr) return SetNarrow("", 0);
  return SetNarrow(text, std::strlen(text));
}

const char* CTextConverter::Narrow() const {
  return m_narrow.IsEmpty() ? m_narrowInline : m_narrow.GetText();
}

const char16_t* CTextConverter::Wide() const { return m_wide.IsEmpty() ? m_wideInline : m_wide.GetText(); }

}  // namespace qz
