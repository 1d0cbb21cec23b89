/*
 * Holds a path either inline or in a shared string and moves it between the two as its length
 * changes. An empty m_long is the sign that the inline text counts, so an operation that fills one
 * place also empties the other. Longer texts are first built in a local string and moved in only
 * on success, which keeps the old path when growth fails. Text pointers may lead into the buffer
 * itself, so Assign and Append copy such a part before changing anything.
 */
#include "foundation/files/PathBuffer.h"

#include <cstring>
#include <string>

#include "platform/FileSystem.h"
#include "platform/SystemError.h"

namespace qz {
namespace {

int32_t PathTextLength(const char16_t* text) {
  if (text == nullptr) return 0;
  const char16_t* p = text;
  while (*p) ++p;
  return static_cast<int32_t>(p - text);
}

bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

CPathBuffer::CPathBuffer(const char16_t* text) {
  m_inline[0] = 0;
  // A constructor has no return value for the code of a failed Assign, so the code goes to
  // RequireRefOk.
  RequireRefOk(Assign(text, -1));
}

CPathBuffer::CPathBuffer(const CPathBuffer& other) : m_long(other.m_long) {
  if (m_long.IsEmpty()) {
    std::memcpy(m_inline, other.m_inline, sizeof m_inline);
  } else {
    // The inline text is still made empty, since GetText falls back to it as soon as the shared
    // string is released.
    m_inline[0] = 0;
  }
}

CPathBuffer& CPathBuffer::operator=(const CPathBuffer& other) {
  if (this == &other) return *this;
  if (other.m_long.IsEmpty()) {
    m_long.Empty();
    std::memcpy(m_inline, other.m_inline, sizeof m_inline);
  } else {
    m_long = other.m_long;
    m_inline[0] = 0;
  }
  return *this;
}

bool CPathBuffer::IsOwnText(const char16_t* text) const {
  const char16_t* own = GetText();
  // The end is included, so a pointer to the terminator also counts as own text.
  return text >= own && text <= own + Length();
}

int32_t CPathBuffer::Length() const {
  if (!m_long.IsEmpty()) return m_long.GetLength();
  return PathTextLength(m_inline);
}

int32_t CPathBuffer::Assign(const char16_t* text, int32_t n) {
  if (text != nullptr && text == GetText()) {
    return n >= 0 ? Truncate(n) : 0;
  }
  if (text == nullptr || text[0] == 0 || n == 0) {
    Clear();
    return 0;
  }
  if (n < 0) n = PathTextLength(text);
  if (IsOwnText(text)) {
    // A part of the own text: take a copy before the buffer changes.
    std::u16string copy(text, static_cast<size_t>(n));
    // The copy lies outside this buffer, so the second call passes the own-text test and the
    // recursion ends there.
    return Assign(copy.c_str(), n);
  }
  if (n <= kMaxShortPath) {
    std::memcpy(m_inline, text, static_cast<size_t>(n) * sizeof(char16_t));
    m_inline[n] = 0;
    m_long.Empty();
    return 0;
  }
  CRefString longText;
  int32_t rc = longText.Assign(text, n);
  if (rc != 0) return rc;
  m_long = std::move(longText);
  m_inline[0] = 0;
  return 0;
}

void CPathBuffer::Clear() noexcept {
  m_inline[0] = 0;
  m_long.Empty();
}

int32_t CPathBuffer::Append(const char16_t* text) {
  int32_t added = PathTextLength(text);
  if (added == 0) return 0;
  if (IsOwnText(text)) {
    std::u16string copy(text, static_cast<size_t>(added));
    return Append(copy.c_str());
  }
  int32_t length = Length();
  // The terminator has its own place beyond the 260 characters: 258 + 2 still fits inline, 258 + 3
  // moves to the shared string.
  if (m_long.IsEmpty() && length + added <= kMaxShortPath) {
    std::memcpy(m_inline + length, text, static_cast<size_t>(added) * sizeof(char16_t));
    m_inline[length + added] = 0;
    return 0;
  }
  if (m_long.IsEmpty()) {
    CRefString longText;
    int32_t rc = longText.Assign(m_inline, length);
    if (rc == 0) rc = longText.AppendChars(text, added);
    if (rc != 0) return rc;
    m_long = std::move(longText);
    m_inline[0] = 0;
    return 0;
  }
  return m_long.AppendChars(text, added);
}

int32_t CPathBuffer::AddSeparator() {
  int32_t length = Length();
  // An empty path stays empty; a lone "\" would turn a relative path into one from the root.
  if (length == 0 || IsPathSeparator(GetText()[length - 1])) return 0;
  return Append(u"\\");
}

int32_t CPathBuffer::Compose(const char16_t* folder, const char16_t* name, const char16_t* extension) {
  // The three parts must not lie in this buffer's own text, because it is cleared before they are
  // read.
  Clear();
  bool hasFolder = folder != nullptr && folder[0] != 0;
  int32_t rc = 0;
  if (hasFolder) {
    rc = Assign(folder, -1);
    if (rc == 0) rc = AddSeparator();
  }
  if (rc == 0 && name != nullptr && name[0] != 0) {
    // AddSeparator has already supplied the join, so "C:\a", "\b" and "txt" give "C:\a\b.txt". One
    // leading separator is dropped, not a whole run.
    if (hasFolder && IsPathSeparator(name[0])) ++name;
    rc = Append(name);
  }
  if (rc == 0 && extension != nullptr && extension[0] != 0) {
    if (extension[0] != u'.') rc = Append(u".");
    if (rc == 0) rc = Append(extension);
  }
  return rc;
}

int32_t CPathBuffer::SetLength(int32_t n) {
  if (n < 0) n = 0;
  int32_t length = Length();
  if (n <= kMaxShortPath) {
    if (!m_long.IsEmpty()) {
      // The characters to keep are copied out first, as emptying the shared string may free them.
      std::u16string copy(m_long.GetText(), static_cast<size_t>(n < length ? n : length));
      m_long.Empty();
      std::memcpy(m_inline, copy.data(), copy.size() * sizeof(char16_t));
    }
    for (int32_t i = length; i < n; ++i) m_inline[i] = 0;
    m_inline[n] = 0;
    return 0;
  }
  if (m_long.IsEmpty()) {
    CRefString longText;
    int32_t rc = longText.Assign(m_inline, length);
    if (rc != 0) return rc;
    m_long = std::move(longText);
    m_inline[0] = 0;
  }
  int32_t rc = m_long.SetLength(n);
  if (rc != 0) return rc;
  char16_t* data = m_long.GetBuffer();
  for (int32_t i = length; i < n; ++i) data[i] = 0;
  return 0;
}

int32_t CPathBuffer::Truncate(int32_t n) {
  if (n < 0 || n >= Length()) return 0;
  if (m_long.IsEmpty()) {
    m_inline[n] = 0;
    return 0;
  }
  // A long path stays in the shared string even when it is cut to 260 characters or fewer;
  // SetLength is the operation that brings it back inline.
  return m_long.Truncate(n);
}

bool CPathBuffer::MakeFullPath(const char16_t* path) {
  std::u16string source(path ? path : u"");  // a copy: path may be the own text
  std::u16string full(kMaxShortPath, u'\0');
  uint32_t answer = platform::GetFullPathName(source.c_str(), kMaxShortPath, full.data());
  // An answer that doesn't fit the buffer is the size needed. The second call gets a buffer of
  // that size, and an answer that still doesn't fit counts as failure.
  if (answer >= static_cast<uint32_t>(kMaxShortPath)) {
    full.assign(answer, u'\0');
    answer = platform::GetFullPathName(source.c_str(), answer, full.data());
    if (answer >= full.size()) answer = 0;
  }
  if (answer == 0) return false;
  full.resize(answer);
  // Saved here and put back after Assign, because the allocations in between may change the system
  // error.
  uint32_t error = platform::GetLastSystemError();
  // A result of 300 characters becomes 304 with the prefix; one that already starts with it is
  // left alone, and exactly 260 characters need none.
  if (full.size() > static_cast<size_t>(kMaxShortPath) && full.compare(0, 4, kLongPathPrefix) != 0) {
    full.insert(0, kLongPathPrefix);
  }
  int32_t rc = Assign(full.c_str(), static_cast<int32_t>(full.size()));
  platform::SetLastSystemError(error);
  return rc == 0;
}

int32_t AddLongPathPrefix(CRefString& path) {
  if (path.IsEmpty()) return path.SetText(kLongPathPrefix);
  return path.PrependText(kLongPathPrefix);
}

}  // namespace qz
