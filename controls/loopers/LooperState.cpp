// The loopers' saved blocks: the looper's (911) after the table's (which holds the
// breaks), and the storage mode of CLLoopControl (15001) after the looper's. The older
// layout of the looper level is read too: the looper's children, then an optional
// marked version (versions 904 to 907 carry the table's break list there).
#include <memory>
#include <string>
#include <vector>

#include "controls/framework/element/SerialOptions.h"
#include "controls/framework/items/BreakPair.h"
#include "controls/loopers/LooperControl.h"
#include "foundation/errors/ErrorList.h"
#include "foundation/errors/XError.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/text/TextConversion.h"

namespace qz {

namespace {

// Versions from which a field is present or a behaviour holds. A block of 910 has the extra
// integer and text but no property 109, which then takes its default of 150.
constexpr int32_t kExtrasVersion = 910;
constexpr int32_t kProperty109Version = 911;
constexpr int32_t kRowControlsVersion = 909;
constexpr int32_t kProperty109Default = 150;
// The older layout.
constexpr int32_t kLegacyLinesVersion = 901;
constexpr int32_t kLegacyOnePairFirst = 903;
constexpr int32_t kLegacyBreakListFirst = 904;
constexpr int32_t kLegacyBreaksLast = 907;
constexpr int32_t kLegacyOptionsVersion = 905;
constexpr int32_t kLegacyBit0OnlyVersion = 906;

}  // namespace

// The fields go out in the order LoadLooperLevel reads them; a new field belongs at the end, under
// a higher version. When the level copy still carries a level type, only the base's part is
// written.
void CLooperControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeLooper);
  CTableControl::SaveState(stream, level);
  if (level.nLevelType != -1) return;
  CStateBlockWriter block(stream, kLooperVersion);
  stream.WriteDword(m_nRowsPerLine);
  stream.WriteDword(static_cast<int32_t>(m_nOptionWord));
  stream.WriteDword(m_nExtraInteger);
  // The text field is written even when unset, since the reader expects it at this place before
  // property 109.
  stream.WriteTaggedUtf8(m_sExtraText.GetText() ? m_sExtraText.GetText() : u"", true);
  stream.WriteDword(m_nProperty109);
  block.End();
}

void CLooperControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeLooper);
  CTableControl::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  LoadLooperLevel(stream, options);
}

// Everything is read into locals and the block is closed before a member changes, so a short or
// refused block leaves this level's fields as they were.
void CLooperControl::LoadLooperLevel(CSerialStream& stream, const CSerialOptions& options) {
  if (options.Has(CSerialOptions::kLoadLegacy)) {
    LoadLegacyLevel(stream, options);
    return;
  }
  CStateBlockReader block(stream, kLooperOldestVersion, kLooperNewestVersion);
  const int32_t rowsPerLine = stream.ReadDwordValue();
  const auto optionWord = static_cast<uint32_t>(stream.ReadDwordValue());
  int32_t extraInteger = 0;
  COwnedString extraText;
  int32_t property109 = kProperty109Default;
  if (block.Version() >= kExtrasVersion) {
    extraInteger = stream.ReadDwordValue();
    if (!stream.ReadText(extraText, kTextModeTaggedOrZero, kCodePage1252)) ThrowModuleError(errors::kErrStreamOverrun);
  }
  if (block.Version() >= kProperty109Version) property109 = stream.ReadDwordValue();
  block.End();

  SetRowsPerLine(rowsPerLine);
  m_nOptionWord = optionWord;
  m_nExtraInteger = extraInteger;
  m_sExtraText.Set(extraText.GetText());
  m_nProperty109 = property109;
  // Blocks before 909 switch the row controls' link off, whatever the table's options loaded
  // earlier say; controls in the rows then get no automatic attribute columns.
  if (block.Version() < kRowControlsVersion) SetLinkRowControls(false);
}

