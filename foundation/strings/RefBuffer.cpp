// CRefBuffer: the 8-bit twin of CRefString.
#include "foundation/strings/RefBuffer.h"

#include <cstring>
#include <string>

#include "foundation/text/NumberText.h"
#include "foundation/strings/RefString.h"
#include "foundation/core/RefText.h"

namespace qz {

using BOps = reftext::Ops<char>;

// Shares the block and counts one more reference; no bytes are copied, so this cannot fail.
CRefBuffer::CRefBuffer(const CRefBuffer& other) noexcept : m_data(other.m_data) {
  if (m_data) refblock::AddRef(m_data);
}

CRefBuffer::CRefBuffer(const char* text) { RequireRefOk(BOps::Assign(m_data, text, -1)); }

CRefBuffer& CRefBuffer::operator=(CRefBuffer&& other) noexcept {
  // Without this test a self-move would release the block and lose the bytes.
  if (this != &other) {
    Empty();
    m_data = other.m_data;
    other.m_data = nullptr;
  }
  return *this;
}

void CRefBuffer::Empty() noexcept { BOps::Release(m_data); }

void CRefBuffer::Share(const CRefBuffer& other) noexcept { BOps::Share(m_data, other.m_data); }

int32_t CRefBuffer::Assign(const char* bytes, int32_t n) { return BOps::Assign(m_data, bytes, n); }

CRefBuffer& CRefBuffer::AssignText(const char* text) {
  RequireRefOk(Assign(text, -1));
  return *this;
}

int32_t CRefBuffer::Reserve(int32_t n) { return BOps::Reserve(m_data, n); }

int32_t CRefBuffer::ReserveUnique(int32_t n) { return BOps::ReserveUnique(m_data, n); }

int32_t CRefBuffer::SetLength(int32_t n) { return BOps::SetLength(m_data, n); }

int32_t CRefBuffer::Truncate(int32_t n) { return BOps::Truncate(m_data, n); }

int32_t CRefBuffer::ReplaceAll(const char* pattern, const char* by) {
  if (pattern == nullptr || pattern[0] == 0) return kRefOk;
  const size_t n = BOps::Measure(pattern);
  const size_t m = BOps::Measure(by);
  // The lengths are checked as size_t, before the casts to int32_t below could change them.
  if (n > kRefMaxUnits || m > kRefMaxUnits) return kRefTooLong;
  return ReplaceAll(pattern, static_cast<int32_t>(n), by, static_cast<int32_t>(m));
}

int32_t CRefBuffer::ReplaceAll(const char* pattern, int32_t n, const char* by, int32_t m, int32_t* replaced) {
  int64_t count = 0;
  const int32_t answer = BOps::ReplaceAll(m_data, pattern, n, by, m, true, &count);
  // Written whatever the answer is, so the caller gets a defined number also when the call fails.
  if (replaced) *replaced = static_cast<int32_t>(count);
  return answer;
}

int32_t CRefBuffer::AppendBytes(const void* bytes, int32_t n) {
  // A negative n is ignored here, -1 included; measuring up to the zero is left to AppendText.
  if (n < 0) return kRefOk;
  return BOps::Append(m_data, static_cast<const char*>(bytes), n);
}

int32_t CRefBuffer::AppendChar(char c) {
  if (c == 0) return kRefOk;
  return BOps::Append(m_data, &c, 1);
}

int32_t CRefBuffer::AppendText(const char* text) { return BOps::Append(m_data, text, -1); }

int32_t CRefBuffer::AppendTexts(std::initializer_list<const char*> texts) { return BOps::AppendTexts(m_data, texts); }

int32_t CRefBuffer::Concat(std::initializer_list<const char*> texts) { return BOps::Concat(m_data, texts); }

int32_t CRefBuffer::AppendBuffer(const CRefBuffer& other) { return BOps::AppendShared(m_data, other.m_data); }

// n is the room and m the bytes copied: with n = 16 and m = 20 only 16 are copied, and null data
// gives a block of length 0. The new block is filled before the old one is released, so data may
// point into this buffer and a failed allocation leaves the old bytes.
int32_t CRefBuffer::AllocBinary(int32_t n, const void* data, int32_t m) {
  if (n < 0 || static_cast<uint32_t>(n) > kRefMaxUnits || m < 0) return kRefTooLong;
  if (m > n) m = n;
  if (m > 0 && data == nullptr) m = 0;
  void* fresh = nullptr;
  int32_t answer = refblock::Allocate(&fresh, static_cast<uint32_t>(n), 0);
  if (answer != kRefOk) return answer;
  if (m) std::memcpy(fresh, data, static_cast<size_t>(m));
  refblock::Header(fresh)->length = static_cast<uint32_t>(m);
  Empty();
  m_data = static_cast<char*>(fresh);
  return kRefOk;
}

int32_t CRefBuffer::ReserveBinary(int32_t n) {
  if (n < 0) return kRefTooLong;
  return ReserveUnique(n);
}

int32_t CRefBuffer::AssignBinary(const void* data, int32_t n, int32_t hint) {
  if (n == 0) {
    Empty();
    return kRefOk;
  }
  if (n < 0 || static_cast<uint32_t>(n) > kRefMaxUnits) return kRefTooLong;
  size_t count = static_cast<size_t>(n);
  // The block is reused only when no other holder would see the change and the source lies outside
  // it, since growing could move the source and memcpy must not overlap.
  if (m_data && IsUnique() && !BOps::Overlaps(m_data, static_cast<const char*>(data), count)) {
    if (static_cast<uint32_t>(GetCapacity()) < count) {
      int32_t answer = refblock::Reallocate(reinterpret_cast<void**>(&m_data), static_cast<uint32_t>(count), hint);
      if (answer != kRefOk) return answer;
    }
    // Null data still sets the length; the caller then fills the bytes itself.
    if (data) std::memcpy(m_data, data, count);
    refblock::Header(m_data)->length = static_cast<uint32_t>(count);
    return kRefOk;
  }
  // Shared or overlapping case: the source is copied into a new block before the old reference
  // goes, as data may live in that old block.
  void* fresh = nullptr;
  int32_t answer = refblock::Allocate(&fresh, static_cast<uint32_t>(count), hint);
  if (answer != kRefOk) return answer;
  if (data) std::memcpy(fresh, data, count);
  refblock::Header(fresh)->length = static_cast<uint32_t>(count);
  Empty();
  m_data = static_cast<char*>(fresh);
  return kRefOk;
}

int32_t CRefBuffer::SetSize(int32_t n) {
  if (n < 0 || static_cast<uint32_t>(n) > kRefMaxUnits) return kRefTooLong;
  // Other holders of a shared block must not see the new length, so an existing block is made
  // unique before its header is written.
  int32_t answer = m_data ? ReserveUnique(n) : Reserve(n);
  if (answer != kRefOk) return answer;
  if (m_data) refblock::Header(m_data)->length = static_cast<uint32_t>(n);
  return kRefOk;
}

// The old bytes go first, so after any failure that precedes the final append of a caller the
// buffer is empty, not unchanged. Code page 1252 and UTF-8 are converted twice, once without a
// target to get the size and once into the block; other code pages are converted once into a
// temporary string and copied.
int32_t CRefBuffer::SetFromWide(const char16_t* text, int32_t n, int32_t extra, uint32_t codePage) {
  Empty();
  if (!text || n == 0 || n < -1) return kRefOk;
  size_t count = n == -1 ? std::char_traits<char16_t>::length(text) : static_cast<size_t>(n);
  if (count == 0) return kRefOk;
  if (extra < 0) extra = 0;
  size_t converted = 0;
  std::string viaIconv;
  if (codePage == kCodePage1252) {
    converted = Cp1252FromWide(text, count, nullptr, 0);
  } else if (codePage == kCodePageUtf8) {
    converted = Utf8FromWide(text, count, nullptr, 0);
  } else {
    if (!WideToMultiByte(codePage, text, count, viaIconv)) return kRefConversionFailed;
    converted = viaIconv.size();
  }
  if (converted == 0) return kRefConversionFailed;
  if (converted + static_cast<size_t>(extra) + 1 > kRefMaxUnits) return kRefTooLong;
  // extra is spare room behind the text: 10 converted bytes with extra 1 reserve 12, so a byte can
  // be added afterwards.
  int32_t answer = BOps::Reserve(m_data, static_cast<int64_t>(converted + static_cast<size_t>(extra) + 1));
  if (answer != kRefOk) return answer;
  if (codePage == kCodePage1252) Cp1252FromWide(text, count, m_data, converted);
  else if (codePage == kCodePageUtf8) Utf8FromWide(text, count, m_data, converted);
  else std::memcpy(m_data, viaIconv.data(), converted);
  BOps::SetLen(m_data, static_cast<uint32_t>(converted));
  return kRefOk;
}

int32_t CRefBuffer::SetFromRefString(const CRefString& text, uint32_t codePage) {
  int32_t length = text.GetLength();
  const char16_t* chars = text.GetText();
  // The flag alone is not enough: the last character must also be U+FFFF, otherwise the whole text
  // is converted as ordinary characters.
  bool marker = codePage != kCodePageUtf8 && (text.GetFlags() & kRefFlagMarker) && length > 0 &&
                chars[length - 1] == 0xFFFF;
  if (!marker) return SetFromWide(length ? chars : nullptr, length, 0, codePage);
  CRefString keep(text);
  // The marker is left out of the conversion and added as a byte: of 5 characters 4 are converted,
  // then 0xFF follows. A text of just the marker converts nothing.
  int32_t answer = length > 1 ? SetFromWide(keep.GetText(), length - 1, 1, codePage) : (Empty(), kRefOk);
  if (answer != kRefOk) return answer;
  static constexpr char kMarker[] = {'\xFF', 0};
  answer = BOps::Append(m_data, kMarker, 1);
  if (answer != kRefOk) return answer;
  // Set after the append, because a text of just the marker has no block, and so no header, before
  // it.
  refblock::Header(m_data)->flags = kRefFlagMarker;
  return kRefOk;
}

void CRefBuffer::AttachData(char* data) noexcept {
  Empty();
  m_data = data;
}

void CRefBuffer::ShareData(char* data) noexcept { BOps::Share(m_data, data); }

int32_t AppendIntegerText(CRefBuffer& buffer, int32_t value) {
  // The longest value, "-2147483648", takes 11 characters, so 16 leave room for a terminating
  // zero.
  char digits[16];
  size_t n = Int64ToNarrowText(digits, sizeof digits, value);
  return buffer.AppendBytes(digits, static_cast<int32_t>(n));
}

}  // namespace qz
