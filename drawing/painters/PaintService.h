#pragma once
// The host's painter service ("MainPnt") as this system calls it. The service is a
// host object handed out by the host main object for each use; it makes drawing
// surfaces and image objects, and the surfaces draw what the description records
// (PaintRecords.h) describe. Operations are listed in slot order; nothing relies on
// vtable positions.
#include <cstdint>

#include "drawing/fonts/LogFont.h"
#include "drawing/painters/PaintRecords.h"

namespace qz {

class CRefBuffer;
class CCountedHostObject;
class IImageStyle;
class IPaintImage;

// The metrics of a font object's selected font. Only the family class (the high four
// bits of the pitch-and-family byte) is read by this system.
struct CPaintTextMetrics {
  int32_t nHeight;
  int32_t nAscent;
  int32_t nDescent;
  int32_t nAverageCharWidth;
  int32_t nWeight;
  uint8_t bPitchAndFamily;
  uint8_t bCharSet;
  uint8_t abReserved[2];
};

// A font of a surface: set to a LOGFONTW, it selects an installed face.
class IPaintFontObject {
 public:
  virtual void Release() = 0;                                 // slot 0
  [[nodiscard]] virtual int32_t SetLogFont(const LOGFONTW& font) = 0;  // slot 1: 0 when set
  // Slot 2: the face really selected (a substitute when the asked face is not
  // installed), terminated within the capacity; answers its length.
  virtual int32_t GetFaceName(char16_t* out, int32_t capacity) = 0;
  [[nodiscard]] virtual int32_t GetTextMetrics(CPaintTextMetrics& out) = 0;  // slot 3: 0 when filled

 protected:
  ~IPaintFontObject() = default;
};

// A drawing surface. Rectangles of FillRect and ClipRect are position and size;
// the text operations take corner rectangles.
class IPaintSurface {
 public:
  virtual void Release() = 0;  // slot 0
  // Slot 1: the rectangle filled with the brush (the second argument is 0).
  virtual void FillRect(const CBrushSpec* brush, int32_t zero, int32_t x, int32_t y, int32_t width,
                        int32_t height) = 0;
  // Slot 2: a closed polygon, filled with the brush (none: not filled), outlined with
  // the pen (none: no outline).
  virtual void Polygon(const CBrushSpec* brush, const CPenSpec* pen, const POINT* points, int32_t count) = 0;
  virtual void Polyline(const CPenSpec* pen, const POINT* points, int32_t count) = 0;  // slot 3
  // Slot 4: a text inside a rectangle, in the single-call form.
  virtual void DrawText(IPaintFontObject* font, const CTextDrawOptions* options, const char16_t* text,
                        const RECT* rect) = 0;
  // Slot 5: the other form: the text laid out in the first rectangle, limited to the
  // second.
  virtual void DrawTextClipped(IPaintFontObject* font, const CTextDrawOptions* options, const char16_t* text,
                               const RECT* rect, const RECT* clip) = 0;
  // Slot 6: the text's extent: the rectangle's right and bottom are set from its
  // left and top.
  virtual void MeasureText(const CTextDrawOptions* options, IPaintFontObject* font, const char16_t* text,
                           RECT* rect) = 0;
  virtual IPaintFontObject* CreateFontObject() = 0;  // slot 7: null when the surface has none
  virtual void SaveState() = 0;                      // slot 8
  // Slot 9: limits further drawing to the rectangle (mode 2: within the current limit).
  virtual void ClipRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) = 0;
  virtual void RestoreState() = 0;  // slot 10: the state of the matching SaveState
  virtual void PushState() = 0;     // slot 11
  virtual void PopState() = 0;      // slot 12
  // Slot 13: one frame of an image drawn into the destination, limited to the clip
  // when one is given. The style says how: its size is the grid of frames (columns,
  // rows), its frame counter the frame (counted from 0, row by row), its display kind
  // 6 stretches the frame over the destination and 1 draws it at its own size.
  virtual void DrawImage(IPaintImage* image, IImageStyle* style, const RECT* destination, const RECT* clip) = 0;
  // Slot 14: a rectangle of another surface drawn stretched into the destination.
  virtual void DrawSurface(IPaintSurface* source, const RECT* sourceRect, const RECT* destination) = 0;
  // Slot 15: a rectangle of another surface combined into the destination rectangle
  // by a raster operation (the three-operand code: source, destination and the white
  // pattern), stretched when the sizes differ; false when nothing could be drawn.
  [[nodiscard]] virtual bool RasterCopy(IPaintSurface* source, const RECT* sourceRect, const RECT* destination,
                                        uint32_t rasterOperation) = 0;
  // Slot 16: the surface's size in pixels.
  virtual void GetSurfaceSize(int32_t* width, int32_t* height) = 0;
  // Slot 17: one more reference; Release drops one and frees the surface with the last.
  virtual void AddRef() = 0;
  // Slot 18: the pixels of the rectangle at (x, y), `width` by `height`, as colour words
  // 0x00BBGGRR, row after row, into `out` (width * height words); false, nothing
  // written, when the rectangle does not lie inside the surface.
  [[nodiscard]] virtual bool ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out) = 0;
  // Slot 19: the pixels written there, opaque, in the same form; false, nothing
  // changed, when the rectangle does not lie inside the surface.
  [[nodiscard]] virtual bool WritePixels(int32_t x, int32_t y, int32_t width, int32_t height,
                                         const uint32_t* pixels) = 0;

 protected:
  ~IPaintSurface() = default;
};

