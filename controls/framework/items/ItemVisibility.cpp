/*
 * Turns a state into 64 item bits and answers from them which items show, where separators go and
 * which mode applies. The embedding control supplies the item table and ComputeBits; the source
 * supplies the state, by key for IsItemVisible and as the current one for the JSON and mode calls.
 * Only the mode is saved, as the bits are computed again for each call.
 */
#include "controls/framework/items/ItemVisibility.h"

#include <string>

#include "controls/framework/element/SerialOptions.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/text/TextConversion.h"
#include "foundation/values/Value.h"
#include "foundation/writers/JsObjectWriter.h"
#include "platform/TextCodec.h"

namespace qz {

namespace {

constexpr int32_t kMaxItemBit = 63;

// Shifting a 64-bit value by a negative count or by 64 and more is undefined, so a bit number
// outside 0 to 63 counts as clear.
bool StateBitSet(uint64_t bits, int32_t bit) { return bit >= 0 && bit <= kMaxItemBit && ((bits >> bit) & 1u); }

// An item name (code page 1252) as UTF-8.
std::string ItemNameUtf8(const char* name) {
  if (!name) return {};
  const std::string bytes(name);
  // One byte of code page 1252 gives at most one UTF-16 unit, so the byte count is enough room.
  std::u16string wide(bytes.size(), u'\0');
  wide.resize(WideFromCp1252(bytes.data(), bytes.size(), wide.data(), wide.size()));
  return platform::Utf16ToUtf8(wide);
}

}  // namespace

bool CItemVisibility::IsBitSet(uint64_t bits, int32_t item) {
  return StateBitSet(bits, ItemTable()[item].nBit);
}

// A hidden item's separator passes to the nearest visible item on its far side. With items 0 and 2
// visible and unflagged, and item 1 hidden but flagged both before and after, item 0 gets
// kSeparatorAfter and item 2 gets kSeparatorBefore. Each walk stops at the first visible
// neighbour, so no flag jumps over one.
uint32_t CItemVisibility::EffectiveSeparators(uint64_t bits, int32_t item) {
  const int32_t count = ItemCount();
  if (item < 0 || item >= count || !IsBitSet(bits, item)) return 0;
  const CItemVisibilityRow* rows = ItemTable();
  uint32_t flags = rows[item].nFlags & (kSeparatorBefore | kSeparatorAfter);
  if (!(flags & kSeparatorBefore)) {
    for (int32_t i = item - 1; i >= 0 && !IsBitSet(bits, i); --i) {
      if (rows[i].nFlags & kSeparatorBefore) {
        flags |= kSeparatorBefore;
        break;
      }
    }
  }
  if (!(flags & kSeparatorAfter)) {
    for (int32_t i = item + 1; i < count && !IsBitSet(bits, i); ++i) {
      if (rows[i].nFlags & kSeparatorAfter) {
        flags |= kSeparatorAfter;
        break;
      }
    }
  }
  return flags;
}

bool CItemVisibility::IsItemVisible(IItemStateSource& source, int64_t key, int32_t item, bool& separator) {
  separator = false;
  CItemState state;
  // Without a state the answer is true before the index is looked at, even for one out of range.
  if (!source.GetItemState(key, state)) return true;
  uint64_t bits = 0;
  ComputeBits(state, bits);
  if (item < 0 || item >= ItemCount() || !IsBitSet(bits, item)) return false;
  separator = (EffectiveSeparators(bits, item) & kSeparatorBefore) != 0;
  return true;
}

uint64_t CItemVisibility::CurrentBits(IItemStateSource& source) {
  CItemState state;
  // Starts again from {-1, -1} in case the source wrote to the state before answering false.
  if (!source.GetCurrentItemState(state)) state = CItemState{};
  uint64_t bits = 0;
  ComputeBits(state, bits);
  return bits;
}

int32_t CItemVisibility::ModeFor(uint64_t bits, bool anyVisible) {
  if (m_nMode == kModeUnused || !StateBitSet(bits, OwnBit()) || !anyVisible) return kModeUnused;
  return m_nMode;
}

int32_t CItemVisibility::WriteStateMembers(IItemStateSource& source, CJsObjectWriter& writer) {
  const uint64_t bits = CurrentBits(source);
  const int32_t count = ItemCount();
  const CItemVisibilityRow* rows = ItemTable();
  bool first = true;
  bool anyVisible = false;
  for (int32_t i = 0; i < count; ++i) {
    const bool visible = IsBitSet(bits, i);
    anyVisible = anyVisible || visible;
    const uint32_t separators = EffectiveSeparators(bits, i);
    if (visible && separators == 0) continue;
    if (!first) writer.AppendByte(',');
    first = false;
    writer.AddMemberName(ItemNameUtf8(rows[i].pszName).c_str());
    // A hidden item has no effective separators and a visible one gets here only with some, so
    // each object holds a single member and needs no inner comma.
    writer.AppendByte('{');
    if (!visible) writer.WriteBoolean("bVisible", separators == 0, false);
    if (separators != 0) writer.AddIntegerMember("nSeparateurs", true, separators);
    writer.AppendByte('}');
  }
  return ModeFor(bits, anyVisible);
}

int32_t CItemVisibility::GetStateMode(IItemStateSource& source) {
  const uint64_t bits = CurrentBits(source);
  const int32_t count = ItemCount();
  bool anyVisible = false;
  for (int32_t i = 0; i < count && !anyVisible; ++i) anyVisible = IsBitSet(bits, i);
  return ModeFor(bits, anyVisible);
}

int32_t CItemVisibility::GetStateJson(IItemStateSource& source, CValue& value) {
  CJsObjectWriter writer;
  writer.AppendByte('{');
  const int32_t mode = WriteStateMembers(source, writer);
  writer.AppendByte('}');
  CRefBuffer text;
  RequireRefOk(text.Assign(writer.GetData(), writer.GetUsed()));
  RequireRefOk(value.SetBuffer(text));
  return mode;
}

void CItemVisibility::Save(CSerialStream& stream) const {
  CStateBlockWriter block(stream, kVersion);
  stream.WriteDword(m_nMode);
  block.End();
}

void CItemVisibility::Load(CSerialStream& stream, const CSerialOptions& options) {
  CStateBlockReader block(stream, kVersion, kNewestVersion);
  m_nMode = stream.ReadDwordValue();
  // The legacy layout has two more dwords inside the block, read and dropped before the block is
  // ended.
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    stream.ReadDwordValue();
    stream.ReadDwordValue();
  }
  block.End();
}

}  // namespace qz
