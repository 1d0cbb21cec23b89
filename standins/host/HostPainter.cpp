// Stand-in of the host's painter service "MainPnt". Every call is recorded as one text
// line for the tests, and surfaces draw into real cairo image surfaces, so that a
// drawing can be written as a PNG file (HostPainter_WritePng) and looked at.
#include "standins/host/StandinText.h"
#include "standins/host/HostPainter.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "drawing/painters/PaintService.h"
#include "drawing/styles/ImageStyle.h"
#include "platform/Export.h"
#include "standins/host/HostPainterStub.h"
#include "standins/host/HostRecord.h"

namespace qz::standin {
namespace {

// Draws for the host's painter interfaces with cairo while keeping a text trace of the calls.
// NewPainterService hands out a StubPaintService, which makes surfaces and images; a surface makes
// fonts and draws with them, and images are copied from surfaces or decoded from PNG bytes. All of
// these share the one PainterState: its lock guards the log and the set of existing surfaces,
// while the atomic counters are changed without it. Objects arriving through an interface are cast
// straight to the stub classes, so only objects made here may be passed in. The HostPainter_
// functions let tests read the trace, the counters and the pictures.
struct PainterState {
  std::mutex lock;
  std::vector<std::string> log;
  // Holds each surface's IPaintSurface address. HostPainter_WritePng must look up a pointer of
  // that same type, or the addresses might not compare equal.
  std::set<const void*> surfaces;
  std::atomic<bool> available{true};
  // Services, surfaces, fonts and images together. Each adds one when constructed and takes one
  // off in its last Release, so a count that returns to its earlier value shows that nothing was
  // left behind.
  std::atomic<size_t> liveObjects{0};
  std::atomic<size_t> overlaps{0};
};

PainterState& Painter() {
  static PainterState* state = new PainterState();  // outlives every module that calls in
  return *state;
}

void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line of the log; a host that records nothing keeps no log, and spends nothing on
// the texts of its lines either.
#define QZ_PAINTER_LOG(...)                           \
  do {                                                \
    if (IsRecordingHostCalls()) LogLine(__VA_ARGS__); \
  } while (0)
// The line is formatted before the lock is taken, and is cut at 511 characters. Arguments of
// QZ_PAINTER_LOG are evaluated only while calls are being recorded, so nothing that the drawing
// itself needs may be computed inside them.
void LogLine(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  PainterState& p = Painter();
  std::lock_guard<std::mutex> guard(p.lock);
  p.log.emplace_back(line);
}

std::u16string Face(const LOGFONTW& font) {
  std::u16string face;
  // Bounded by the array size as well as by the terminator, since a name that fills the array may
  // have none.
  for (int i = 0; i < kFaceNameSize && font.lfFaceName[i]; ++i) face.push_back(font.lfFaceName[i]);
  return face;
}

// The faces the stand-in has, with their family class.
struct InstalledFace {
  const char16_t* name;
  uint8_t family;
};
constexpr InstalledFace kInstalledFaces[] = {
    {u"Arial", kFamilySwiss},   {u"Verdana", kFamilySwiss}, {u"Tahoma", kFamilySwiss},
    {u"Times New Roman", kFamilyRoman}, {u"Georgia", kFamilyRoman}, {u"Courier New", kFamilyModern},
};
// Refers to Times New Roman by position, so reordering the table changes which face stands in for
// unknown names.
constexpr const InstalledFace& kSubstituteFace = kInstalledFaces[3];

// Folds only the letters a to z, by subtracting 32: "arial" matches "Arial", but accented letters
// must match exactly.
bool SameFaceName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return true;
}

// An unknown or empty name gets the substitute face. GetFaceName, GetTextMetrics and Apply all go
// through this choice, so the reported name, the family and the drawn text agree; the log's font
// text shows the name that was asked for.
const InstalledFace& SelectFace(const LOGFONTW& font) {
  const std::u16string asked = Face(font);
  for (const InstalledFace& face : kInstalledFaces) {
    if (SameFaceName(asked, face.name)) return face;
  }
  return kSubstituteFace;
}

// Two colour words mean that nothing is painted. Plain black, 0x00000000, is not one of them and
// does paint.
bool IsNoColour(uint32_t colour) { return colour == 0xFF000000u || colour == 0xFFFFFFFFu; }

// The lowest byte of a colour word is red and the third byte blue, so 0x000000FF gives pure red.
// Alpha is held to 0..255 before it is scaled to cairo's 0..1.
void SetColour(cairo_t* cr, uint32_t colour, int32_t alpha) {
  cairo_set_source_rgba(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                        ((colour >> 16) & 0xFF) / 255.0, std::clamp(alpha, 0, 255) / 255.0);
}

std::string BrushText(const CBrushSpec* brush) {
  if (!brush) return "brush(none)";
  char text[64];
  std::snprintf(text, sizeof text, "brush(%d,0x%06X,%d)", brush->nKind, brush->nColour, brush->nAlpha);
  return text;
}

std::string PenText(const CPenSpec* pen) {
  if (!pen) return "pen(none)";
  char text[64];
  std::snprintf(text, sizeof text, "pen(%d,%d,0x%06X)", pen->nKind, pen->nWidth, pen->nColour);
  return text;
}

// Two points 0,0 and 10,5 read "2: 0,0 10,5". A null array still logs the count, which shows the
// test what the caller passed.
std::string PointsText(const POINT* points, int32_t count) {
  std::string text = std::to_string(count) + ":";
  for (int32_t i = 0; points && i < count; ++i) {
    text += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
  }
  return text;
}

std::string RectText(const RECT* rect) {
  if (!rect) return "none";
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", rect->left, rect->top, rect->right, rect->bottom);
  return text;
}

// Font lookups fill fontconfig's process-wide caches, which live until the process
// ends by design; the leak checker is told not to count them.
class FontCacheScope {
 public:
#if defined(__SANITIZE_ADDRESS__)
  // Allocations made on this thread between the two calls are left out of the leak report, so the
  // scope is kept around the text calls only. Without the address sanitizer the class is empty,
  // which is why its variables are marked maybe_unused.
  FontCacheScope() { __lsan_disable(); }
  ~FontCacheScope() { __lsan_enable(); }
#endif
};

class StubFont final : public IPaintFontObject {
 public:
  StubFont() { ++Painter().liveObjects; }
  // A font has one owner and no reference count: the first Release deletes it. The private
  // destructor keeps it from being deleted any other way or created on the stack.
  void Release() override {
    QZ_PAINTER_LOG("ReleaseFont");
    --Painter().liveObjects;
    delete this;
  }
  int32_t SetLogFont(const LOGFONTW& font) override {
    m_font = font;
    QZ_PAINTER_LOG("FontSetLogFont %s %d", Utf8(Face(font).c_str()).c_str(), font.lfHeight);
    return 0;
  }
  // Answers the full length of the name even when the copy is cut, so a caller can notice the cut.
  // For "Verdana" with a capacity of 4 the buffer gets "Ver" and the answer is 7; with a null
  // buffer only the length is answered.
  int32_t GetFaceName(char16_t* out, int32_t capacity) override {
    const char16_t* name = SelectFace(m_font).name;
    QZ_PAINTER_LOG("FontGetFaceName %s", Utf8(name).c_str());
    const int32_t length = int32_t(std::char_traits<char16_t>::length(name));
    if (out && capacity > 0) {
      const int32_t n = std::min(length, capacity - 1);
      std::memcpy(out, name, size_t(n) * sizeof(char16_t));
      out[n] = 0;
    }
    return length;
  }
  int32_t GetTextMetrics(CPaintTextMetrics& out) override {
    const InstalledFace& face = SelectFace(m_font);
    QZ_PAINTER_LOG("FontGetTextMetrics 0x%02X", face.family);
    // The metrics are derived from the requested height, not measured. A height of -12 gives 12,
    // and 0 gives 16. For 12 the ascent is 48 / 5 = 9 and the descent the remaining 3, so the two
    // always add up to the height despite the integer division.
    const int32_t height = m_font.lfHeight < 0 ? -m_font.lfHeight : (m_font.lfHeight ? m_font.lfHeight : 16);
    out = CPaintTextMetrics{};
    out.nHeight = height;
    out.nAscent = height * 4 / 5;
    out.nDescent = height - out.nAscent;
    out.nAverageCharWidth = height / 2;
    out.nWeight = m_font.lfWeight ? m_font.lfWeight : kFontWeightNormal;
    out.bPitchAndFamily = uint8_t(face.family | 0x02);
    out.bCharSet = m_font.lfCharSet;
    return 0;
  }