// Receives the bytes a painter object writes out.
class IPaintBytesSink {
 public:
  virtual void Write(const uint8_t* bytes, uint32_t size) = 0;

 protected:
  ~IPaintBytesSink() = default;
};

// An image object of the service (reference counted).
class IPaintImage {
 public:
  virtual void AddRef() = 0;   // slot 0
  virtual void Release() = 0;  // slot 1
  // Slot 23: a new image of that size rendered from this image source, or null.
  virtual IPaintImage* RenderImage(int32_t width, int32_t height, int32_t zero) = 0;
  // Slot 26 (1, 1): the format: 3 JPEG, 4 GIF, anything else PNG.
  virtual int32_t GetFormat(int32_t one, int32_t alsoOne) = 0;
  // Slot 27: encodes the image into the buffer with the save options of a format;
  // false on failure.
  [[nodiscard]] virtual bool Encode(CRefBuffer& out, int32_t saveOptions, int32_t zero) = 0;
  // Slot 46: loads the image from a file reference with the project's load option;
  // false on failure.
  [[nodiscard]] virtual bool LoadFromFileReference(int32_t loadOption, CCountedHostObject* reference, int32_t zero) = 0;
  // Slot 47: the image's size in pixels (0 × 0 when it holds none).
  virtual void GetSize(int32_t* width, int32_t* height) = 0;
  // Slot 48: the image decoded from the bytes of an image file read from a memory
  // stream; false when they do not decode (the image then holds none).
  [[nodiscard]] virtual bool ReadFromMemory(const uint8_t* bytes, uint32_t size) = 0;
  // Slot 49: the image encoded with the save options (kSavePng, kSavePngAlpha) into the
  // sink; false when the image cannot be written so.
  [[nodiscard]] virtual bool EncodeTo(IPaintBytesSink* /*sink*/, int32_t /*saveOptions*/) { return false; }

 protected:
  ~IPaintImage() = default;
};

// The service itself, released after each use.
class IPaintService {
 public:
  virtual void Release() = 0;  // slot 0
  // Slot 1: a surface over a device context.
  virtual IPaintSurface* CreateSurfaceFromDc(void* deviceContext, int32_t mode) = 0;
  // Slot 2: a surface over two device contexts.
  virtual IPaintSurface* CreateSurfaceFromDcPair(void* deviceContext, void* second, int32_t mode) = 0;
  // Slot 3: a new surface of a size.
  virtual IPaintSurface* CreateSurface(const CPaintSize* size, int32_t a, int32_t b) = 0;
  // Slot 4: a new image object, from a surface or empty.
  virtual IPaintImage* CreateImage(IPaintSurface* surface, int32_t mode) = 0;

 protected:
  ~IPaintService() = default;
};

// Save options of IPaintImage::Encode for a PNG, without and with its alpha channel.
inline constexpr int32_t kSavePng = 0x10001;
inline constexpr int32_t kSavePngAlpha = 0x10002;

// The named service of the host main object.
inline constexpr const char16_t* kPaintServiceName = u"MainPnt";
inline constexpr int32_t kPaintServiceKind = 47;
inline constexpr int32_t kPaintServiceNumber = 61;

}  // namespace qz
