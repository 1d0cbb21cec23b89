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

  static int32_t Share(Char*& data, Char* other) {  // never fails: answers kRefOk
    if (other == data) return kRefOk;
    if (other) refblock::AddRef(other);
    Release(data);
    data = other;
    return kRefOk;
  }
};

}  // namespace qz::reftext