  // Selects the font on a cairo context; answers the pixel size.
  double Apply(cairo_t* cr) const {
    // Changes the context's font and leaves it changed, so callers wrap the call in cairo_save and
    // cairo_restore. The size uses the same default of 16 and ignores the sign of the height, as
    // GetTextMetrics does.
    const std::string face = Utf8(SelectFace(m_font).name);
    cairo_select_font_face(cr, face.c_str(), m_font.lfItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           m_font.lfWeight >= kFontWeightBold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    const double size = m_font.lfHeight == 0 ? 16.0 : std::abs(double(m_font.lfHeight));
    cairo_set_font_size(cr, size);
    return size;
  }
  std::string Text() const {
    char text[112];
    std::snprintf(text, sizeof text, "font(%s,%d,%d%s)", Utf8(Face(m_font).c_str()).c_str(), m_font.lfHeight,
                  m_font.lfWeight, m_font.lfUnderline ? ",underline" : "");
    return text;
  }

 private:
  ~StubFont() = default;
  LOGFONTW m_font{};
};

std::string FontText(IPaintFontObject* font) {
  return font ? static_cast<StubFont*>(font)->Text() : std::string("font(none)");
}

std::string OptionsText(const CTextDrawOptions* options) {
  if (!options) return "options(none)";
  char text[64];
  std::snprintf(text, sizeof text, "options(%d,%d,%d,0x%06X)", options->nHorizontalMode, options->nMultiLine,
                options->nWrap, options->nColour);
  return text;
}

// A surface serves one thread at a time (its cairo context is not shared between
// threads): a call that enters while another call on the same surface runs counts as
// an overlap.
class SurfaceUse {
 public:
  explicit SurfaceUse(std::atomic<int>& users) : m_users(users) {
    // fetch_add answers the count before this call, so anything but 0 means another call is still
    // inside. The overlap is only counted: nothing waits or is refused. A public method that has
    // made its SurfaceUse must not call another one that makes its own on the same surface, or one
    // thread would count as an overlap; the shared work therefore sits in private helpers such as
    // Text, Blit and Restore.
    if (m_users.fetch_add(1) != 0) ++Painter().overlaps;
  }
  ~SurfaceUse() { --m_users; }
  SurfaceUse(const SurfaceUse&) = delete;
  SurfaceUse& operator=(const SurfaceUse&) = delete;

