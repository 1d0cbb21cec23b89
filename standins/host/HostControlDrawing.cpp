// Stand-in of the host's drawing services for the image family: it reaches a control
// through the two interfaces the control offers them and writes their drawings as PNG
// files through the stand-in painter.
#include "controls/basic/image/ImageDrawingInterfaces.h"
#include "drawing/painters/PaintService.h"
#include "platform/Export.h"
#include "standins/host/HostControlDrawingStub.h"

extern "C" int HostPainter_WritePng(void* surface, const char* path);

namespace {

int WriteAndRelease(qz::IPaintSurface* drawing, const char* path) {
  if (!drawing) return 0;
  const int written = HostPainter_WritePng(drawing, path);
  drawing->Release();
  return written;
}

}  // namespace

QZ_EXPORT int HostControlDrawing_WriteDrawing(void* drawing, int32_t flags, const char* path) {
  if (!drawing || !path) return 0;
  return WriteAndRelease(static_cast<qz::IControlDrawing*>(drawing)->GetDrawing(flags), path);
}

QZ_EXPORT int HostControlDrawing_WriteSource(void* drawing, const char* path) {
  if (!drawing || !path) return 0;
  qz::IImageSource* source = static_cast<qz::IControlDrawing*>(drawing)->GetImageSource();
  if (!source) return 0;
  int written = 0;
  if (source->GetKind() == qz::kImageSourceKind) written = WriteAndRelease(source->GetDrawing(), path);
  source->Release();
  return written;
}

QZ_EXPORT int HostControlDrawing_WriteNewImageSize(void* drawing, int32_t kind, int32_t* width, int32_t* height) {
  if (!drawing || !width || !height) return 0;
  qz::IPaintImage* image = static_cast<qz::IControlDrawing*>(drawing)->GetImage(qz::kDrawingNewSurface, kind);
  if (!image) return 0;
  image->GetSize(width, height);
  image->Release();
  return 1;
}
