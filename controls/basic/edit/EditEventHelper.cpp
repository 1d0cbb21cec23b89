#include "controls/basic/edit/EditEventHelper.h"

#include <string>

#include "controls/basic/edit/EditControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/errors/EntryGuard.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/StateBlock.h"
#include "platform/TextCodec.h"

namespace qz {

CEditEventHelper::CEditEventHelper(CEditControl& edit) : CControlEventHelper(&edit), m_edit(edit) {}

const char* CEditEventHelper::ParsePostedValue(const char* text, CXError* error) {
  if (m_edit.GetOptions() & kEditTokenInput) {
    if (!text || !*text) return text;
    ReadTokenState(text, error);
    return nullptr;
  }
  m_nLastResult = m_edit.SetPostedText(platform::Utf8ToUtf16(text ? text : ""));
  return nullptr;
}

namespace {

// The fewest bytes a saved token takes: its value (a type word and a flag byte at
// least), three empty tagged texts and four words.
constexpr uint32_t kSmallestSavedToken = 3 + 3 + 4 * 4;

void SaveToken(CSerialStream& stream, const CEditToken& token) {
  CValue value(token.oValue);
  value.Save(stream);
  stream.WriteTaggedUtf8(token.sCaption.c_str(), false);
  stream.WriteTaggedUtf8(token.sHtmlCaption.c_str(), false);
  stream.WriteTaggedUtf8(token.sTooltip.c_str(), false);
  stream.WriteDword(static_cast<int32_t>(token.nTextColour));
  stream.WriteDword(token.byTextAlpha);
  stream.WriteDword(static_cast<int32_t>(token.nBackColour));
  stream.WriteDword(token.byBackAlpha);
}

// False when a text does not read; an alpha outside 0..255 is refused as damage.
bool LoadToken(CSerialStream& stream, CEditToken& token) {
  token.oValue.Load(stream);
  for (std::u16string* text : {&token.sCaption, &token.sHtmlCaption, &token.sTooltip}) {
    if (!stream.ReadText(*text, kTextModeTagged, 1252)) return false;
  }
  const auto alpha = [&stream]() -> uint8_t {
    const int32_t word = stream.ReadDwordValue();
    if (word < 0 || word > 255) ThrowModuleError(errors::kErrStreamOverrun);
    return static_cast<uint8_t>(word);
  };
  token.nTextColour = static_cast<uint32_t>(stream.ReadDwordValue());
  token.byTextAlpha = alpha();
  token.nBackColour = static_cast<uint32_t>(stream.ReadDwordValue());
  token.byBackAlpha = alpha();
  return true;
}

}  // namespace

int32_t CEditEventHelper::Save(CByteBuffer& buffer) {
  CSerialStream stream;
  CStateBlockWriter block(stream, kEditHelperDataVersion);
  CValue value(m_edit.Holder().GetValue());
  value.Save(stream);
  stream.WriteTaggedUtf8(m_edit.Holder().GetDisplayText().c_str(), false);
  // The tokens of a field in token input: the browser's state of the last request.
  const CEditTokenList& tokens = m_edit.GetTokens();
  stream.WriteDword(tokens.Count());
  for (int32_t i = 0; i < tokens.Count(); ++i) SaveToken(stream, tokens.At(i));
  block.End();
  buffer.Assign(stream.GetData(), static_cast<int32_t>(stream.GetLength()));
  return 1;
}

int32_t CEditEventHelper::Load(const CByteBuffer& bytes) {
  // The host's door: damaged bytes answer 0 and leave the control as it was.
  return GuardedEntry<int32_t>(0, [&] { return LoadHeld(bytes); });
}

int32_t CEditEventHelper::LoadHeld(const CByteBuffer& bytes) {
  if (bytes.GetSize() <= 0) return 0;
  CSerialStream stream;
  stream.Write(bytes.GetData(), static_cast<uint32_t>(bytes.GetSize()));
  stream.Seek(0, kSeekFromStart);
  CStateBlockReader block(stream, kEditOldestHelperDataVersion, kEditHelperDataVersion);
  CValue value;
  value.Load(stream);
  std::u16string shown;
  if (!stream.ReadText(shown, kTextModeTagged, 1252)) return 0;
  CEditTokenList tokens;
  if (block.Version() >= 2) {
    const int32_t count = stream.ReadDwordValue();
    // Counted against what is left before anything is made.
    if (count < 0 || static_cast<uint64_t>(count) * kSmallestSavedToken > stream.Remaining()) {
      ThrowModuleError(errors::kErrStreamOverrun);
    }
    for (int32_t i = 0; i < count; ++i) {
      if (!LoadToken(stream, tokens.Append())) return 0;
    }
  }
  block.End();
  m_edit.RestoreHeld(value, shown);
  if (block.Version() >= 2) m_edit.Tokens() = std::move(tokens);
  return 1;
}

}  // namespace qz