 private:
  std::atomic<int>& m_users;
};

class StubImage;
// Declared ahead because DrawImage needs an image's pixels before StubImage is defined, while
// StubImage in turn needs the complete StubSurface.
cairo_surface_t* ImagePixels(IPaintImage* image);

class StubSurface final : public IPaintSurface {
 public:
  StubSurface(int32_t width, int32_t height) {
    // Cairo gets at least one pixel each way, whatever size was asked for.
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
    m_cr = cairo_create(m_surface);
    PainterState& p = Painter();
    try {
      std::lock_guard<std::mutex> guard(p.lock);
      p.surfaces.insert(static_cast<IPaintSurface*>(this));
    } catch (...) {
      // Not listed: the surface is not made, and its drawing goes with it.
      cairo_destroy(m_cr);
      cairo_surface_destroy(m_surface);
      throw;
    }
    // Counted last: when the constructor throws, no Release follows that could take the count
    // back.
    ++p.liveObjects;
  }

  void AddRef() override { m_references.fetch_add(1); }

  void Release() override {
    // Logged for each call, also when references remain; StubImage logs only its last release.
    QZ_PAINTER_LOG("ReleaseSurface");
    // fetch_sub answers the count before the decrement, so 1 means that this was the last
    // reference.
    if (m_references.fetch_sub(1) > 1) return;
    {
      PainterState& p = Painter();
      std::lock_guard<std::mutex> guard(p.lock);
      // The address leaves the set before the object is deleted, so that HostPainter_WritePng
      // cannot find a surface that no longer exists.
      p.surfaces.erase(static_cast<IPaintSurface*>(this));
    }
    --Painter().liveObjects;
    delete this;
  }

  void FillRect(const CBrushSpec* brush, int32_t zero, int32_t x, int32_t y, int32_t width, int32_t height) override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("FillRect %s %d %d,%d,%d,%d", BrushText(brush).c_str(), zero, x, y, width, height);
    // The call is already in the log by now, so a test sees a fill that paints nothing too.
    if (!brush || IsNoColour(brush->nColour)) return;
    cairo_rectangle(m_cr, x, y, width, height);
    SetColour(m_cr, brush->nColour, brush->nAlpha);
    cairo_fill(m_cr);
  }

  void Polygon(const CBrushSpec* brush, const CPenSpec* pen, const POINT* points, int32_t count) override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("Polygon %s %s %s", BrushText(brush).c_str(), PenText(pen).c_str(),
                   PointsText(points, count).c_str());
    if (!points || count < 2) return;
    Path(points, count);
    cairo_close_path(m_cr);
    if (brush && !IsNoColour(brush->nColour)) {
      SetColour(m_cr, brush->nColour, brush->nAlpha);
      // The fill keeps the path because Stroke draws the outline from the same one. Stroke also
      // runs without a usable pen, since it is what clears the path at the end.
      cairo_fill_preserve(m_cr);
    }
    Stroke(pen);
  }

