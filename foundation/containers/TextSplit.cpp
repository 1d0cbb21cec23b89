/*
 * Cuts zero-terminated texts at a separator and hands each piece to a callback, and cuts a path
 * into drive, directory, name and extension. Both split functions run the same template, so wide
 * and narrow texts follow the same rules. A piece is a pointer and a length into the source text,
 * without a terminator of its own, and a callback answering 0 ends the walk at once.
 */
#include "foundation/containers/TextSplit.h"

#include <cstring>
#include <new>

#include "foundation/strings/RefString.h"

namespace qz {

namespace {

template <typename Char, typename Callback>
int SplitAt(const Char* text, const Char* separator, Callback& callback) {
  if (text == nullptr) return 1;
  int32_t length = 0;
  while (text[length] != 0) ++length;
  int32_t separatorLength = 0;
  if (separator != nullptr)
    while (separator[separatorLength] != 0) ++separatorLength;
  // An empty separator has to leave here: in the loop below it would match at every position
  // without moving i forward.
  if (separatorLength == 0) return callback.OnPiece(0, text, length) == 0 ? 0 : 1;
  int32_t index = 0;
  int32_t start = 0;
  // The bound keeps the compare inside the text. Matches do not overlap: "aaa" cut at "aa" gives
  // "" and then "a".
  for (int32_t i = 0; i + separatorLength <= length;) {
    if (std::memcmp(text + i, separator, sizeof(Char) * static_cast<size_t>(separatorLength)) == 0) {
      if (callback.OnPiece(index++, text + start, i - start) == 0) return 0;
      i += separatorLength;
      start = i;
    } else {
      ++i;
    }
  }
  return callback.OnPiece(index, text + start, length - start) == 0 ? 0 : 1;
}

// The out-of-memory answer 100 becomes an exception here; a length of 0 empties the part without
// reading text, so a null text is fine with it.
void SetPart(CRefString* out, const char16_t* text, int32_t n) {
  if (out == nullptr) return;
  if (n <= 0) {
    out->Empty();
  } else if (out->Assign(text, n) == 100) {
    throw std::bad_alloc();
  }
}

}  // namespace

int SplitText(const char16_t* text, const char16_t* separator, IPieceCallback& callback) {
  return SplitAt(text, separator, callback);
}

int ForEachOccurrence(const char* text, const char* separator, INarrowPieceCallback& callback) {
  return SplitAt(text, separator, callback);
}

int CMatchesNamePiece::OnPiece(int32_t, const char* piece, int32_t length) {
  // The lengths are compared first, so memcmp stays within both texts. A 0 from ForEachOccurrence
  // therefore means that the name was found.
  if (length == m_length && std::memcmp(piece, m_name, static_cast<size_t>(length)) == 0) return 0;
  return 1;
}

int CIntListCollector::OnPiece(int32_t, const char16_t* piece, int32_t length) {
  // wtoi: leading white space, an optional sign, digits.
  int32_t i = 0;
  while (i < length && (piece[i] == u' ' || (piece[i] >= u'\t' && piece[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < length && (piece[i] == u'+' || piece[i] == u'-')) negative = piece[i++] == u'-';
  int64_t value = 0;
  for (; i < length && piece[i] >= u'0' && piece[i] <= u'9'; ++i) {
    value = value * 10 + (piece[i] - u'0');
    // Holding the value just above INT32_MAX keeps a long run of digits from overflowing int64_t,
    // and the range test below still drops it.
    if (value > INT32_MAX) value = INT32_MAX + int64_t{1};
  }
  if (negative || value <= 0 || value > INT32_MAX) return 1;
  const auto number = static_cast<int32_t>(value);
  // Each accepted piece overwrites the single result, so the last positive number wins.
  if (m_single != nullptr) {
    *m_single = number;
    return 1;
  }
  if (!m_values) m_values = std::make_unique<CDynArray>(static_cast<int32_t>(sizeof(int32_t)), 1);
  m_values->Add(&number);
  m_values->Sort(CompareInt);
  return 1;
}

void SplitPathParts(const char16_t* path, CRefString* drive, CRefString* directory, CRefString* name,
                    CRefString* extension) {
  // Clearing first means that a null or overlong path leaves empty parts, not old contents.
  SetPart(drive, nullptr, 0);
  SetPart(directory, nullptr, 0);
  SetPart(name, nullptr, 0);
  SetPart(extension, nullptr, 0);
  if (path == nullptr) return;
  int32_t length = 0;
  while (path[length] != 0) ++length;
  if (length > 260) return;
  auto isSeparator = [](char16_t c) { return c == u'\\' || c == u'/'; };
  int32_t driveEnd = 0;
  if (length >= 2 && path[1] == u':') {
    driveEnd = 2;
  } else if (length >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    // \\server\share: up to the separator after the share name.
    int32_t i = 2;
    while (i < length && !isSeparator(path[i])) ++i;  // server
    if (i < length) ++i;
    while (i < length && !isSeparator(path[i])) ++i;  // share
    driveEnd = i;
  }
  int32_t lastSeparator = -1;
  for (int32_t i = driveEnd; i < length; ++i)
    if (isSeparator(path[i])) lastSeparator = i;
  const int32_t nameStart = lastSeparator >= 0 ? lastSeparator + 1 : driveEnd;
  int32_t dot = -1;
  // The search starts after the last separator, so a dot in a directory does not count: "C:\a.b\c"
  // has the name "c" and no extension.
  for (int32_t i = nameStart; i < length; ++i)
    if (path[i] == u'.') dot = i;
  const int32_t nameEnd = dot >= 0 ? dot : length;
  SetPart(drive, path, driveEnd);
  SetPart(directory, path + driveEnd, nameStart - driveEnd);
  SetPart(name, path + nameStart, nameEnd - nameStart);
  SetPart(extension, path + nameEnd, length - nameEnd);
}

void SplitPath(const char16_t* path, CRefString* folder, CRefString* name, CRefString* extension) {
  CRefString drive;
  CRefString directory;
  SplitPathParts(path, &drive, &directory, name, extension);
  if (folder == nullptr) return;
  *folder = drive;
  if (folder->AppendString(directory) == 100) throw std::bad_alloc();
}

}  // namespace qz
