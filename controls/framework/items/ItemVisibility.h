#pragma once
// CItemVisibility: lets a control hide some of its items depending on a state (edit
// fields and the controls built on them, charts) and tell the browser which items are
// hidden and where separators go. The control embeds it and describes its items
// through the four operations; a state source tells the state to apply.
#include <cstdint>

#include "foundation/strings/RefBuffer.h"

namespace qz {

class CJsObjectWriter;
class CSerialStream;
struct CSerialOptions;
class CValue;

// A state the items depend on (a pair of words; {-1, -1}: none).
struct CItemState {
  int32_t nFirst = -1;
  int32_t nSecond = -1;
};

// Answers the state that applies for a key, or the current state.
class IItemStateSource {
 public:
  // False: no state for the key (every item is visible).
  virtual bool GetItemState(int64_t key, CItemState& out) = 0;
  virtual bool GetCurrentItemState(CItemState& out) = 0;

 protected:
  ~IItemStateSource() = default;
};

// One item: its name (8-bit), its separator flags and its bit number.
struct CItemVisibilityRow {
  const char* pszName;
  uint32_t nFlags;
  int32_t nBit;
};

class CItemVisibility {
 public:
  static constexpr uint32_t kSeparatorBefore = 0x1;
  static constexpr uint32_t kSeparatorAfter = 0x2;
  static constexpr int32_t kModeUnused = 2;
  static constexpr int32_t kVersion = 15001;
  static constexpr int32_t kNewestVersion = 15099;

  CItemVisibility() = default;
  CItemVisibility(const CItemVisibility&) = delete;
  CItemVisibility& operator=(const CItemVisibility&) = delete;

  virtual int32_t ItemCount() = 0;
  // The rows of the items (ItemCount of them).
  virtual const CItemVisibilityRow* ItemTable() = 0;
  virtual void ComputeBits(const CItemState& state, uint64_t& bits) = 0;
  // The bit of the control itself.
  virtual int32_t OwnBit() = 0;

  // Whether the item is visible in the state that the source answers for the key;
  // a visible item's separator-before flag (after the moving rule) goes to
  // `separator`.
  bool IsItemVisible(IItemStateSource& source, int64_t key, int32_t item, bool& separator);
  // The browser's description of the current state: one member per hidden item or
  // item with separators, as UTF-8 JSON text in `value`. Answers the mode, or 2 when
  // the mode is 2, the control's own bit is clear or no item is visible.
  [[nodiscard]] int32_t GetStateJson(IItemStateSource& source, CValue& value);
  // The same description's members, without the object's braces, into the writer;
  // answers as GetStateJson.
  int32_t WriteStateMembers(IItemStateSource& source, CJsObjectWriter& writer);
  // What GetStateJson answers, without writing the description.
  [[nodiscard]] int32_t GetStateMode(IItemStateSource& source);
  // The item's separator flags once the separators of hidden neighbours have moved
  // to it (0 for a hidden item).
  uint32_t EffectiveSeparators(uint64_t bits, int32_t item);

  void Save(CSerialStream& stream) const;
  void Load(CSerialStream& stream, const CSerialOptions& options);

  int32_t m_nMode = kModeUnused;

 protected:
  ~CItemVisibility() = default;

 private:
  bool IsBitSet(uint64_t bits, int32_t item);
  // The state bits of the source's current state.
  uint64_t CurrentBits(IItemStateSource& source);
  // The mode answered for these bits, given whether any item is visible.
  int32_t ModeFor(uint64_t bits, bool anyVisible);
};

}  // namespace qz
