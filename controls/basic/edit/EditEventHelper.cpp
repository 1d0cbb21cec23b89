#include "controls/basic/edit/EditEventHelper.h"

#include <string>

#include "controls/basic/edit/EditControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/serial/SerialStream.h"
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

int32_t CEditEventHelper::Save(CByteBuffer& buffer) {
  CSerialStream stream;
  CStateBlockWriter block(stream, kEditHelperDataVersion);
  CValue value(m_edit.Holder().GetValue());
  value.Save(stream);
  stream.WriteTaggedUtf8(m_edit.Holder().GetDisplayText().c_str(), false);
  block.End();
  buffer.Assign(stream.GetData(), static_cast<int32_t>(stream.GetLength()));
  return 1;
}

int32_t CEditEventHelper::Load(const CByteBuffer& bytes) {
  if (bytes.GetSize() <= 0) return 0;
  CSerialStream stream;
  stream.Write(bytes.GetData(), static_cast<uint32_t>(bytes.GetSize()));
  stream.Seek(0, kSeekFromStart);
  CStateBlockReader block(stream, kEditHelperDataVersion, kEditHelperDataVersion);
  CValue value;
  value.Load(stream);
  std::u16string shown;
  if (!stream.ReadText(shown, kTextModeTagged, 1252)) return 0;
  block.End();
  m_edit.RestoreHeld(value, shown);
  return 1;
}

}  // namespace qz