  void Polyline(const CPenSpec* pen, const POINT* points, int32_t count) override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("Polyline %s %s", PenText(pen).c_str(), PointsText(points, count).c_str());
    if (!points || count < 2) return;
    Path(points, count);
    Stroke(pen);
  }

  void DrawText(IPaintFontObject* font, const CTextDrawOptions* options, const char16_t* text,
                const RECT* rect) override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("DrawText %s %s \"%s\" %s", FontText(font).c_str(), OptionsText(options).c_str(), Utf8(text).c_str(),
                   RectText(rect).c_str());
    // As a host draws a text in a rectangle: nothing of it outside the rectangle.
    Text(font, options, text, rect, rect);
  }

  void DrawTextClipped(IPaintFontObject* font, const CTextDrawOptions* options, const char16_t* text,
                       const RECT* rect, const RECT* clip) override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("DrawText %s %s \"%s\" %s clip %s", FontText(font).c_str(), OptionsText(options).c_str(),
                   Utf8(text).c_str(), RectText(rect).c_str(), RectText(clip).c_str());
    // A null clip adds no limit of its own; the clip already set on the surface still holds.
    Text(font, options, text, rect, clip);
  }

  void MeasureText(const CTextDrawOptions* options, IPaintFontObject* font, const char16_t* text,
                   RECT* rect) override {
    SurfaceUse use(m_users);
    if (!rect) return;
    [[maybe_unused]] FontCacheScope fontCache;
    cairo_save(m_cr);
    const double size = font ? static_cast<StubFont*>(font)->Apply(m_cr) : 16.0;
    cairo_text_extents_t extents;
    const std::string utf8 = Utf8(text);
    cairo_text_extents(m_cr, utf8.c_str(), &extents);
    cairo_restore(m_cr);
    // Only left and top are read from the rectangle; right and bottom are results. Adding 0.999
    // before the cut rounds up to whole pixels: an advance of 41.2 gives 42, while exactly 41
    // stays 41.
    rect->right = rect->left + int32_t(extents.x_advance + 0.999);
    rect->bottom = rect->top + int32_t(size + 0.999);
    // Logged at the end, unlike the other calls, because the line includes the measured rectangle.
    QZ_PAINTER_LOG("MeasureText %s %s \"%s\" -> %s", OptionsText(options).c_str(), FontText(font).c_str(), utf8.c_str(),
                   RectText(rect).c_str());
  }

  IPaintFontObject* CreateFontObject() override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("CreateFontObject");
    return new StubFont();
  }

  // SaveState and PushState use one stack and one depth. RestoreState or PopState therefore undoes
  // the latest of either kind, and the two pairs must be properly nested by the caller.
  void SaveState() override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("SaveState");
    cairo_save(m_cr);
    ++m_depth;
  }
  void ClipRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("ClipRect %d,%d,%d,%d %d", x, y, width, height, mode);
    // In cairo a new clip can only narrow the current one, so replacing it needs the reset first.
    // Mode 2 skips the reset and gives the intersection. A later restore brings back the clip that
    // was in force at the save.
    if (mode != 2) cairo_reset_clip(m_cr);
    cairo_rectangle(m_cr, x, y, width, height);
    cairo_clip(m_cr);
  }
  void RestoreState() override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("RestoreState");
    Restore();
  }
  void PushState() override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("PushState");
    cairo_save(m_cr);
    ++m_depth;
  }
  void PopState() override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("PopState");
    Restore();
  }

  void DrawImage(IPaintImage* image, IImageStyle* style, const RECT* destination, const RECT* clip) override {
    SurfaceUse use(m_users);
    const int32_t kind = style ? int32_t(style->GetDisplayKind()) : 0;
    // Width and height of the style are the number of frames across and down. Values below 1 count
    // as 1, which also keeps the divisions below valid.
    const int32_t columns = style ? std::max(style->GetWidth(), 1) : 1;
    const int32_t rows = style ? std::max(style->GetHeight(), 1) : 1;
    const int32_t frame = style ? style->GetFrameCounter() : 0;
    cairo_surface_t* pixels = ImagePixels(image);
    const int32_t width = pixels ? cairo_image_surface_get_width(pixels) : 0;
    const int32_t height = pixels ? cairo_image_surface_get_height(pixels) : 0;
    QZ_PAINTER_LOG("DrawImage image(%dx%d) style(%d,%d,%d,%d) %s%s%s", width, height, kind, columns, rows, frame,
                   RectText(destination).c_str(), clip ? " clip " : "", clip ? RectText(clip).c_str() : "");
    // Frames are numbered from 0, row by row. One outside the grid is logged but not drawn.
    if (!pixels || !destination || frame < 0 || frame >= columns * rows) return;
    const double cellWidth = double(width) / columns;
    const double cellHeight = double(height) / rows;
    // An image of 100x60 with 4 columns and 2 rows has cells of 25x30; frame 5 is column 1, row 1,
    // and gives 25,30,50,60. Both edges come from the same formula, so neighbouring cells meet
    // without a gap when the size does not divide evenly: a width of 10 in 3 columns starts its
    // cells at 0, 3 and 6.
    const RECT source{int32_t(cellWidth * (frame % columns)), int32_t(cellHeight * (frame / columns)),
                      int32_t(cellWidth * (frame % columns + 1)), int32_t(cellHeight * (frame / columns + 1))};
    RECT target = *destination;
    // Only display kind 6 stretches the frame over the destination. The others keep the frame's
    // own size at the top left corner, and whatever is larger than the destination is cut by the
    // clip.
    if (kind != 6) {
      target.right = target.left + (source.right - source.left);
      target.bottom = target.top + (source.bottom - source.top);
    }
    Blit(pixels, source, target, clip ? *clip : *destination);
  }

  void Bars(const RECT& box) {
    SurfaceUse use(m_users);
    // Bars are 2 pixels wide and start every 4 pixels; one that would cross the right edge is left
    // out. A box from 0 to 10 gets bars at 0, 4 and 8. They are collected into one path and filled
    // together.
    for (int32_t x = box.left; x + 2 <= box.right; x += 4) cairo_rectangle(m_cr, x, box.top, 2, box.bottom - box.top);
    cairo_set_source_rgb(m_cr, 0, 0, 0);
    cairo_fill(m_cr);
  }

  void DrawSurface(IPaintSurface* source, const RECT* sourceRect, const RECT* destination) override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("DrawSurface %s -> %s", RectText(sourceRect).c_str(), RectText(destination).c_str());
    // A surface is not drawn onto itself here; RasterCopy handles that case through its copy of
    // the source.
    if (!source || !sourceRect || !destination || source == this) return;
    auto* other = static_cast<StubSurface*>(source);
    cairo_surface_flush(other->m_surface);
    Blit(other->m_surface, *sourceRect, *destination, *destination);
  }

  bool RasterCopy(IPaintSurface* source, const RECT* sourceRect, const RECT* destination,
                  uint32_t rasterOperation) override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("RasterCopy %s -> %s %06X", RectText(sourceRect).c_str(), RectText(destination).c_str(),
                   rasterOperation);
    if (!source || !sourceRect || !destination) return false;
    auto* other = static_cast<StubSurface*>(source);
    cairo_surface_flush(other->m_surface);
    // Cairo may still hold drawing back, so both surfaces are flushed before their memory is read
    // directly. This method works on that memory and not through m_cr, so the clip set by ClipRect
    // has no effect on it.
    cairo_surface_flush(m_surface);
    // A copy of the source first: source and destination may be one surface.
    const int32_t sw = cairo_image_surface_get_width(other->m_surface);
    const int32_t sh = cairo_image_surface_get_height(other->m_surface);
    const int32_t sstride = cairo_image_surface_get_stride(other->m_surface);
    const unsigned char* sdata = cairo_image_surface_get_data(other->m_surface);
    std::vector<uint32_t> from(size_t(sw) * size_t(sh));
    // Copied row by row because the stride may be larger than the width times 4.
    for (int32_t y = 0; y < sh; ++y) std::memcpy(&from[size_t(y) * size_t(sw)], sdata + y * sstride, size_t(sw) * 4);
    const int32_t dw = cairo_image_surface_get_width(m_surface);
    const int32_t dh = cairo_image_surface_get_height(m_surface);
    const int32_t dstride = cairo_image_surface_get_stride(m_surface);
    unsigned char* ddata = cairo_image_surface_get_data(m_surface);
    const int32_t srw = sourceRect->right - sourceRect->left, srh = sourceRect->bottom - sourceRect->top;
    const int32_t tw = destination->right - destination->left, th = destination->bottom - destination->top;
    if (srw <= 0 || srh <= 0 || tw <= 0 || th <= 0) return false;
    // Bits 16 to 23 of the operation form a truth table with one result bit for each combination
    // of pattern, source and destination bit.
    const uint32_t table = (rasterOperation >> 16) & 0xFF;
    // The loops cover only the part of the destination that lies on this surface, while the source
    // position is still computed from the unclipped rectangle, so clipping does not shift the
    // picture.
    for (int32_t y = std::max(destination->top, 0); y < std::min(destination->bottom, dh); ++y) {
      // Nearest-pixel scaling: with 10 source rows over 20 target rows, the target row at offset
      // 15 reads source offset 15 * 10 / 20 = 7. The product is formed in 64 bits so that large
      // rectangles do not overflow.
      const int32_t sy = sourceRect->top + int32_t(int64_t(y - destination->top) * srh / th);
      auto* row = reinterpret_cast<uint32_t*>(ddata + y * dstride);
      for (int32_t x = std::max(destination->left, 0); x < std::min(destination->right, dw); ++x) {
        const int32_t sx = sourceRect->left + int32_t(int64_t(x - destination->left) * srw / tw);
        // Positions outside the source surface read as 0, which is black.
        const uint32_t s = (sx >= 0 && sx < sw && sy >= 0 && sy < sh) ? from[size_t(sy) * size_t(sw) + size_t(sx)] : 0;
        const uint32_t d = row[x];
        const uint32_t p = 0xFFFFFFu;  // the white pattern of a surface without brush
        uint32_t out = 0;
        for (int32_t bit = 0; bit < 24; ++bit) {
          // The pattern bit counts 4, the source bit 2 and the destination bit 1. The pattern is
          // always 1 here, so only table bits 4 to 7 are used. With table 0xCC bits 6 and 7 are
          // set and 4 and 5 are clear, so the result is the source bit: a plain copy.
          const uint32_t index = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
          out |= ((table >> index) & 1) << bit;
        }
        // The operation covers the 24 colour bits only; the pixel is made opaque whatever its
        // alpha was.
        row[x] = 0xFF000000u | out;
      }
    }
    // Tells cairo that the memory changed behind its back; otherwise it could go on using what it
    // remembers of the old pixels.
    cairo_surface_mark_dirty(m_surface);
    return true;
  }

  void GetSurfaceSize(int32_t* width, int32_t* height) override {
    if (width) *width = cairo_image_surface_get_width(m_surface);
    if (height) *height = cairo_image_surface_get_height(m_surface);
  }

  // Pixels of cairo's premultiplied 0xAARRGGBB words, as colour words 0x00BBGGRR; a
  // pixel with no paint at all reads as white, as on a surface the host clears.
  bool ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out) override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("ReadPixels %d,%d,%d,%d", x, y, width, height);
    // The whole rectangle must lie on the surface; it is refused, not cut, and out stays
    // untouched. An empty rectangle inside the surface succeeds and writes nothing.
    if (!out || !Inside(x, y, width, height)) return false;
    cairo_surface_flush(m_surface);
    const int32_t stride = cairo_image_surface_get_stride(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    for (int32_t row = 0; row < height; ++row) {
      // The stride counts bytes, so the row is found on the byte pointer before the cast, and x is
      // added in pixels after it.
      const auto* from = reinterpret_cast<const uint32_t*>(data + (y + row) * stride) + x;
      uint32_t* to = out + size_t(row) * size_t(width);
      for (int32_t column = 0; column < width; ++column) to[column] = ColourOfPixel(from[column]);
    }
    return true;
  }
  bool WritePixels(int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels) override {
    SurfaceUse use(m_users);
    QZ_PAINTER_LOG("WritePixels %d,%d,%d,%d", x, y, width, height);
    if (!pixels || !Inside(x, y, width, height)) return false;
    cairo_surface_flush(m_surface);
    const int32_t stride = cairo_image_surface_get_stride(m_surface);
    unsigned char* data = cairo_image_surface_get_data(m_surface);
    for (int32_t row = 0; row < height; ++row) {
      auto* to = reinterpret_cast<uint32_t*>(data + (y + row) * stride) + x;
      const uint32_t* from = pixels + size_t(row) * size_t(width);
      for (int32_t column = 0; column < width; ++column) {
        const uint32_t c = from[column];
        // Swaps red and blue and makes the pixel opaque, ignoring the top byte of the colour word:
        // 0x000000FF is stored as 0xFFFF0000. ReadPixels turns that back into 0x000000FF.
        to[column] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
      }
    }
    cairo_surface_mark_dirty(m_surface);
    return true;
  }

  bool WritePng(const char* path) {
    cairo_surface_flush(m_surface);
    return cairo_surface_write_to_png(m_surface, path) == CAIRO_STATUS_SUCCESS;
  }

  // An uncompressed bottom-up BMP of 24 or 32 bits per pixel.
  bool WriteBmp(const char* path, int32_t bits) {
    cairo_surface_flush(m_surface);
    const int32_t width = cairo_image_surface_get_width(m_surface);
    const int32_t height = cairo_image_surface_get_height(m_surface);
    const int32_t stride = cairo_image_surface_get_stride(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int32_t bytes = bits / 8;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are
    // stored in 16.
    const int32_t rowSize = (width * bytes + 3) & ~3;
    const uint32_t imageSize = uint32_t(rowSize) * uint32_t(height);
    // The 54 bytes are the file header of 14 and the info header of 40. The buffer starts zeroed,
    // so header fields not written below, and the row padding, are 0.
    std::vector<uint8_t> file(54 + imageSize, 0);
    // Writes the low byte first, as BMP requires, whatever the byte order of the machine.
    auto put16 = [&](size_t at, uint32_t v) { file[at] = uint8_t(v), file[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    file[0] = 'B', file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    put16(26, 1);
    put16(28, uint32_t(bits));
    put32(34, imageSize);
    for (int32_t y = 0; y < height; ++y) {
      // The first row in the file is the last row of the surface, matching the positive height in
      // the header.
      const auto* row = reinterpret_cast<const uint32_t*>(data + (height - 1 - y) * stride);
      uint8_t* out = file.data() + 54 + size_t(y) * size_t(rowSize);
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t pixel = row[x];
        out[x * bytes] = uint8_t(pixel);
        out[x * bytes + 1] = uint8_t(pixel >> 8);
        out[x * bytes + 2] = uint8_t(pixel >> 16);
        if (bytes == 4) out[x * bytes + 3] = uint8_t(pixel >> 24);
      }
    }
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // The close comes first in the expression so that it happens even after a short write. Its
    // result counts too, because buffered data may only fail to reach the disk at that point.
    return std::fclose(f) == 0 && written;
  }

 private:
  std::atomic<int32_t> m_references{1};

  ~StubSurface() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
  }

  bool Inside(int32_t x, int32_t y, int32_t width, int32_t height) const {
    const int64_t sw = cairo_image_surface_get_width(m_surface), sh = cairo_image_surface_get_height(m_surface);
    // The sums are formed in 64 bits: x = 2147483647 with a width of 1 would overflow 32 bits and
    // could pass as inside.
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && int64_t{x} + width <= sw && int64_t{y} + height <= sh;
  }

  // Un-premultiplied over white, so that what was never painted is white.
  static uint32_t ColourOfPixel(uint32_t pixel) {
    const uint32_t alpha = pixel >> 24;
    if (alpha == 0xFF) return ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
    // A premultiplied channel is at most alpha, so adding the white share 255 - alpha stays within
    // 255. Half-covering red, 0x80800000, gives red 128 + 127 = 255 and 127 for green and blue,
    // which reads as 0x007F7FFF; alpha 0 gives white.
    const auto over = [alpha](uint32_t premultiplied) { return premultiplied + (255 - alpha); };
    return over(pixel & 0xFFu) << 16 | over((pixel >> 8) & 0xFFu) << 8 | over((pixel >> 16) & 0xFFu);
  }

  // A cairo_restore without a matching save puts the context into an error state that lasts, and
  // later drawing would have no effect. m_depth keeps it from being reached.
  void Restore() {
    if (m_depth == 0) return;  // an unmatched restore changes nothing
    cairo_restore(m_cr);
    --m_depth;
  }

  // Copies the source rectangle of the pixels stretched over the target, limited to
  // the clip.
  void Blit(cairo_surface_t* pixels, const RECT& source, const RECT& target, const RECT& clip) {
    const int32_t sw = source.right - source.left, sh = source.bottom - source.top;
    const int32_t tw = target.right - target.left, th = target.bottom - target.top;
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
    cairo_save(m_cr);
    // The clip is set before the translation and scaling because it is given in surface
    // coordinates.
    cairo_rectangle(m_cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(m_cr);
    cairo_translate(m_cr, target.left, target.top);
    cairo_scale(m_cr, double(tw) / sw, double(th) / sh);
    // After the two transforms the target's corner is the origin and one unit is one source pixel,
    // so a rectangle of sw by sh covers the whole target. The negative offsets move the wanted
    // part of the source to that origin.
    cairo_set_source_surface(m_cr, pixels, -source.left, -source.top);
    // The filter belongs to the pattern made by the line above, so it has to be set after it.
    // Nearest keeps enlarged pixels sharp instead of blending them.
    cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(m_cr, 0, 0, sw, sh);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
  }

  void Path(const POINT* points, int32_t count) {
    // Drops anything left of an earlier path. The first point is read without a check: callers
    // have already refused a null array and fewer than two points.
    cairo_new_path(m_cr);
    // Pixel centres, so that one-pixel lines cover whole pixels.
    cairo_move_to(m_cr, points[0].x + 0.5, points[0].y + 0.5);
    for (int32_t i = 1; i < count; ++i) cairo_line_to(m_cr, points[i].x + 0.5, points[i].y + 0.5);
  }

  void Stroke(const CPenSpec* pen) {
    if (!pen || pen->nKind == CPenSpec::kNoLine || IsNoColour(pen->nColour)) {
      // The path is cleared even when no line is drawn, or it would become part of the next shape.
      cairo_new_path(m_cr);
      return;
    }
    SetColour(m_cr, pen->nColour, pen->nAlpha);
    // A width of 0 or less is drawn one pixel wide.
    cairo_set_line_width(m_cr, std::max(pen->nWidth, 1));
    cairo_stroke(m_cr);
  }

  void Text(IPaintFontObject* font, const CTextDrawOptions* options, const char16_t* text, const RECT* rect,
            const RECT* clip) {
    if (!rect || !text) return;
    [[maybe_unused]] FontCacheScope fontCache;
    // The save and the restore at the end keep the clip, font and colour of this text from
    // reaching later drawing.
    cairo_save(m_cr);
    if (clip) {
      cairo_rectangle(m_cr, clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
      cairo_clip(m_cr);
    }
    if (font) static_cast<StubFont*>(font)->Apply(m_cr);
    const std::string utf8 = Utf8(text);
    cairo_font_extents_t fontExtents;
    cairo_font_extents(m_cr, &fontExtents);
    cairo_text_extents_t extents;
    cairo_text_extents(m_cr, utf8.c_str(), &extents);
    // Without options the text is left-aligned, black and opaque.
    const int32_t mode = options ? options->nHorizontalMode : CTextDrawOptions::kAlignLeft;
    double x = rect->left;
    // An advance of 40 in a rectangle from 0 to 100 starts at (0 + 100 - 40) / 2 = 30.
    if (mode == CTextDrawOptions::kAlignCentre) x = (rect->left + rect->right - extents.x_advance) / 2;
    if (mode == CTextDrawOptions::kAlignRight) x = rect->right - extents.x_advance;
    SetColour(m_cr, options ? options->nColour : 0, options ? options->nAlpha : 255);
    // Cairo places text by its baseline, so the ascent is added to make the top of the line fall
    // on the top of the rectangle.
    cairo_move_to(m_cr, x, rect->top + fontExtents.ascent);
    cairo_show_text(m_cr, utf8.c_str());
    cairo_restore(m_cr);
  }

  cairo_surface_t* m_surface = nullptr;
  cairo_t* m_cr = nullptr;
  std::atomic<int> m_users{0};

 public:
  // Flushes first, so that a reader of the pixels sees all drawing done so far. The surface keeps
  // ownership; the caller must not destroy the result.
  cairo_surface_t* Pixels() {
    cairo_surface_flush(m_surface);
    return m_surface;
  }

 private:
  // Number of saves not yet restored, counting SaveState and PushState together.
  int32_t m_depth = 0;
};

class StubImage final : public IPaintImage {
 public:
  // An empty image, or a copy of a surface's pixels.
  explicit StubImage(StubSurface* surface = nullptr) {
    ++Painter().liveObjects;
    if (!surface) return;
    // The pixels are copied, so later drawing on the surface, or its release, does not change the
    // image.
    cairo_surface_t* from = surface->Pixels();
    m_pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(from),
                                          cairo_image_surface_get_height(from));
    cairo_t* cr = cairo_create(m_pixels);
    cairo_set_source_surface(cr, from, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  void GetSize(int32_t* width, int32_t* height) override {
    // An image without pixels reports 0 by 0.
    if (width) *width = m_pixels ? cairo_image_surface_get_width(m_pixels) : 0;
    if (height) *height = m_pixels ? cairo_image_surface_get_height(m_pixels) : 0;
  }
  cairo_surface_t* Pixels() const { return m_pixels; }
  void AddRef() override { ++m_count; }
  void Release() override {
    if (--m_count > 0) return;
    QZ_PAINTER_LOG("ReleaseImage");
    --Painter().liveObjects;
    delete this;
  }
  IPaintImage* RenderImage(int32_t width, int32_t height, int32_t zero) override {
    QZ_PAINTER_LOG("RenderImage %d %d %d", width, height, zero);
    // The result is a new image without pixels, with its own reference for the caller; the
    // requested size only reaches the log.
    return new StubImage();
  }
  int32_t GetFormat(int32_t one, int32_t alsoOne) override {
    QZ_PAINTER_LOG("GetFormat %d %d", one, alsoOne);
    return 0;
  }
  bool Encode(CRefBuffer&, int32_t saveOptions, int32_t zero) override {
    QZ_PAINTER_LOG("Encode %d %d", saveOptions, zero);
    return false;
  }
  // PNG of the pixels for the save options of a PNG (with or without alpha); any
  // other format, or an image without pixels, fails.
  bool EncodeTo(IPaintBytesSink* sink, int32_t saveOptions) override {
    QZ_PAINTER_LOG("EncodeTo %d", saveOptions);
    if (!sink || !m_pixels || (saveOptions != kSavePng && saveOptions != kSavePngAlpha)) return false;
    // What the sink throws (its allocation failing) must not cross the C library's
    // frames: it stops the writing, and goes on to the caller once the library has let
    // go of what it holds.
    struct Writing {
      IPaintBytesSink* sink;
      std::exception_ptr failure;
    } writing{sink, nullptr};
    const cairo_status_t status = cairo_surface_write_to_png_stream(
        m_pixels,
        [](void* closure, const unsigned char* data, unsigned int length) {
          auto* w = static_cast<Writing*>(closure);
          // Once a write has failed the sink is not called again, and the first exception is the
          // one kept.
          if (w->failure) return CAIRO_STATUS_WRITE_ERROR;
          try {
            w->sink->Write(data, length);
          } catch (...) {
            w->failure = std::current_exception();
            return CAIRO_STATUS_WRITE_ERROR;
          }
          return CAIRO_STATUS_SUCCESS;
        },
        &writing);
    if (writing.failure) std::rethrow_exception(writing.failure);
    return status == CAIRO_STATUS_SUCCESS;
  }
  bool LoadFromFileReference(int32_t loadOption, CCountedHostObject*, int32_t zero) override {
    QZ_PAINTER_LOG("LoadFromFileReference %d %d", loadOption, zero);
    return false;
  }
  // PNG bytes only: the stand-in decodes what cairo reads.
  bool ReadFromMemory(const uint8_t* bytes, uint32_t size) override {
    QZ_PAINTER_LOG("ReadFromMemory %u", size);
    // The old pixels go before the new bytes are looked at, so a failed read leaves the image
    // empty and not with its previous picture.
    if (m_pixels) cairo_surface_destroy(m_pixels);
    m_pixels = nullptr;
    if (!bytes || size == 0) return false;
    struct Reader {
      const uint8_t* at;
      uint32_t left;
    } reader{bytes, size};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* out, unsigned int length) {
          auto* r = static_cast<Reader*>(closure);
          // Asking for more than is left means that the data is cut short. Cairo then answers a
          // surface in an error state instead of a picture.
          if (length > r->left) return CAIRO_STATUS_READ_ERROR;
          std::memcpy(out, r->at, length);
          r->at += length;
          r->left -= length;
          return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
      // Even a failed decode answers a surface object, which has to be destroyed like any other.
      cairo_surface_destroy(decoded);
      return false;
    }
    m_pixels = decoded;
    return true;
  }

 private:
  ~StubImage() {
    if (m_pixels) cairo_surface_destroy(m_pixels);
  }
  std::atomic<int32_t> m_count{1};
  cairo_surface_t* m_pixels = nullptr;
};

cairo_surface_t* ImagePixels(IPaintImage* image) { return image ? static_cast<StubImage*>(image)->Pixels() : nullptr; }

class StubPaintService final : public IPaintService {
 public:
  StubPaintService() { ++Painter().liveObjects; }
  void Release() override {
    QZ_PAINTER_LOG("ReleaseService");
    --Painter().liveObjects;
    delete this;
  }
  IPaintSurface* CreateSurfaceFromDc(void* deviceContext, int32_t mode) override {
    QZ_PAINTER_LOG("CreateSurfaceFromDc %s %d", deviceContext ? "dc" : "null", mode);
    // There is no real device context behind this: it is only logged as given or null, and the
    // caller gets a surface of one pixel.
    return new StubSurface(1, 1);
  }
  IPaintSurface* CreateSurfaceFromDcPair(void* deviceContext, void* second, int32_t mode) override {
    QZ_PAINTER_LOG("CreateSurfaceFromDcPair %s %s %d", deviceContext ? "dc" : "null", second ? "dc" : "null", mode);
    return new StubSurface(1, 1);
  }
  IPaintSurface* CreateSurface(const CPaintSize* size, int32_t a, int32_t b) override {
    const int32_t width = size ? size->nWidth : 0;
    const int32_t height = size ? size->nHeight : 0;
    QZ_PAINTER_LOG("CreateSurface %dx%d %d %d", width, height, a, b);
    // Each side must be from 1 to 16384 pixels; anything else, or a null size, gives null, so
    // callers need to check the result.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    return new StubSurface(width, height);
  }
  IPaintImage* CreateImage(IPaintSurface* surface, int32_t mode) override {
    QZ_PAINTER_LOG("CreateImage %s %d", surface ? "surface" : "null", mode);
    // A null surface is allowed and gives an image without pixels.
    return new StubImage(static_cast<StubSurface*>(surface));
  }

 private:
  ~StubPaintService() = default;
};

}  // namespace

void PaintBars(IPaintSurface* surface, const RECT& box) {
  if (!surface) return;
  static_cast<StubSurface*>(surface)->Bars(box);
}

bool SaveSurfaceFile(IPaintSurface* surface, const char* path, int32_t type, int32_t bits) {
  if (!surface || !path) return false;
  auto* stub = static_cast<StubSurface*>(surface);
  QZ_PAINTER_LOG("SaveSurfaceFile %d %d", type, bits);
  // Type 1 writes a BMP, with 32 bits when asked for and 24 for any other value. Other types write
  // a PNG, for which bits has no effect.
  return type == 1 ? stub->WriteBmp(path, bits == 32 ? 32 : 24) : stub->WritePng(path);
}

void* NewPainterService() {
  // Lets a test play a host without a painter. Services made earlier go on working after the
  // switch is turned off.
  if (!Painter().available.load()) return nullptr;
  return static_cast<IPaintService*>(new StubPaintService());
}

}  // namespace qz::standin

