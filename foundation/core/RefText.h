#pragma once
// The text operations that CRefString (char16_t) and CRefBuffer (char) share,
// written once over the character type. Internal to the foundation.
//
// Every operation that replaces a block builds the new block before it lets
// the old one go, and a text that points into the holder's own block is copied
// aside before the block can move, so no operation loses or reads freed text.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/core/RefBlock.h"

namespace qz::reftext {

template <class Char>
struct Ops {
  static constexpr uint32_t kUnit = sizeof(Char);
  using View = std::basic_string_view<Char>;
  using Text = std::basic_string<Char>;

  static void** Holder(Char*& data) { return reinterpret_cast<void**>(&data); }
  static uint32_t Length(const Char* data) { return data ? refblock::Header(data)->length / kUnit : 0; }
  static uint32_t Capacity(const Char* data) { return data ? refblock::Header(data)->capacity / kUnit : 0; }
  static bool Unique(const Char* data) { return refblock::ReadCount(data) < 2; }

  static size_t Measure(const Char* text) { return text ? std::char_traits<Char>::length(text) : 0; }

  // True when [text, text + n) lies inside the block of data.
  static bool Overlaps(const Char* data, const Char* text, size_t n) {
    if (!data || !text) return false;
    auto begin = reinterpret_cast<uintptr_t>(data);
    auto end = begin + size_t{Capacity(data)} * kUnit + 2;
    auto start = reinterpret_cast<uintptr_t>(text);
    return start < end && start + n * kUnit > begin;
  }

  static void Release(Char*& data) {
    if (data) {
      refblock::Release(data);
      data = nullptr;
    }
  }

  static void SetLen(Char* data, uint32_t n) { refblock::SetLength(data, n * kUnit); }

  [[nodiscard]] static int32_t ReserveUnique(Char*& data, int64_t n) {
    if (n < 0) n = 0;
    return refblock::ReserveUnique(Holder(data), static_cast<uint64_t>(n) * kUnit, kUnit);
  }
  [[nodiscard]] static int32_t Reserve(Char*& data, int64_t n) {
    if (n < 0) n = 0;
    return refblock::Reserve(Holder(data), static_cast<uint64_t>(n) * kUnit, kUnit);
  }

  // A fresh block holding n units of text (n > 0), flags 0.
  [[nodiscard]] static int32_t MakeBlock(Char** out, const Char* text, size_t n, int32_t hint) {
    void* fresh = nullptr;
    int32_t answer = refblock::Allocate(&fresh, static_cast<uint32_t>(n * kUnit), hint);
    if (answer != kRefOk) return answer;
    std::memcpy(fresh, text, n * kUnit);
    refblock::SetLength(fresh, static_cast<uint32_t>(n * kUnit));
    *out = static_cast<Char*>(fresh);
    return kRefOk;
  }

  [[nodiscard]] static int32_t Assign(Char*& data, const Char* text, int64_t n, int32_t hint = 0) {
    if (n == -1) n = static_cast<int64_t>(Measure(text));
    if (n <= 0 || text == nullptr) {
      Release(data);
      return kRefOk;
    }
    if (static_cast<uint64_t>(n) > kRefMaxUnits) return kRefTooLong;
    size_t count = static_cast<size_t>(n);
    if (data && Unique(data)) {
      if (Capacity(data) >= count) {
        std::memmove(data, text, count * kUnit);  // the text may lie in this block
        SetLen(data, static_cast<uint32_t>(count));
        return kRefOk;
      }
      if (!Overlaps(data, text, count)) {
        int32_t answer = refblock::Reallocate(Holder(data), static_cast<uint32_t>(count * kUnit), hint);
        if (answer != kRefOk) return answer;
        std::memcpy(data, text, count * kUnit);
        SetLen(data, static_cast<uint32_t>(count));
        return kRefOk;
      }
    }
    Char* fresh = nullptr;
    int32_t answer = MakeBlock(&fresh, text, count, hint);
    if (answer != kRefOk) return answer;
    Release(data);
    data = fresh;
    return kRefOk;
  }

  [[nodiscard]] static int32_t Append(Char*& data, const Char* text, int64_t n) {
    if (n == -1) n = static_cast<int64_t>(Measure(text));
    if (n <= 0 || text == nullptr) return kRefOk;
    if (data == nullptr) return Assign(data, text, n);
    uint64_t length = Length(data);
    if (length + static_cast<uint64_t>(n) > kRefMaxUnits) return kRefTooLong;
    if (Overlaps(data, text, static_cast<size_t>(n))) {
      Text copy(text, static_cast<size_t>(n));
      return Append(data, copy.data(), n);
    }
    int32_t answer = ReserveUnique(data, static_cast<int64_t>(length) + n);
    if (answer != kRefOk) return answer;
    refblock::Header(data)->flags &= ~kRefFlagMarker;
    std::memcpy(data + length, text, static_cast<size_t>(n) * kUnit);
    SetLen(data, static_cast<uint32_t>(length + static_cast<uint64_t>(n)));
    return kRefOk;
  }

