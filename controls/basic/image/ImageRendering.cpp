#include "controls/basic/image/ImageRendering.h"

#include <vector>

#include "controls/basic/image/ImageControl.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintService.h"
#include "foundation/core/RefBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr int32_t kFormatGif = 4;

class CByteCollector final : public IPaintBytesSink {
 public:
  void Write(const uint8_t* bytes, uint32_t size) override { m_bytes.insert(m_bytes.end(), bytes, bytes + size); }
  std::vector<uint8_t> m_bytes;
};

// Whether the image can be handed out as it is.
bool MayReuse(CImageControl& image, bool reuse) {
  IPaintImage* object = image.GetImageObject();
  if (!object || !image.GetPendingValue().IsEmpty()) return false;
  if (reuse) return true;
  const uint32_t display = image.ImageStyle().GetDisplayKind() & 0xFFFF;
  if (display >= 11 && display <= 22) return true;
  return display == 1 && image.GetImageWidth() == image.GetImageWidthPixels() &&
         image.GetImageHeight() == image.GetImageHeightPixels();
}

}  // namespace

bool RenderControlPicture(CImageControl& image, bool reuse, CValue& out, int32_t& kind, CXError* error) {
  if (MayReuse(image, reuse) && image.GetImageValue().GetTypeCode() == kTypeBinary) {
    // The value's bytes are the image's file.
    out.Assign(image.GetImageValue());
    kind = image.GetImageObject()->GetFormat(1, 1) == kFormatGif ? kRenderedGif : kRenderedPng;
    return true;
  }
  IPaintSurface* drawing = image.GetPicture(error);
  if (!drawing) return false;
  IPaintImage* picture = CreatePaintImage(drawing, 0);
  if (!picture) return false;
  CByteCollector collected;
  const bool encoded = picture->EncodeTo(&collected, kSavePngAlpha);
  picture->Release();
  if (!encoded) return false;
  CRefBuffer bytes;
  RequireRefOk(bytes.AssignBinary(collected.m_bytes.data(), static_cast<int32_t>(collected.m_bytes.size())));
  RequireRefOk(out.SetBinary(bytes));
  kind = kRenderedPng;
  return true;
}

}  // namespace qz
