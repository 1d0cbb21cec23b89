#pragma once
// The lists the language runtime receives from the module (the manager's two list
// creators): a counted list of 32-bit integers and a counted list of texts, and the
// reading of the project's two values from the bytes of its settings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qz {

class IRuntimeList {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual int32_t GetCount() = 0;
  // Appends an item (an integer to an integer list, a text to a text list); 0 when the
  // list holds the other kind or is full.
  [[nodiscard]] virtual int32_t AddInteger(int32_t value) = 0;
  [[nodiscard]] virtual int32_t AddText(const char16_t* text) = 0;
  // Item `index` (from 0); 0 (and nothing written) when there is none of that kind.
  [[nodiscard]] virtual int32_t GetInteger(int32_t index, int32_t* out) = 0;
  // The text of item `index`, owned by the list; null when there is none.
  virtual const char16_t* GetText(int32_t index) = 0;
  virtual void Clear() = 0;

 protected:
  ~IRuntimeList() = default;
};

// The most items a list holds.
inline constexpr int32_t kRuntimeListMaxItems = 0x100000;

// A new list with one reference (the caller's), or null when memory is short.
IRuntimeList* NewIntegerList() noexcept;
IRuntimeList* NewTextList() noexcept;

// Fills an integer list from settings bytes: little-endian 32-bit values, read
// strictly (a size that is not a whole number of values, or more values than a list
// holds, is refused and the list left empty). False when refused.
[[nodiscard]] bool ReadIntegerList(IRuntimeList& list, const uint8_t* bytes, size_t size);

// The project settings entry that holds the project's two values.
inline constexpr int32_t kProjectValuesEntry = 30;

}  // namespace qz
