// COwnedString: a module-internal malloc'd UTF-16 text.
//
// Operations whose argument may point into the string's own text (a substring
// of itself) copy it aside or move it before the block can be reallocated.
#include "foundation/strings/OwnedString.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/text/TextCompare.h"

namespace qz {
namespace {

using View = std::u16string_view;

// The string stores neither length nor capacity, so lengths are found by scanning to the zero. A
// null text counts as length 0, which lets callers treat null and empty alike.
size_t Measure(const char16_t* text) { return text ? std::char_traits<char16_t>::length(text) : 0; }

// Only the terminator is set; the caller must fill all length characters before the text is read.
char16_t* NewText(size_t length) {
  auto* text = static_cast<char16_t*>(AllocOrThrow((length + 1) * sizeof(char16_t)));
  text[length] = 0;
  return text;
}

}  // namespace

COwnedString& COwnedString::operator=(COwnedString&& other) noexcept {
  if (this != &other) {
    Free();
    m_text = other.m_text;
    other.m_text = nullptr;
  }
  return *this;
}

COwnedString::~COwnedString() { Free(); }

// Resets the pointer, so a second call does nothing and the string reads as empty.
void COwnedString::Free() noexcept {
  std::free(m_text);
  m_text = nullptr;
}

// Takes ownership: the block must come from malloc, because Free releases it with std::free.
// Attaching the block already held is a no-op, since freeing it first would leave a dangling
// pointer.
void COwnedString::Attach(char16_t* text) noexcept {
  if (text == m_text) return;
  Free();
  m_text = text;
}

// Keeps the old characters up to the new length and ends the text there. When it grows, the
// characters after the old text are undefined until the caller writes them. The block may move, so
// pointers into the old text must not be used afterwards.
char16_t* COwnedString::ResizeKeep(size_t length) {
  m_text = static_cast<char16_t*>(ReallocOrThrow(m_text, (length + 1) * sizeof(char16_t)));
  m_text[length] = 0;
  return m_text;
}

void COwnedString::Resize(int32_t n) {
  if (n <= 0) {
    Free();
    return;
  }
  bool wasEmpty = m_text == nullptr;
  ResizeKeep(static_cast<size_t>(n));
  // A fresh block has no text yet, so it is ended at the front. A grown text keeps its old
  // terminator: "abc" resized to 10 still reads "abc", while resized to 2 it reads "ab".
  if (wasEmpty) m_text[0] = 0;
}

void COwnedString::Set(const char16_t* text) {
  if (text == m_text) return;
  SetN(text, -1);
}

// Here n is a maximum, with -1 for zero-terminated text. A null text, zero or any other negative n
// releases the block, so an empty result is stored as null.
void COwnedString::SetN(const char16_t* text, int32_t n) {
  if (!text || n == 0 || n < -1) {
    Free();
    return;
  }
  size_t count = n == -1 ? Measure(text) : CountCharsBounded(text, static_cast<size_t>(n));
  if (count == 0) {
    Free();
    return;
  }
  size_t length = Measure(m_text);
  bool inside = m_text && text >= m_text && text <= m_text + length;
  if (inside) {
    // A part of this text: move it to the front, then shrink.
    std::memmove(m_text, text, count * sizeof(char16_t));
    // The move must come before the shrink, which could cut off or relocate the source. Taking 3
    // characters from offset 2 of "abcdef" moves "cde" to the front and then resizes to 3.
    ResizeKeep(count);
    return;
  }
  // With equal lengths the present block already fits and is overwritten in place.
  if (count != length) ResizeKeep(count);
  std::memcpy(m_text, text, count * sizeof(char16_t));
  m_text[count] = 0;
}

void COwnedString::SetChar(char16_t c) {
  if (c == 0) {
    Free();
    return;
  }
  const char16_t text[2] = {c, 0};
  SetN(text, 1);
}

void COwnedString::SetConcat(const char16_t* a, const char16_t* b, const char16_t* c) {
  size_t la = Measure(a), lb = Measure(b), lc = Measure(c);
  size_t total = la + lb + lc;
  if (total == 0) {
    Free();
    return;
  }
  // The result is built in a new block and the old one is freed last, so a, b and c may point into
  // the current text.
  char16_t* text = NewText(total);
  if (la) std::memcpy(text, a, la * sizeof(char16_t));
  if (lb) std::memcpy(text + la, b, lb * sizeof(char16_t));
  if (lc) std::memcpy(text + la + lb, c, lc * sizeof(char16_t));
  Free();
  m_text = text;
}

void COwnedString::SetInt(int32_t value) {
  // The longest decimal value, -2147483648, takes 11 characters and a zero, so 16 is enough.
  char16_t digits[16];
  Int32ToText(digits, 16, value);
  Set(digits);
}

void COwnedString::AppendInt(int32_t value) {
  char16_t digits[16];
  Int32ToText(digits, 16, value);
  Append(digits);
}

void COwnedString::Assign(const COwnedString& other) {
  if (&other == this) return;
  Set(other.m_text);
}

void COwnedString::Append(const char16_t* text) { AppendN(text, -1); }

void COwnedString::AppendN(const char16_t* chars, int32_t n) {
  if (!chars || n == 0 || n < -1) return;
  size_t count = n == -1 ? Measure(chars) : CountCharsBounded(chars, static_cast<size_t>(n));
  if (count == 0) return;
  size_t length = Measure(m_text);
  if (m_text && chars >= m_text && chars <= m_text + length) {
    // ResizeKeep may move the block and leave chars dangling, so the part is copied first. The
    // copy lies outside the block, so the nested call does not come back here.
    std::u16string copy(chars, count);
    AppendN(copy.c_str(), static_cast<int32_t>(count));
    return;
  }
  ResizeKeep(length + count);
  // This overwrites the old terminator; ResizeKeep has already set the new one at length + count.
  std::memcpy(m_text + length, chars, count * sizeof(char16_t));
}

void COwnedString::AppendConcat(const char16_t* a, const char16_t* b, const char16_t* c) {
  if (!m_text) {
    SetConcat(a, b, c);
    return;
  }
  size_t length = Measure(m_text);
  size_t la = Measure(a), lb = Measure(b), lc = Measure(c);
  if (la + lb + lc == 0) return;
  // As in SetConcat, the old block lives until all parts are copied, so the parts may come from
  // this text.
  char16_t* text = NewText(length + la + lb + lc);
  std::memcpy(text, m_text, length * sizeof(char16_t));
  if (la) std::memcpy(text + length, a, la * sizeof(char16_t));
  if (lb) std::memcpy(text + length + la, b, lb * sizeof(char16_t));
  if (lc) std::memcpy(text + length + la + lb, c, lc * sizeof(char16_t));
  Free();
  m_text = text;
}

void COwnedString::AppendChar(char16_t c) {
  if (!m_text) {
    SetChar(c);
    return;
  }
  // A zero character would only end the text early, so it adds nothing.
  if (c == 0) return;
  const char16_t text[2] = {c, 0};
  AppendN(text, 1);
}

void COwnedString::PrependChar(char16_t c) {
  if (!m_text) {
    SetChar(c);
    return;
  }
  if (c == 0) return;
  const char16_t text[2] = {c, 0};
  Prepend(text);
}

void COwnedString::Prepend(const char16_t* text) {
  size_t count = Measure(text);
  if (count == 0) return;
  if (!m_text) {
    SetN(text, static_cast<int32_t>(count));
    return;
  }
  size_t length = Measure(m_text);
  if (text >= m_text && text <= m_text + length) {
    std::u16string copy(text, count);
    Prepend(copy.c_str());
    return;
  }
  ResizeKeep(length + count);
  // The ranges can overlap, hence memmove. The old terminator is not moved because ResizeKeep has
  // set the new one. Putting "ab" before "cd" shifts "cd" to index 2 and then fills indexes 0 and
  // 1.
  std::memmove(m_text + count, m_text, length * sizeof(char16_t));
  std::memcpy(m_text, text, count * sizeof(char16_t));
}

void COwnedString::ReplaceHead(int32_t n, const char16_t* text) {
  if (!m_text) return;
  size_t length = Measure(m_text);
  // The head is clamped to the text: a negative n removes nothing, so text is simply inserted in
  // front, and an n beyond the end replaces everything. With n = 2 and "X", "abcdef" becomes
  // "Xcdef".
  size_t head = n < 0 ? 0 : (static_cast<size_t>(n) > length ? length : static_cast<size_t>(n));
  std::u16string result(text ? text : u"");
  result.append(m_text + head, length - head);
  SetN(result.empty() ? nullptr : result.c_str(), static_cast<int32_t>(result.size()));
}

void COwnedString::Truncate(int32_t i) {
  if (!m_text || i < 0) return;
  // The block keeps its size, and cutting at 0 leaves an empty text that is not null.
  if (static_cast<size_t>(i) <= Measure(m_text)) m_text[i] = 0;
}

void COwnedString::Remove(int32_t i, int32_t n) {
  if (!m_text || i < 0 || n <= 0) return;
  size_t length = Measure(m_text);
  size_t at = static_cast<size_t>(i);
  if (at > length) return;
  if (at + static_cast<size_t>(n) >= length) {
    m_text[at] = 0;
    return;
  }
  // The + 1 carries the terminator along. Removing 2 characters at index 1 of "abcdef" moves 6 - 1
  // - 2 + 1 = 4 units, "def" and the zero, giving "adef".
  std::memmove(m_text + at, m_text + at + n, (length - at - static_cast<size_t>(n) + 1) * sizeof(char16_t));
}

// Only the plain space is trimmed; tabs and line ends stop the loop.
void COwnedString::TrimRightSpaces() {
  if (!m_text) return;
  size_t length = Measure(m_text);
  while (length > 0 && m_text[length - 1] == u' ') m_text[--length] = 0;
}

// Makes the text exactly n characters long by cutting or filling: "ab" padded to 5 with "."
// becomes "ab...". A zero fill character can still cut but never extends.
void COwnedString::PadTo(int32_t n, char16_t c) {
  if (n < 0) return;
  size_t target = static_cast<size_t>(n);
  size_t length = Measure(m_text);
  if (length > target) {
    m_text[target] = 0;
    return;
  }
  if (length == target || c == 0) return;
  ResizeKeep(target);
  for (size_t i = length; i < target; ++i) m_text[i] = c;
}

int32_t COwnedString::Length() const { return static_cast<int32_t>(Measure(m_text)); }

char16_t COwnedString::CharAt(int32_t i) const {
  if (!m_text || i < 0) return 0;
  // The sum is made in size_t, so the largest index does not overflow. The bounded count keeps an
  // index past the terminator from being read.
  return CountCharsBounded(m_text, static_cast<size_t>(i) + 1) > static_cast<size_t>(i) ? m_text[i] : 0;
}

int32_t COwnedString::FindChar(char16_t c) const {
  if (!m_text) return -1;
  size_t at = View(m_text).find(c);
  return at == View::npos ? -1 : static_cast<int32_t>(at);
}

// A negative start counts as 0, and an empty search text is never found.
int32_t COwnedString::Find(const char16_t* text, int32_t start) const {
  if (!m_text || !text || !*text) return -1;
  View hay(m_text);
  if (start < 0) start = 0;
  if (static_cast<size_t>(start) > hay.size()) return -1;
  size_t at = hay.find(View(text), static_cast<size_t>(start));
  return at == View::npos ? -1 : static_cast<int32_t>(at);
}

int32_t COwnedString::FindLastDot() const {
  if (!m_text) return -1;
  size_t at = View(m_text).rfind(u'.');
  return at == View::npos ? -1 : static_cast<int32_t>(at);
}

int32_t COwnedString::CountOccurrences(const char16_t* text) const {
  if (!m_text || !text || !*text) return 0;
  View hay(m_text), needle(text);
  int32_t count = 0;
  // The search resumes after the whole match, so matches do not overlap: "aa" occurs twice in
  // "aaaa".
  for (size_t at = hay.find(needle); at != View::npos; at = hay.find(needle, at + needle.size())) ++count;
  return count;
}

void COwnedString::ReplaceAll(const char16_t* text, const char16_t* by) {
  if (!m_text || !text || !*text) return;
  size_t count = static_cast<size_t>(CountOccurrences(text));
  if (count == 0) return;
  View hay(m_text), needle(text), replacement(by ? by : u"");
  // The size is exact only because the loop below finds the same non-overlapping matches as
  // CountOccurrences. Replacing "-" by "::" in "a-b-c" gives 5 - 2 + 4 = 7.
  size_t newLength = hay.size() - count * needle.size() + count * replacement.size();
  if (newLength == 0) {
    Free();
    return;
  }
  char16_t* result = NewText(newLength);
  char16_t* out = result;
  size_t from = 0;
  for (size_t at = hay.find(needle); at != View::npos; at = hay.find(needle, from)) {
    std::memcpy(out, hay.data() + from, (at - from) * sizeof(char16_t));
    out += at - from;
    if (!replacement.empty()) std::memcpy(out, replacement.data(), replacement.size() * sizeof(char16_t));
    out += replacement.size();
    from = at + needle.size();
  }
  std::memcpy(out, hay.data() + from, (hay.size() - from) * sizeof(char16_t));
  // The views may refer to the old block, even for text and by, so it is freed only after the last
  // copy.
  Free();
  m_text = result;
}

bool COwnedString::Equals(const char16_t* text) const {
  // Null and empty are equal on both sides; otherwise the comparison is exact, unit by unit.
  if (!m_text || !*m_text) return !text || !*text;
  return text && View(m_text) == View(text);
}

bool COwnedString::EqualsIgnoreCase(const COwnedString& other) const { return EqualsIgnoreCaseText(other.m_text); }

bool COwnedString::EqualsIgnoreCaseText(const char16_t* text) const {
  // Both empty: equal without asking the string service.
  const char16_t* own = m_text ? m_text : u"";
  if (!text) text = u"";
  if (!*own || !*text) return !*own && !*text;
  // Accents are ignored as well as case, so this is looser than the method name suggests.
  return CompareTexts(own, text, kStrIgnoreCase | kStrIgnoreAccents) == 0;
}

// Fields count from 0. In "ab;cd;e", field 1 skips the separator at 2, begins at 3, ends at 5 and
// gives "cd". Two adjacent separators enclose an empty field, which answers true and empties out.
// When there are too few separators the answer is false and out is unchanged.
bool COwnedString::GetField(int32_t n, const char16_t* separator, COwnedString& out) const {
  if (!m_text || !*m_text || n < 0) return false;
  View hay(m_text), sep(separator ? separator : u"");
  size_t begin = 0;
  for (int32_t field = 0; field < n; ++field) {
    // Without a separator the whole text is field 0 and no other field exists.
    if (sep.empty()) return false;
    size_t at = hay.find(sep, begin);
    if (at == View::npos) return false;
    begin = at + sep.size();
  }
  size_t end = sep.empty() ? View::npos : hay.find(sep, begin);
  if (end == View::npos) end = hay.size();
  std::u16string field(hay.substr(begin, end - begin));
  out.SetN(field.empty() ? nullptr : field.c_str(), static_cast<int32_t>(field.size()));
  return true;
}

bool COwnedString::GetFieldByChar(int32_t n, char16_t separator, COwnedString& out) const {
  const char16_t sep[2] = {separator, 0};
  return GetField(n, sep, out);
}

bool COwnedString::Mid(COwnedString& out, int32_t start, int32_t n) const {
  size_t length = Measure(m_text);
  if (!m_text || start < 0 || static_cast<size_t>(start) >= length) {
    // On failure another string is emptied, but when out is this string its text stays as it was.
    if (&out != this) out.Free();
    return false;
  }
  size_t available = length - static_cast<size_t>(start);
  size_t count = (n < 0 || static_cast<size_t>(n) > available) ? available : static_cast<size_t>(n);
  // The part is copied aside first, so out may be this string.
  std::u16string part(m_text + start, count);
  out.SetN(part.empty() ? nullptr : part.c_str(), static_cast<int32_t>(count));
  return true;
}

bool COwnedString::TailFrom(COwnedString& out, int32_t start) const { return Mid(out, start, -1); }

void COwnedString::Format(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void COwnedString::FormatV(const char16_t* format, va_list args) {
  // Measure, then write into a new block; the old text goes last because an
  // argument may be this very text.
  size_t length = FormatWideV(nullptr, 0, format, args);
  if (length == 0) {
    Free();
    return;
  }
  char16_t* text = NewText(length);
  FormatWideV(text, length + 1, format, args);
  Free();
  m_text = text;
}

bool COwnedString::FormatMessage(const char16_t* messageTemplate, std::initializer_list<const char16_t*> inserts) {
  if (!messageTemplate) return false;
  std::u16string result;
  const char16_t* const* list = inserts.begin();
  size_t available = inserts.size();
  for (const char16_t* p = messageTemplate; *p;) {
    if (*p != u'%') {
      result += *p++;
      continue;
    }
    ++p;
    if (*p >= u'1' && *p <= u'9') {
      size_t number = static_cast<size_t>(*p++ - u'0');
      // At most two digits are read, so "%10" names insert 10, not insert 1 followed by "0".
      if (*p >= u'0' && *p <= u'9') number = number * 10 + static_cast<size_t>(*p++ - u'0');
      if (*p == u'!') {
        // A printf part: the inserts are texts, so it is skipped.
        const char16_t* close = p + 1;
        while (*close && *close != u'!') ++close;
        // Without a closing "!" nothing is skipped, and the "!" is copied as ordinary text.
        if (*close == u'!') p = close + 1;
      }
      // A number beyond the list or a null insert adds nothing, and the message goes on.
      if (number <= available && list[number - 1]) result += list[number - 1];
      continue;
    }
    // "%0" ends the message; whatever follows it is dropped.
    if (*p == u'0') break;
    if (*p == u'n') {
      result += u"\r\n";
      ++p;
      continue;
    }
    // A lone "%" at the end must stop here, or the next line would step past the terminator.
    if (*p == 0) break;
    result += *p++;  // %%, %., %! and the like give the character itself
  }
  // The string is changed only now, so the template and the inserts may point into its own text.
  SetN(result.empty() ? nullptr : result.c_str(), static_cast<int32_t>(result.size()));
  return true;
}

}  // namespace qz
