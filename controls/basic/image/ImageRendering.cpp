/*
 * Produces the bytes of an image control's picture and shrinks image files, both through the
 * painter service. RenderControlPicture first tries to hand out the file that the control's value
 * already holds, and draws and encodes the control only when MayReuse or the value's type rules
 * that out. ReduceImageContent works on bytes alone: it decodes them, draws them smaller and
 * encodes the result. Both write their output last, so a false answer leaves the caller's data as
 * it was.
 */
#include "controls/basic/image/ImageRendering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/basic/image/ImageControl.h"
#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintService.h"
#include "drawing/styles/ImageStyle.h"
#include "foundation/core/RefBlock.h"
#include "foundation/strings/RefBuffer.h"
#include "foundation/values/Value.h"

namespace qz {

namespace {

constexpr int32_t kFormatGif = 4;

// An encoder may deliver a file in several writes; each is appended in order.
class CByteCollector final : public IPaintBytesSink {
 public:
  void Write(const uint8_t* bytes, uint32_t size) override { m_bytes.insert(m_bytes.end(), bytes, bytes + size); }
  std::vector<uint8_t> m_bytes;
};

// Whether the image can be handed out as it is.
bool MayReuse(CImageControl& image, bool reuse) {
  IPaintImage* object = image.GetImageObject();
  // Tested before `reuse` is looked at: without a loaded image, or with a value still pending, the
  // picture is drawn even for a caller that asked for reuse.
  if (!object || !image.GetPendingValue().IsEmpty()) return false;
  if (reuse) return true;
  const uint32_t display = image.ImageStyle().GetDisplayKind() & 0xFFFF;
  if (display >= 11 && display <= 22) return true;
  return display == 1 && image.GetImageWidth() == image.GetImageWidthPixels() &&
         image.GetImageHeight() == image.GetImageHeightPixels();
}

// One reference of a painter object, released however the caller leaves.
template <class T>
struct CPaintHold {
  // Null is allowed, so a failed creation can be held and then tested. A copied hold would release
  // the same reference twice; build it in place, as the callers do.
  T* p;
  ~CPaintHold() {
    if (p) p->Release();
  }
};

}  // namespace

bool RenderControlPicture(CImageControl& image, bool reuse, CValue& out, int32_t& kind, CXError* error) {
  // MayReuse speaks for the image object; the type test makes sure that the value holds bytes and
  // not, say, a path.
  if (MayReuse(image, reuse) && image.GetImageValue().GetTypeCode() == kTypeBinary) {
    // The value's bytes are the image's file.
    out.Assign(image.GetImageValue());
    kind = image.GetImageObject()->GetFormat(1, 1) == kFormatGif ? kRenderedGif : kRenderedPng;
    return true;
  }
  IPaintSurface* drawing = image.GetPicture(error);
  if (!drawing) return false;
  const CPaintHold<IPaintImage> picture{CreatePaintImage(drawing, 0)};
  if (!picture.p) return false;
  CByteCollector collected;
  if (!picture.p->EncodeTo(&collected, kSavePngAlpha)) return false;
  CRefBuffer bytes;
  RequireRefOk(bytes.AssignBinary(collected.m_bytes.data(), static_cast<int32_t>(collected.m_bytes.size())));
  RequireRefOk(out.SetBinary(bytes));
  kind = kRenderedPng;
  return true;
}

bool ReduceImageContent(CRefBuffer& content, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || content.GetLength() <= 0) return false;
  const CPaintHold<IPaintImage> source{CreatePaintImage(nullptr, 0)};
  if (!source.p || !source.p->ReadFromMemory(content.GetBytes(), static_cast<uint32_t>(content.GetLength()))) {
    return false;
  }
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  source.p->GetSize(&imageWidth, &imageHeight);
  // An image that fits both ways is refused, so past this line the scale is below 1 and nothing is
  // enlarged.
  if (imageWidth <= 0 || imageHeight <= 0 || (imageWidth <= width && imageHeight <= height)) return false;
  // The tighter side decides: 400 x 300 into 100 x 100 gives min(0.25, 0.33) = 0.25 and a surface
  // of 100 x 75.
  const double scale = std::min(double(width) / imageWidth, double(height) / imageHeight);
  // 1000 x 2 into 100 x 100 scales the height to 0.2, which rounds to 0; the floor of 1 keeps the
  // surface from having an empty side.
  const auto side = [scale](int32_t n) { return std::max(1, static_cast<int32_t>(std::lround(n * scale))); };
  const CPaintSize size{side(imageWidth), side(imageHeight)};
  const CPaintHold<IPaintSurface> surface{CreatePaintSurface(size, 1, 0)};
  if (!surface.p) return false;
  // Display kind 6 stretches the image over the whole surface.
  CImageStyle style;
  style.SetDisplayKind(6);
  const RECT destination{0, 0, size.nWidth, size.nHeight};
  surface.p->DrawImage(source.p, &style, &destination, nullptr);
  const CPaintHold<IPaintImage> reduced{CreatePaintImage(surface.p, 0)};
  CByteCollector collected;
  if (!reduced.p || !reduced.p->EncodeTo(&collected, kSavePngAlpha) || collected.m_bytes.empty()) return false;
  CRefBuffer bytes;
  RequireRefOk(bytes.AssignBinary(collected.m_bytes.data(), static_cast<int32_t>(collected.m_bytes.size())));
  content = bytes;
  return true;
}

}  // namespace qz
