#pragma once
// CPathBuffer: the path holder of the file layer. The usual short path lives in an
// inline buffer of 260 characters and a terminator; a longer path moves into a
// shared string (the inline buffer is then empty), and a full path longer than 260
// characters takes the extended-length prefix "\\?\".
//
// The modifying operations answer 0, or the CRefString code of a failed growth
// (108 too long, an allocator code), leaving the path as it was.
#include <cstdint>

#include "foundation/strings/RefString.h"

namespace qz {

inline constexpr int32_t kMaxShortPath = 260;
inline constexpr char16_t kLongPathPrefix[] = u"\\\\?\\";

class CPathBuffer {
 public:
  CPathBuffer() noexcept { m_inline[0] = 0; }
  // A text of more than 260 characters goes to the shared string.
  explicit CPathBuffer(const char16_t* text);
  CPathBuffer(const CPathBuffer& other);
  CPathBuffer& operator=(const CPathBuffer& other);
  ~CPathBuffer() = default;

  // Nothing when text is this buffer's own text (a count then truncates it); null
  // or "" clears; n = -1 measures.
  [[nodiscard]] int32_t Assign(const char16_t* text, int32_t n = -1);
  void Clear() noexcept;
  // Appends a text, which may lie inside this buffer's own text.
  [[nodiscard]] int32_t Append(const char16_t* text);
  // Appends "\" unless the path is empty or ends with "\" or "/".
  [[nodiscard]] int32_t AddSeparator();
  // folder + separator + name (its leading separator dropped after a folder) +
  // "." + extension (no dot added when the extension starts with one).
  [[nodiscard]] int32_t Compose(const char16_t* folder, const char16_t* name, const char16_t* extension);
  // Length n: the text is cut, or (beyond its length) extended with zeros; a path
  // of more than 260 characters moves into the shared string, a shorter one inline.
  [[nodiscard]] int32_t SetLength(int32_t n);
  // Cut at n (nothing when n is not below the length).
  [[nodiscard]] int32_t Truncate(int32_t n);
  // The full path of `path` (which may be this buffer's own text); "\\?\" in front
  // of a result longer than 260 characters. False (path unchanged) when the system
  // cannot make it; the system error tells why.
  [[nodiscard]] bool MakeFullPath(const char16_t* path);
  // Releases the shared string.
  void ReleaseLong() noexcept { m_long.Empty(); }

  int32_t Length() const;
  const char16_t* GetText() const { return m_long.IsEmpty() ? m_inline : m_long.GetText(); }
  bool IsEmpty() const { return Length() == 0; }
  bool IsLong() const { return !m_long.IsEmpty(); }
  const CRefString& LongString() const { return m_long; }

 private:
  bool IsOwnText(const char16_t* text) const;

  char16_t m_inline[kMaxShortPath + 1];
  CRefString m_long;
};

// An empty string becomes "\\?\"; any other gets "\\?\" in front.
[[nodiscard]] int32_t AddLongPathPrefix(CRefString& path);

}  // namespace qz
