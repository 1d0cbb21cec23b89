#pragma once
// CValueSortList: a CValueArray sorted in place by its owner's comparison of
// values, with the owner's data kept parallel to the values (the row source of
// list controls sorts its memory rows this way).
#include <cstdint>

#include "foundation/strings/OwnedString.h"
#include "foundation/values/ValueArray.h"

namespace qz {

// What the list asks of its owner while it sorts.
class IValueSortOwner {
 public:
  // Orders two values of the list (negative, 0, positive); `option` is the list's
  // option text ("" when none).
  virtual int32_t CompareValues(const CValue& value1, const CValue& value2, const char16_t* option) = 0;
  // Exchanges entries i and j of the owner's data parallel to the list.
  virtual void SwapParallelEntries(int32_t i, int32_t j) = 0;

 protected:
  ~IValueSortOwner() = default;
};

class CValueSortList : public CValueArray {
 public:
  explicit CValueSortList(IValueSortOwner* owner = nullptr) : m_pOwner(owner) {}

  void SetOwner(IValueSortOwner* owner) { m_pOwner = owner; }
  IValueSortOwner* GetOwner() const { return m_pOwner; }
  // The option text handed to every comparison (copied; null clears it).
  void SetOption(const char16_t* option) { m_sOption.Set(option); }
  const char16_t* GetOption() const { return m_sOption.GetText(); }

  // Sorts the values in place with SortByCallbacks: the owner compares, and every
  // exchange of two values is mirrored on the owner's parallel data. Nothing
  // happens without an owner.
  void SortValues();

 private:
  static int CompareEntries(void* context, int32_t i, int32_t j);
  static void SwapEntries(void* context, int32_t i, int32_t j);

  IValueSortOwner* m_pOwner;
  COwnedString m_sOption;
};

}  // namespace qz
