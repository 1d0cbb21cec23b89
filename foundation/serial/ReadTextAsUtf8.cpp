/*
 * Gathers the text in a local buffer and passes it through the steps the mode selects, so out
 * receives either the finished bytes or nothing.
 */
#include "foundation/serial/ReadTextAsUtf8.h"

#include "foundation/strings/NameText.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/text/TextConversion.h"
#include "foundation/strings/TextConverter.h"

namespace qz {

bool ReadTextAsUtf8(CRefBuffer& out, CSerialStream& stream, int32_t mode) {
  CRefBuffer text;
  if (!stream.ReadNarrowText(text)) {
    out.Empty();
    return false;
  }
  if (mode != 1 && mode != 2) {
    out = text;
    return true;
  }
  // Only mode 1 takes this extra step; both modes then share the conversion below.
  if (mode == 1) {
    CRefBuffer slug;
    MakeSlug(text.GetText(), slug);
    text = slug;
  }
  CTextConverter converter;
  if (converter.NarrowToUtf8(text.GetText(), kCodePage1252) != 0 ||
      (converter.NarrowLength() != 0 && out.Assign(converter.Narrow(), converter.NarrowLength()) != 0)) {
    out.Empty();
    return false;
  }
  // A zero-length result skipped Assign above, so out would otherwise keep the caller's earlier
  // content.
  if (converter.NarrowLength() == 0) out.Empty();
  return true;
}

}  // namespace qz