  [[nodiscard]] static int32_t Prepend(Char*& data, const Char* text, int64_t n) {
    if (n == -1) n = static_cast<int64_t>(Measure(text));
    if (n <= 0 || text == nullptr) return kRefOk;
    if (data == nullptr) return Assign(data, text, n);
    uint64_t length = Length(data);
    if (length + static_cast<uint64_t>(n) > kRefMaxUnits) return kRefTooLong;
    if (Overlaps(data, text, static_cast<size_t>(n))) {
      Text copy(text, static_cast<size_t>(n));
      return Prepend(data, copy.data(), n);
    }
    int32_t answer = ReserveUnique(data, static_cast<int64_t>(length) + n);
    if (answer != kRefOk) return answer;
    std::memmove(data + n, data, length * kUnit);
    std::memcpy(data, text, static_cast<size_t>(n) * kUnit);
    SetLen(data, static_cast<uint32_t>(length + static_cast<uint64_t>(n)));
    return kRefOk;
  }

  // Measures the pieces; false when the total passes the limit.
  static bool MeasurePieces(std::initializer_list<const Char*> texts, uint64_t& total, bool& overlaps,
                            const Char* data) {
    total = 0;
    overlaps = false;
    for (const Char* piece : texts) {
      size_t n = Measure(piece);
      total += n;
      if (Overlaps(data, piece, n)) overlaps = true;
    }
    return total <= kRefMaxUnits;
  }

  static Text Join(std::initializer_list<const Char*> texts) {
    Text joined;
    for (const Char* piece : texts)
      if (piece) joined += piece;
    return joined;
  }

  [[nodiscard]] static int32_t Concat(Char*& data, std::initializer_list<const Char*> texts) {
    uint64_t total = 0;
    bool overlaps = false;
    if (!MeasurePieces(texts, total, overlaps, data)) return kRefTooLong;
    if (total == 0) {
      Release(data);
      return kRefOk;
    }
    if (overlaps) {
      Text joined = Join(texts);
      return Assign(data, joined.data(), static_cast<int64_t>(joined.size()));
    }
    Char* target = data;
    bool inPlace = data && Unique(data) && Capacity(data) >= total;
    if (!inPlace) {
      target = nullptr;
      int32_t answer = Reserve(target, static_cast<int64_t>(total));
      if (answer != kRefOk) return answer;
    }
    size_t at = 0;
    for (const Char* piece : texts) {
      size_t n = Measure(piece);
      if (n) std::memcpy(target + at, piece, n * kUnit);
      at += n;
    }
    SetLen(target, static_cast<uint32_t>(total));
    if (!inPlace) {
      Release(data);
      data = target;
    }
    return kRefOk;
  }

  [[nodiscard]] static int32_t AppendTexts(Char*& data, std::initializer_list<const Char*> texts) {
    uint64_t total = 0;
    bool overlaps = false;
    if (!MeasurePieces(texts, total, overlaps, data)) return kRefTooLong;
    if (total == 0) return kRefOk;
    if (overlaps || data == nullptr) {
      Text joined = Join(texts);
      return Append(data, joined.data(), static_cast<int64_t>(joined.size()));
    }
    uint64_t length = Length(data);
    if (length + total > kRefMaxUnits) return kRefTooLong;
    int32_t answer = ReserveUnique(data, static_cast<int64_t>(length + total));
    if (answer != kRefOk) return answer;
    refblock::Header(data)->flags &= ~kRefFlagMarker;
    size_t at = length;
    for (const Char* piece : texts) {
      size_t n = Measure(piece);
      if (n) std::memcpy(data + at, piece, n * kUnit);
      at += n;
    }
    SetLen(data, static_cast<uint32_t>(at));
    return kRefOk;
  }

  // AppendString / AppendBuffer.
  [[nodiscard]] static int32_t AppendShared(Char*& data, Char* other) {
    if (other == nullptr) return kRefOk;
    if (data == nullptr) {
      refblock::AddRef(other);
      data = other;
      return kRefOk;
    }
    uint32_t otherFlags = refblock::Header(other)->flags;
    // Keep the other block alive while appending (it may be this very block); the
    // holder gives the reference back however the append ends (it throws when
    // growing fails).
    struct Hold {
      Char* block;
      ~Hold() { refblock::Release(block); }
    };
    refblock::AddRef(other);
    const Hold hold{other};
    int32_t answer = Append(data, other, Length(other));
    if (answer == kRefOk) {
      refblock::Header(data)->flags =
          (refblock::Header(data)->flags & ~kRefFlagMarker) | (otherFlags & kRefFlagMarker);
    }
    return answer;
  }

  [[nodiscard]] static int32_t Truncate(Char*& data, int64_t n) {
    if (data == nullptr || n < 0 || n >= Length(data)) return kRefOk;
    if (n == 0) {
      Release(data);
      return kRefOk;
    }
    if (!Unique(data)) {
      int32_t answer = ReserveUnique(data, n);
      if (answer != kRefOk) return answer;
    }
    refblock::Header(data)->flags &= ~kRefFlagMarker;
    SetLen(data, static_cast<uint32_t>(n));
    return kRefOk;
  }