using namespace qz::standin;

// Live objects and the set of surfaces are left alone, because they describe objects that still
// exist and will be released later.
QZ_EXPORT void HostPainter_Reset() {
  PainterState& p = Painter();
  p.available = true;
  p.overlaps = 0;
  std::lock_guard<std::mutex> guard(p.lock);
  p.log.clear();
}

QZ_EXPORT void HostPainter_SetAvailable(int on) { Painter().available = on != 0; }

QZ_EXPORT size_t HostPainter_GetLogCount() {
  PainterState& p = Painter();
  std::lock_guard<std::mutex> guard(p.lock);
  return p.log.size();
}

QZ_EXPORT int HostPainter_GetLogLine(size_t index, char* out, size_t capacity) {
  PainterState& p = Painter();
  std::lock_guard<std::mutex> guard(p.lock);
  if (!out || capacity == 0 || index >= p.log.size()) return 0;
  // The stored line is passed as an argument and not as the format, since drawn texts may contain
  // percent signs. A line longer than the buffer is cut and still answers 1.
  std::snprintf(out, capacity, "%s", p.log[index].c_str());
  return 1;
}

QZ_EXPORT int HostPainter_WritePng(void* surface, const char* path) {
  if (!surface || !path) return 0;
  PainterState& p = Painter();
  {
    std::lock_guard<std::mutex> guard(p.lock);
    // Only the address is compared, so a pointer that is not a listed surface is turned away
    // without being read. The lock is given up before the file is written, so the caller must hold
    // its reference until the call returns.
    if (p.surfaces.count(static_cast<qz::IPaintSurface*>(surface)) == 0) return 0;
  }
  auto* stub = static_cast<StubSurface*>(static_cast<qz::IPaintSurface*>(surface));
  return stub->WritePng(path) ? 1 : 0;
}

QZ_EXPORT size_t HostPainter_GetLiveObjects() { return Painter().liveObjects.load(); }

QZ_EXPORT size_t HostPainter_GetOverlaps() { return Painter().overlaps.load(); }
