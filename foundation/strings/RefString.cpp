// CRefString: the reference-counted UTF-16 string in host memory.
#include "foundation/strings/RefString.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/text/NumberText.h"
#include "foundation/core/RefText.h"

namespace qz {

using Ops = reftext::Ops<char16_t>;

namespace {

// A string view must not be built from a null pointer, so null becomes the empty view.
std::u16string_view ViewOf(const char16_t* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

}  // namespace

// Shares the other's block and counts one more reference instead of copying characters.
CRefString::CRefString(const CRefString& other) noexcept : m_data(other.m_data) {
  if (m_data) refblock::AddRef(m_data);
}

CRefString::CRefString(const char16_t* text) { RequireRefOk(Ops::Assign(m_data, text, -1)); }

CRefString::CRefString(const char16_t* text, int32_t n) { RequireRefOk(Ops::Assign(m_data, text, n)); }

CRefString CRefString::CRefStringWithHint(const char16_t* text) {
  CRefString result;
  // Differs from the plain text constructor only in the hint 1 that is handed on to the
  // assignment.
  RequireRefOk(Ops::Assign(result.m_data, text, -1, 1));
  return result;
}

CRefString& CRefString::operator=(CRefString&& other) noexcept {
  // A self-move must leave the text alone; releasing first would lose it.
  if (this != &other) {
    Empty();
    m_data = other.m_data;
    other.m_data = nullptr;
  }
  return *this;
}

void CRefString::Empty() noexcept { Ops::Release(m_data); }

void CRefString::AssignString(const CRefString& other) noexcept { Ops::Share(m_data, other.m_data); }

CRefString& CRefString::AssignText(const char16_t* text) {
  RequireRefOk(Assign(text, -1));
  return *this;
}

int32_t CRefString::SetText(const char16_t* text) { return Assign(text, -1); }

int32_t CRefString::Assign(const char16_t* text, int32_t n) { return Ops::Assign(m_data, text, n); }

int32_t CRefString::AssignInt(int32_t value) {
  char16_t digits[16];
  // "-2147483648" is the longest result with 11 characters, so 16 units suffice.
  size_t n = Int32ToText(digits, 16, value);
  return Assign(digits, static_cast<int32_t>(n));
}

int32_t CRefString::Concat(std::initializer_list<const char16_t*> texts) { return Ops::Concat(m_data, texts); }

int32_t CRefString::AppendChars(const char16_t* text, int32_t n) {
  // Every negative n is ignored, so -1 does not measure the text here, unlike in PrependChars,
  // which lets -1 through.
  if (n < 0) return kRefOk;
  return Ops::Append(m_data, text, n);
}

int32_t CRefString::AppendText(const char16_t* text) { return Ops::Append(m_data, text, -1); }

int32_t CRefString::AppendTexts(std::initializer_list<const char16_t*> texts) {
  return Ops::AppendTexts(m_data, texts);
}

int32_t CRefString::AppendString(const CRefString& other) { return Ops::AppendShared(m_data, other.m_data); }

int32_t CRefString::PrependChars(const char16_t* text, int32_t n) {
  if (n < -1) return kRefOk;
  return Ops::Prepend(m_data, text, n);
}

int32_t CRefString::PrependText(const char16_t* text) { return Ops::Prepend(m_data, text, -1); }

int32_t CRefString::Reserve(int32_t n) { return Ops::Reserve(m_data, n); }

int32_t CRefString::ReserveUnique(int32_t n) { return Ops::ReserveUnique(m_data, n); }

int32_t CRefString::SetLength(int32_t n) { return Ops::SetLength(m_data, n); }

int32_t CRefString::Truncate(int32_t n) { return Ops::Truncate(m_data, n); }

// Removes count characters from start; a start outside the text or a count of 0 or less changes
// nothing. In "abcdef" with start 2 and count 2, "ef" moves to index 2 and the length becomes 4.
int32_t CRefString::Delete(int32_t start, int32_t count) {
  const int32_t length = GetLength();
  if (length == 0 || start < 0 || start >= length || count <= 0) return kRefOk;
  // Clipping against the rest avoids the sum start + count, which could overflow for a huge count.
  if (count > length - start) count = length - start;
  if (start == 0 && count == length) {
    Empty();
    return kRefOk;
  }
  // Other holders of the block must keep their text. The block may be replaced here, so addresses
  // into m_data are formed only afterwards.
  const int32_t answer = MakeUnique();
  if (answer != kRefOk) return answer;
  // Source and target can overlap, which memmove allows and memcpy does not.
  std::memmove(m_data + start, m_data + start + count, sizeof(char16_t) * size_t(length - start - count));
  return SetLength(length - count);
}

// Counts back over U+0020 only; tabs and line breaks stay. An empty string has length 0, so the
// loop never reads the null pointer, and a text without trailing spaces is not touched at all.
int32_t CRefString::TrimRightSpaces() {
  int32_t length = GetLength();
  int32_t keep = length;
  while (keep > 0 && m_data[keep - 1] == u' ') --keep;
  return keep == length ? kRefOk : Truncate(keep);
}

// Brings the text to exactly n characters: "7" with n = 3 becomes "700", and "12345" with n = 3
// becomes "123". The zeros go at the end, not in front.
int32_t CRefString::PadWithZeros(int32_t n) {
  int32_t length = GetLength();
  if (n < 0 || n == length) return kRefOk;
  if (n < length) return Truncate(n);
  // An existing block may be shared and must be unique before digits are written into it; an empty
  // string just needs room.
  int32_t answer = m_data ? ReserveUnique(n) : Reserve(n);
  if (answer != kRefOk) return answer;
  for (int32_t i = length; i < n; ++i) m_data[i] = u'0';
  Ops::SetLen(m_data, static_cast<uint32_t>(n));
  return kRefOk;
}

// Answers the index from the beginning of the string, not from start, or -1. The characters are
// matched by count, so zeros among them are compared too.
int32_t CRefString::FindChars(const char16_t* chars, int32_t n, int32_t start) const {
  int32_t length = GetLength();
  // The sum is taken in 64 bits so that a large start cannot overflow. As n is at least 1 here,
  // passing this test also means that the string is not empty and m_data can be used.
  if (!chars || n <= 0 || start < 0 || int64_t{start} + n > length) return -1;
  size_t at = std::u16string_view(m_data, static_cast<size_t>(length))
                  .find(std::u16string_view(chars, static_cast<size_t>(n)), static_cast<size_t>(start));
  return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at);
}

int32_t CRefString::Find(const char16_t* text, int32_t start) const {
  size_t n = Ops::Measure(text);
  if (n > kRefMaxUnits) return -1;
  return FindChars(text, static_cast<int32_t>(n), start);
}

// Counts without overlap, because the search goes on behind each hit: "aa" occurs twice in "aaaa",
// not three times.
int32_t CRefString::CountOccurrences(const char16_t* text) const {
  std::u16string_view needle = ViewOf(text);
  // An empty needle would match at the same place again and again, and the loop would not end.
  if (needle.empty() || !m_data) return 0;
  std::u16string_view hay(m_data, static_cast<size_t>(GetLength()));
  int32_t count = 0;
  for (size_t at = hay.find(needle); at != std::u16string_view::npos; at = hay.find(needle, at + needle.size()))
    ++count;
  return count;
}

int32_t CRefString::ReplaceAll(const char16_t* text, const char16_t* by) {
  if (text == nullptr || text[0] == 0) return kRefOk;
  const size_t n = Ops::Measure(text);
  const size_t m = Ops::Measure(by);
  // Checked as size_t, before the casts to int32_t below could change the lengths.
  if (n > kRefMaxUnits || m > kRefMaxUnits) return kRefTooLong;
  return ReplaceAll(text, static_cast<int32_t>(n), by, static_cast<int32_t>(m));
}

int32_t CRefString::ReplaceAll(const char16_t* pattern, int32_t n, const char16_t* by, int32_t m) {
  return Ops::ReplaceAll(m_data, pattern, n, by, m, false);
}

// Answers 1 when field n exists, even if it is empty, else 0 with out untouched. In "a,b,,c" field
// 2 is empty and found, field 3 is "c", and field 4 gives 0.
int32_t CRefString::GetField(int32_t n, const char16_t* separator, CRefString& out) const {
  if (!m_data || n < 0) return 0;
  std::u16string_view hay(m_data, static_cast<size_t>(GetLength()));
  std::u16string_view sep = ViewOf(separator);
  size_t begin = 0;
  for (int32_t field = 0; field < n; ++field) {
    // With an empty separator the whole text is field 0 and there are no others.
    if (sep.empty()) return 0;
    size_t at = hay.find(sep, begin);
    if (at == std::u16string_view::npos) return 0;
    begin = at + sep.size();
  }
  size_t end = sep.empty() ? std::u16string_view::npos : hay.find(sep, begin);
  if (end == std::u16string_view::npos) end = hay.size();
  // Hold this block while out (which may be this string) is assigned.
  CRefString keep(*this);
  // An assignment that fails goes to RequireRefOk, so 0 keeps its single meaning of "no such
  // field".
  RequireRefOk(out.Assign(keep.m_data + begin, static_cast<int32_t>(end - begin)));
  return 1;
}

// A negative n takes everything from start; a start outside the text or n = 0 gives an empty
// string. With length 5, start 3 and n = 10, two characters are available and two are copied.
CRefString CRefString::Mid(int32_t start, int32_t n) const {
  CRefString result;
  int32_t length = GetLength();
  if (start < 0 || start >= length || n == 0) return result;
  int32_t available = length - start;
  int32_t count = (n < 0 || n > available) ? available : n;
  RequireRefOk(Ops::Assign(result.m_data, m_data + start, count));
  return result;
}

// Takes the text between the first open and the next close behind it: in "x[ab]y" open is found at
// 1, the text starts at 2, close is at 4, and two characters are copied. A null out only tests
// whether both are there.
int32_t CRefString::ExtractBetween(CRefString* out, const char16_t* open, const char16_t* close) const {
  int32_t first = Find(open, 0);
  if (first < 0) return 0;
  int32_t from = first + static_cast<int32_t>(Ops::Measure(open));
  // The search starts behind open, so the two delimiters may be the same text without open being
  // taken for its own end.
  int32_t last = Find(close, from);
  if (last < 0) return 0;
  if (out) {
    // out may be this very string; the extra reference keeps the source characters alive during
    // the assignment.
    CRefString keep(*this);
    RequireRefOk(out->Assign(keep.m_data + from, last - from));
  }
  return 1;
}

int32_t CRefString::Format(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t answer = FormatV(format, args);
  va_end(args);
  return answer;
}

int32_t CRefString::FormatV(const char16_t* format, va_list args) {
  // Measure, then write into a new block of exactly that size. The old text is
  // let go only afterwards: an argument may be this very string.
  size_t length = FormatWideV(nullptr, 0, format, args);
  if (length > kRefMaxUnits) return kRefTooLong;
  if (length == 0) {
    Empty();
    return kRefOk;
  }
  char16_t* fresh = nullptr;
  // The room is made under a separate pointer, so a failed allocation leaves the old text in
  // place.
  int32_t answer = Ops::Reserve(fresh, static_cast<int64_t>(length));
  if (answer != kRefOk) return answer;
  FormatWideV(fresh, length + 1, format, args);
  Ops::SetLen(fresh, static_cast<uint32_t>(length));
  Empty();
  m_data = fresh;
  return kRefOk;
}

// Orders by the bytes in memory, then by length, so "ab" comes before "abc". On a little-endian
// machine this is not character order: U+0100 (bytes 00 01) sorts before "A" (bytes 41 00). It
// serves for equality and a fixed order, not for an alphabetical list.
int32_t CRefString::Compare(const char16_t* text) const {
  size_t length = static_cast<size_t>(GetLength());
  size_t other = Ops::Measure(text);
  size_t common = length < other ? length : other;
  if (common) {
    int result = std::memcmp(m_data, text, common * sizeof(char16_t));
    if (result != 0) return result < 0 ? -1 : 1;
  }
  if (length == other) return 0;
  return length < other ? -1 : 1;
}

int32_t CRefString::SetFromBytes(const char* bytes, int32_t n, int32_t extra, uint32_t codePage) {
  // Emptied first, so a conversion that fails leaves an empty string and not the old text.
  Empty();
  if (!bytes || n == 0 || n < -1) return kRefOk;
  size_t count = n == -1 ? std::strlen(bytes) : static_cast<size_t>(n);
  if (count == 0) return kRefOk;
  if (count > kRefMaxUnits) return kRefTooLong;
  if (extra < 0) extra = 0;
  size_t converted = 0;
  std::u16string viaIconv;
  if (codePage == kCodePage1252) {
    // Code page 1252 has one byte per character, so the size is known without a measuring pass.
    converted = count;
  } else if (codePage == kCodePageUtf8) {
    // The call without a target only measures; the second call below writes into the block.
    converted = WideFromUtf8(bytes, count, nullptr, 0);
  } else {
    // Other code pages are converted once into a temporary string, which gives the size and is
    // copied below.
    if (!MultiByteToWide(codePage, bytes, count, viaIconv)) return kRefConversionFailed;
    converted = viaIconv.size();
  }
  if (converted == 0) return kRefConversionFailed;
  if (converted + static_cast<size_t>(extra) + 1 > kRefMaxUnits) return kRefTooLong;
  int32_t answer = Ops::Reserve(m_data, static_cast<int64_t>(converted + static_cast<size_t>(extra) + 1));
  if (answer != kRefOk) return answer;
  if (codePage == kCodePage1252) WideFromCp1252(bytes, count, m_data, converted);
  else if (codePage == kCodePageUtf8) WideFromUtf8(bytes, count, m_data, converted);
  else std::memcpy(m_data, viaIconv.data(), converted * sizeof(char16_t));
  Ops::SetLen(m_data, static_cast<uint32_t>(converted));
  return kRefOk;
}

// The counterpart of CRefBuffer::SetFromRefString: in a flagged buffer a final byte 0xFF stands
// for U+FFFF. Without the flag the same byte is an ordinary character, such as U+00FF in code page
// 1252. Of 5 flagged bytes 4 are converted with room for one more, then the marker is appended.
int32_t CRefString::SetFromRefBuffer(const CRefBuffer& buffer, uint32_t codePage) {
  int32_t length = buffer.GetLength();
  bool marker = codePage != kCodePageUtf8 && (buffer.GetFlags() & kRefFlagMarker) && length > 0 &&
                static_cast<uint8_t>(buffer.m_data[length - 1]) == 0xFF;
  if (!marker) return SetFromBytes(buffer.m_data, length, 0, codePage);
  // Keep the buffer's block alive in case it is converted into itself.
  CRefBuffer keep(buffer);
  int32_t answer = length > 1 ? SetFromBytes(keep.m_data, length - 1, 1, codePage) : (Empty(), kRefOk);
  if (answer != kRefOk) return answer;
  static constexpr char16_t kMarker[] = {0xFFFF, 0};
  answer = Ops::Append(m_data, kMarker, 1);
  if (answer != kRefOk) return answer;
  // Set last, since a buffer holding just the marker has no block to carry flags until the append.
  refblock::Header(m_data)->flags = kRefFlagMarker;
  return kRefOk;
}

// Answers whether the variable gave a text. A missing variable leaves the string as it was; one
// that is set but empty counts as found and empties it. A value that cannot be converted answers
// false with the string emptied.
bool CRefString::SetFromEnvironment(const char16_t* name) {
  if (!name || !*name) return false;
  std::string narrowName = Utf8FromWideText(name);
  const char* value = std::getenv(narrowName.c_str());
  if (!value) return false;
  if (!*value) {
    Empty();
    return true;
  }
  return SetFromBytes(value, -1, 0, kCodePageUtf8) == kRefOk;
}

// No reference is added: the caller's own one passes to this string, which releases it later.
void CRefString::AttachData(char16_t* data) noexcept {
  Empty();
  m_data = data;
}

// The caller keeps its reference and still has to release it.
void CRefString::ShareData(char16_t* data) noexcept { Ops::Share(m_data, data); }

int32_t JoinWithDot(CRefString& out, const CRefString& first, const CRefString& second) {
  // Built in a local string, so out may be the same object as first or second, and a failed append
  // leaves out unchanged.
  CRefString result(first);
  if (!first.IsEmpty() && !second.IsEmpty()) {
    int32_t answer = result.AppendTexts({u".", second.GetText()});
    if (answer != kRefOk) return answer;
  }
  out = result;
  return kRefOk;
}

int32_t CompareRefStrings(const CRefString& a, const CRefString& b) {
  // b's text may contain zeros; compare over its stored length.
  int32_t la = a.GetLength();
  int32_t lb = b.GetLength();
  int32_t common = la < lb ? la : lb;
  // Skipped when either text is empty; then the lengths alone decide.
  if (common) {
    int result = std::memcmp(a.GetText(), b.GetText(), static_cast<size_t>(common) * sizeof(char16_t));
    if (result != 0) return result < 0 ? -1 : 1;
  }
  if (la == lb) return 0;
  return la < lb ? -1 : 1;
}

// Has the form that qsort and bsearch expect. The arguments point to the CRefString objects
// themselves, not to pointers to them.
int CompareRefStringsCallback(const void* a, const void* b) {
  return CompareRefStrings(*static_cast<const CRefString*>(a), *static_cast<const CRefString*>(b));
}

CRefBuffer Utf8FromWide(const char16_t* text) {
  CRefBuffer result;
  (void)result.SetFromWide(text, -1, 0, kCodePageUtf8);  // nothing converted: the empty text
  return result;
}

// Passes the stored length, so zeros inside the text are converted too, whereas the overload for a
// plain pointer stops at the first zero.
CRefBuffer Utf8FromRefString(const CRefString& text) {
  CRefBuffer result;
  (void)result.SetFromWide(text.GetText(), text.GetLength(), 0, kCodePageUtf8);  // nothing converted: empty
  return result;
}

// The answer is dropped on purpose: a null, empty or unconvertible text gives an empty string.
CRefString RefStringFromUtf8(const char* text) {
  CRefString result;
  (void)result.SetFromBytes(text, -1, 0, kCodePageUtf8);
  return result;
}

// Goes through UTF-16: the byte 0xE9 becomes U+00E9 and then C3 A9. In a flagged buffer a final
// 0xFF becomes U+FFFF and is converted along with the rest.
CRefBuffer Utf8FromCodePage1252(const CRefBuffer& buffer) {
  CRefString wide;
  (void)wide.SetFromRefBuffer(buffer, kCodePage1252);
  return Utf8FromRefString(wide);
}

// The order of names is the priority. The answer is the index of the first variable that gives a
// text, or -1; a variable that is set but empty ends the search too. A null list or a count of 0
// or less gives -1.
int32_t FirstEnvironmentVariable(CRefString& text, const char16_t* const* names, int32_t count) {
  for (int32_t i = 0; names && i < count; ++i)
    if (text.SetFromEnvironment(names[i])) return i;
  return -1;
}

}  // namespace qz