  [[nodiscard]] static int32_t SetLength(Char*& data, int64_t n) {
    if (n < 0 || static_cast<uint64_t>(n) > kRefMaxUnits) return kRefTooLong;
    if (n == 0) {
      Release(data);
      return kRefOk;
    }
    if (data == nullptr || !Unique(data) || Capacity(data) < n) {
      int32_t answer = data ? ReserveUnique(data, n) : Reserve(data, n);
      if (answer != kRefOk) return answer;
    }
    SetLen(data, static_cast<uint32_t>(n));
    return kRefOk;
  }

  // Index of the first occurrence of the n units (n >= 1) in hay[from, length), or -1.
  // The scan runs memchr over one nonzero byte of the needle's first unit and keeps
  // only hits that fall on that byte's place inside a unit.
  static int64_t Search(const Char* hay, size_t length, const Char* needle, size_t n, size_t from) {
    if (n == 0 || from > length || length - from < n) return -1;
    unsigned char first[kUnit];
    std::memcpy(first, needle, kUnit);
    size_t place = 0;
    while (place + 1 < kUnit && first[place] == 0) ++place;
    const auto* bytes = reinterpret_cast<const unsigned char*>(hay);
    const size_t lastStart = (length - n) * kUnit + place;  // the byte of the last unit that may begin a hit
    size_t at = from * kUnit + place;
    while (at <= lastStart) {
      const void* hit = std::memchr(bytes + at, first[place], lastStart - at + 1);
      if (hit == nullptr) return -1;
      at = static_cast<size_t>(static_cast<const unsigned char*>(hit) - bytes);
      if (at % kUnit == place) {
        const size_t unit = at / kUnit;
        if (std::memcmp(hay + unit, needle, n * kUnit) == 0) return static_cast<int64_t>(unit);
      }
      ++at;
    }
    return -1;
  }

  // Replaces every occurrence of the n-unit pattern, left to right and without
  // overlap, by the m-unit replacement (null or m <= 0: removed). A counting pass,
  // then one block of the exact new length; nothing is allocated or copied when
  // the pattern does not occur, and the text keeps its block. A result of length 0
  // leaves the holder null. Only the text as it stood is searched. The flags word
  // goes over to the new block when keepFlags is set. *replaced (when given)
  // receives the number of occurrences.
  static int32_t ReplaceAll(Char*& data, const Char* pattern, int64_t n, const Char* replacement, int64_t m,
                            bool keepFlags, int64_t* replaced = nullptr) {
    if (replaced) *replaced = 0;
    if (data == nullptr || pattern == nullptr || n <= 0) return kRefOk;
    const size_t length = Length(data);
    const size_t width = static_cast<size_t>(n);
    if (length < width) return kRefOk;
    if (replacement == nullptr || m < 0) m = 0;
    int64_t count = 0;
    for (int64_t at = Search(data, length, pattern, width, 0); at >= 0;
         at = Search(data, length, pattern, width, static_cast<size_t>(at) + width))
      ++count;
    if (count == 0) return kRefOk;
    if (replaced) *replaced = count;
    const int64_t newLength = static_cast<int64_t>(length) + count * (m - n);
    if (newLength > int64_t{kRefMaxUnits}) return kRefTooLong;
    if (newLength == 0) {
      Release(data);
      return kRefOk;
    }
    // The old block stays held until the new one is whole: the pattern or the
    // replacement may point into it.
    void* block = nullptr;
    const int32_t answer = refblock::Allocate(&block, static_cast<uint32_t>(newLength) * kUnit, 0);
    if (answer != kRefOk) return answer;
    Char* out = static_cast<Char*>(block);
    size_t copied = 0;
    for (int64_t at = Search(data, length, pattern, width, 0); at >= 0;
         at = Search(data, length, pattern, width, copied)) {
      const size_t hit = static_cast<size_t>(at);
      std::memcpy(out, data + copied, (hit - copied) * kUnit);
      out += hit - copied;
      if (m > 0) std::memcpy(out, replacement, static_cast<size_t>(m) * kUnit);
      out += m;
      copied = hit + width;
    }
    std::memcpy(out, data + copied, (length - copied) * kUnit);
    Char* fresh = static_cast<Char*>(block);
    SetLen(fresh, static_cast<uint32_t>(newLength));
    refblock::Header(fresh)->flags = keepFlags ? refblock::Header(data)->flags : 0;
    Release(data);
    data = fresh;
    return kRefOk;
  }

  static int32_t Share(Char*& data, Char* other) {  // never fails: answers kRefOk
    if (other == data) return kRefOk;
    if (other) refblock::AddRef(other);
    Release(data);
    data = other;
    return kRefOk;
  }
};

}  // namespace qz::reftext