// Reads the older layout in stream order: children, optional marker and version, rows per line,
// then a length-bounded block. The children and the binding take effect at once; the other values
// wait until the block has ended.
void CLooperControl::LoadLegacyLevel(CSerialStream& stream, const CSerialOptions& options) {
  LoadChildren(stream, options);
  // Nothing further: the oldest looper ends with its children.
  if (stream.Remaining() == 0) return;
  // Bytes that follow the children without a marker mean the oldest version, and the position goes
  // back so that the four bytes tested are not lost.
  int32_t version = kLooperOldestVersion;
  if (stream.Remaining() >= 4) {
    const uint32_t mark = stream.GetPosition();
    if (static_cast<uint32_t>(stream.ReadDwordValue()) == kLooperLegacyTag) {
      version = stream.ReadBoundedInt(kLooperOldestVersion, kLooperNewestVersion);
    } else {
      stream.Seek(mark, kSeekFromStart);
    }
  }
  if (const char16_t* binding = GetBindingText(); binding && *binding) {
    // The binding is parsed again; a binding that no longer resolves is dropped.
    const std::u16string text(binding);
    // Both ways of reporting a CXError, through this argument or by a throw, end here; other
    // exceptions still stop the load.
    CXError dropped;
    try {
      (void)ApplyBindingText(text.c_str(), &dropped);
    } catch (const CXError&) {
    }
  }
  // The pairs keep the caller's option bits, but not its level selection.
  const CSerialOptions inner{options.nBits, -1, -1};
  // Starting from the current values lets a version that lacks a field leave it unchanged.
  int32_t rowsPerLine = m_nRowsPerLine;
  uint32_t optionWord = m_nOptionWord;
  std::vector<std::unique_ptr<CElementRef>> breaks;
  bool breaksRead = false;
  std::unique_ptr<CStateBlockReader> block;
  if (version >= kLegacyLinesVersion) {
    // The rows per line stand before the block's length and are not counted in it. The version is
    // already known, so the reader takes only the length; it is held by pointer because version
    // 900 has no block.
    rowsPerLine = stream.ReadDwordValue();
    block = std::make_unique<CStateBlockReader>(stream, LengthOnlyBlock{version});
  }
  // This single pair is loaded only to move past its bytes, then released. Versions 904 to 907
  // have both it and the list: a 904 state with the pair and a list of one ends with one break.
  if (version >= kLegacyOnePairFirst && version <= kLegacyBreaksLast) {
    CElementRef dropped(new CBreakPair(this));
    dropped->LoadState(stream, inner);
  }
  if (version >= kLegacyBreakListFirst && version <= kLegacyBreaksLast) {
    ReadBreakList(stream, inner, breaks);
    // Tells an empty list, which replaces the present breaks, from a version without a list, which
    // leaves them alone.
    breaksRead = true;
  }
  if (version >= kLegacyOptionsVersion) {
    const auto word = static_cast<uint32_t>(stream.ReadDwordValue());
    // Version 906 keeps bit 0 alone: a saved 7 becomes 1, while 907 keeps a saved 6 whole.
    optionWord = version == kLegacyBit0OnlyVersion ? (word & 1u) : word;
  }
  if (block) block->End();

  SetRowsPerLine(rowsPerLine);
  m_nOptionWord = optionWord;
  if (breaksRead) ReplaceBreaks(breaks);
  if (version < kRowControlsVersion) SetLinkRowControls(false);
}

void CLLoopControl::SaveState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeLLooper);
  CLooperControl::SaveState(stream, level);
  if (level.nLevelType != -1) return;
  CStateBlockWriter block(stream, kLLoopVersion);
  stream.WriteDword(m_nStorageMode);
  // Mode 0 is followed by an empty nested block, which LoadState expects for that mode alone. The
  // outer length is then 16: itself 4, the mode 4 and the nested version and length 8. In other
  // modes it is 8.
  if (m_nStorageMode == 0) {
    CStateBlockWriter inner(stream, kLLoopVersion);
    inner.End();
  }
  block.End();
}

void CLLoopControl::LoadState(CSerialStream& stream, const CSerialOptions& options) {
  const CSerialOptions level = CSerialOptions::CopyForLevel(options, kTypeLLooper);
  CLooperControl::LoadState(stream, level);
  if (level.nLevelType != -1) return;
  CStateBlockReader block(stream, kLLoopVersion, kLLoopNewestVersion);
  const int32_t mode = stream.ReadDwordValue();
  if (mode == 0) {
    CStateBlockReader inner(stream, kLLoopVersion, kLLoopNewestVersion);
    // Whatever the nested block holds is stepped over by its length.
    inner.Skip();
  }
  block.End();
  // The mode is set only once both blocks have been read, so a refused storage block leaves it
  // unchanged, though the looper's own state is already loaded.
  SetStorageMode(mode, true);
}

}  // namespace qz
