/*
 * Keeps a frame's kind, colours, border and background, draws it on the context's surface, and
 * saves and loads it. DrawBorderOnly fills the background through FillBackground and then draws
 * one or two border halves, depending on the kind. DrawFrame runs the same path with m_drawing
 * set, which stops the fill, so it gives the border alone. Drawing shifts a copy of the rectangle
 * through the context and leaves m_rect as it is.
 */
#include "drawing/styles/FrameStyle.h"

#include <algorithm>
#include <optional>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintService.h"
#include "foundation/errors/ErrorTable.h"
#include "foundation/errors/XErrorModule31.h"
#include "foundation/serial/ReadTextAsUtf8.h"
#include "foundation/serial/SerialStream.h"
#include "foundation/serial/StateBlock.h"
#include "foundation/values/Colour.h"

namespace qz {
namespace {

// Border halves larger than this are not drawn.
constexpr int32_t kMaxBorderExtent = 32000;
// Versions of the frame's saved form that add fields.
constexpr int32_t kFrameBlockVersion = 602;
constexpr int32_t kFrameSubBlockVersion = 605;
constexpr int32_t kFrameNamesVersion = 606;
constexpr int32_t kFrameUtf8NamesVersion = 607;
constexpr int32_t kFrameFlagVersion = 610;
constexpr uint32_t kFrameHeadBytes = 20;

bool IsRgbColour(uint32_t colour) { return (colour & 0xFF000000u) == 0; }

// One half of a border: the three-point line for width 1, else the six-point band.
void DrawBorderHalf(IPaintSurface* surface, const RECT& r, int32_t width, uint32_t colour, bool bottomRight) {
  if (r.right - r.left > kMaxBorderExtent || r.bottom - r.top > kMaxBorderExtent) return;
  if (colour == kStyleColourUnset) return;
  if (width == 1) {
    // Corners of the last pixel row and column inside the rectangle.
    const int32_t right = r.right - 1;
    const int32_t bottom = r.bottom - 1;
    // A rectangle from 0,0 to 10,10 gives 0,9 to 9,9 to 9,0 for the lower right half, and 0,9 to
    // 0,0 to 9,0 for the upper left.
    const POINT line[3] = {POINT{r.left, bottom}, bottomRight ? POINT{right, bottom} : POINT{r.left, r.top},
                           POINT{right, r.top}};
    const CPenSpec pen(colour, 1);
    surface->Polyline(&pen, line, 3);
    return;
  }
  const int32_t w = width;
  // The two bands have the same slanted ends, so they meet along them. For 0,0 to 10,10 and width
  // 2, both have corners at 10,0 and 8,2 and at 0,10 and 2,8; inside, the lower right band turns
  // at 8,8 and the upper left at 2,2.
  POINT band[6];
  if (bottomRight) {
    band[0] = POINT{r.left, r.bottom};
    band[1] = POINT{r.right, r.bottom};
    band[2] = POINT{r.right, r.top};
    band[3] = POINT{r.right - w, r.top + w};
    band[4] = POINT{r.right - w, r.bottom - w};
    band[5] = POINT{r.left + w, r.bottom - w};
  } else {
    band[0] = POINT{r.left, r.bottom};
    band[1] = POINT{r.left, r.top};
    band[2] = POINT{r.right, r.top};
    band[3] = POINT{r.right - w, r.top + w};
    band[4] = POINT{r.left + w, r.top + w};
    band[5] = POINT{r.left + w, r.bottom - w};
  }
  const CBrushSpec brush(colour);
  const CPenSpec pen(kStyleColourNone, 1);
  surface->Polygon(&brush, &pen, band, 6);
}

}  // namespace

CStyleObject::~CStyleObject() {
  if (m_companion) m_companion->Release();
}

IStyleCompanion* CStyleObject::GetCompanion() {
  if (!m_companion) CreateCompanion();
  return m_companion;
}

CFrameStyle::CFrameStyle(int32_t kind) : m_kind(kind) {}

CFrameStyle::~CFrameStyle() {
  if (m_backgroundPainter) m_backgroundPainter->Release();
}

// Other kinds get the whole rectangle back. Nothing is clamped: a border of 6 in a width of 10
// gives left 6 and right 4, so callers must expect reversed edges.
void CFrameStyle::GetInnerRect(const RECT& rect, RECT& out) const {
  out = rect;
  if (m_kind == kKindBordered) {
    out.left += m_borderWidth;
    out.top += m_borderWidth;
    out.right -= m_borderWidth;
    out.bottom -= m_borderWidth;
  } else if (m_kind == kKindTopLeftLine) {
    out.left += 1;
    out.top += 1;
  }
}

void CFrameStyle::GetContentRect(RECT& out) const { GetInnerRect(m_rect, out); }

void CFrameStyle::SetKind(int32_t kind) {
  m_kind = kind;
  m_frameFlag = 1;
  // The line kind forces width 1, and that width stays if the kind later becomes bordered. A
  // bordered frame keeps its width unless it is 0.
  if (kind == kKindTopLeftLine) m_borderWidth = 1;
  if (kind == kKindBordered && m_borderWidth == 0) m_borderWidth = 1;
}

// The shadow colour follows the border colour: a plain RGB value, with a zero high byte, is
// darkened twice, other set values once.
void CFrameStyle::SetBorderColour(uint32_t colour) {
  m_borderColour = colour;
  if (colour == kStyleColourUnset) {
    m_shadowColour = kStyleColourUnset;
  } else if (IsRgbColour(colour)) {
    m_shadowColour = DarkerColour(DarkerColour(colour));
  } else {
    m_shadowColour = DarkerColour(colour);
  }
}

int32_t CFrameStyle::GetBorderWidth() const {
  if (m_kind == kKindBordered) return m_borderWidth;
  if (m_kind == kKindTopLeftLine) return 1;
  return 0;
}

void CFrameStyle::SetBackgroundPainter(IBackgroundPainter* painter) {
  if (painter == m_backgroundPainter) return;
  // Taken before the old painter is released, in case the old one holds the last reference to the
  // new one.
  if (painter) painter->AddRef();
  if (m_backgroundPainter) m_backgroundPainter->Release();
  m_backgroundPainter = painter;
}

void CFrameStyle::CopyFrameFrom(const CFrameStyle& other, bool withShared) {
  if (&other == this) return;
  m_kind = other.m_kind;
  m_backColour = other.m_backColour;
  m_borderColour = other.m_borderColour;
  m_shadowColour = other.m_shadowColour;
  m_borderWidth = other.m_borderWidth;
  m_frameFlag = other.m_frameFlag;
  m_opacity = other.m_opacity;
  // CElementStyle::MergeOverride passes false because it appends the names and sets the painter
  // itself.
  if (withShared) {
    m_styleNames = other.m_styleNames;
    SetBackgroundPainter(other.m_backgroundPainter);
  }
}

void CFrameStyle::CopyFrom(const CFrameStyle& other, bool withShared) { CopyFrameFrom(other, withShared); }

int32_t CFrameStyle::DrawWithPainter(CDrawContext& context) {
  if (!m_backgroundPainter) return 0;
  RECT rect = m_rect;
  context.OffsetRect(rect);
  return m_backgroundPainter->Paint(context, rect);
}

void CFrameStyle::FillBackground(CDrawContext& context) {
  if (m_drawing) return;
  // A non-zero answer means the painter has dealt with the background; on 0 the plain colour is
  // still tried.
  if (DrawWithPainter(context) != 0) return;
  if (IsStyleColourNone(m_backColour)) return;
  IPaintSurface* surface = context.GetSurface();
  if (!surface) return;
  RECT rect = m_rect;
  context.OffsetRect(rect);
  CBrushSpec brush(m_backColour);
  brush.nAlpha = m_backAlpha;
  surface->FillRect(&brush, 0, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CFrameStyle::DrawBorderOnly(CDrawContext& context) {
  if (m_kind != kKindFilled && m_kind != kKindBordered && m_kind != kKindTopLeftLine) return;
  FillBackground(context);
  if (m_kind == kKindFilled) return;
  const int32_t width = GetBorderWidth();
  if (width == 0) return;
  IPaintSurface* surface = context.GetSurface();
  if (!surface) return;
  RECT rect = m_rect;
  context.OffsetRect(rect);
  // A bordered frame draws both halves, the upper left one last; the line kind draws just that
  // one.
  if (m_kind == kKindBordered) DrawBorderHalf(surface, rect, width, m_borderColour, true);
  DrawBorderHalf(surface, rect, width, m_borderColour, false);
}

void CFrameStyle::DrawFrame(CDrawContext& context) {
  m_drawing = 1;
  try {
    DrawBorderOnly(context);
  } catch (...) {
    // Cleared on the exception path too; left set, the flag would stop later background fills of
    // this frame.
    m_drawing = 0;
    throw;
  }
  m_drawing = 0;
}

// Unlike FillBackground, this takes the caller's rectangle, asks no painter and does not apply
// m_backAlpha.
void CFrameStyle::FillOpaque(CDrawContext& context, const RECT& rect) {
  if (IsStyleColourNone(m_backColour)) return;
  IPaintSurface* surface = context.GetSurface();
  if (!surface) return;
  RECT r = rect;
  context.OffsetRect(r);
  const CBrushSpec brush(SpecialColourToRgb(m_backColour));
  surface->FillRect(&brush, 0, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CFrameStyle::Save(CSerialStream& stream) const {
  stream.WriteDword(kVersion);
  stream.WriteDword(m_kind);
  stream.WriteDword(int32_t(m_backColour));
  stream.WriteDword(int32_t(m_borderColour));
  stream.WriteDword(int32_t(m_shadowColour));
  stream.WriteDword(m_borderWidth);
  CStateBlockWriter block(stream);
  stream.WriteDword(0);  // no sub-block
  stream.WriteText(m_styleNames.GetText());
  stream.WriteDword(m_opacity);
  stream.WriteDword(m_frameFlag);
  block.End();
}

void CFrameStyle::Load(CSerialStream& stream) {
  int32_t version = stream.ReadDwordValue();
  // Data without a version word starts with the kind, so the small number just read belongs to the
  // fields; the stream steps back four bytes to read it again as the kind.
  if (version <= kLastUnversionedWord) {
    stream.Seek(-4, kSeekFromPosition);
    version = kUnversioned;
  } else if (version < kUnversioned) {
    ThrowModuleError(errors::kErrVersionTooOld, kStreamModuleName);
  } else if (version > kNewestVersion) {
    ThrowModuleError(errors::kErrVersionTooNew, kStreamModuleName);
  }
  // The head is five words of four bytes. With fewer than 20 bytes left, those fields keep the
  // values they had.
  if (stream.Remaining() >= kFrameHeadBytes) {
    m_kind = stream.ReadDwordValue();
    m_backColour = uint32_t(stream.ReadDwordValue());
    m_borderColour = uint32_t(stream.ReadDwordValue());
    m_shadowColour = uint32_t(stream.ReadDwordValue());
    m_borderWidth = stream.ReadDwordValue();
  }
  std::optional<CStateBlockReader> block;
  if (version >= kFrameBlockVersion) block.emplace(stream, LengthOnlyBlock{version});
  // The version test comes first, so older data has no word taken from it here. Non-zero announces
  // one more word and a nested block, both passed over; Save writes 0.
  if (version >= kFrameSubBlockVersion && stream.ReadDwordValue() != 0) {
    stream.ReadDwordValue();
    CStateBlockReader skipped(stream, LengthOnlyBlock{version});
    skipped.End();
  }
  if (version >= kFrameNamesVersion) {
    CRefBuffer names;
    if (!ReadTextAsUtf8(names, stream, version < kFrameUtf8NamesVersion ? 2 : 0)) names.Empty();
    m_styleNames = names;
    m_opacity = stream.ReadDwordValue();
  }
  if (version >= kFrameFlagVersion) m_frameFlag = stream.ReadDwordValue();
  if (block) block->End();
}

void DrawChevron(const CFrameStyle& frame, CDrawContext& context, int32_t direction, uint32_t colour) {
  RECT rect;
  frame.GetContentRect(rect);
  const double width = double(rect.right) - double(rect.left);
  const double height = double(rect.bottom) - double(rect.top);
  // The shape is 6 units wide and 10 high, and u is the largest unit that fits. A content area of
  // 60 by 50 gives u = 5 and a box of 30 by 50, from x 15 to 45.
  const double u = std::min(height / 10.0, width / 6.0);
  // Also stops for reversed edges, which give a negative u. This return and the next come before
  // the context is changed, so they have nothing to restore.
  if (!(u >= 0.2)) return;
  IPaintSurface* surface = context.GetSurface();
  if (!surface) return;

  // Drawn with the device's window origin at 0, 0: the old origin moves into the
  // offset meanwhile.
  const POINT origin = context.GetWindowOrigin();
  const int32_t x = context.GetX();
  const int32_t y = context.GetY();
  context.SetWindowOrigin(0, 0);
  context.SetOffset(x - origin.x, y - origin.y);

  auto t = [](double v) { return int32_t(v); };
  const int32_t boxWidth = t(6 * u);
  const int32_t boxHeight = t(10 * u);
  const int32_t l = t((width - boxWidth) / 2) + rect.left;
  const int32_t top = t((height - boxHeight) / 2) + rect.top;
  const int32_t r = l + boxWidth;
  const int32_t b = top + boxHeight;
  const int32_t m = t(u);
  const int32_t c = top + boxHeight / 2;
  // With the same numbers and m = 5, the tip is at 45,25, the upper arm ends at 20,0 and 15,5, and
  // the inner corner is at 35,25. Mirroring moves the tip to x 15.
  POINT points[6] = {POINT{r, c},          POINT{l + m, top}, POINT{l, top + m},
                     POINT{r - 2 * m, c}, POINT{l, b - m},   POINT{l + m, b}};
  for (POINT& p : points) {
    // Pointing left: mirrored within the rectangle.
    if (direction == 1) p.x = rect.left + rect.right - p.x;
    p.x += context.GetX();
    p.y += context.GetY();
  }
  const CBrushSpec brush(colour);
  CPenSpec pen(colour, 1);
  pen.nWord16 = 1;
  surface->Polygon(&brush, &pen, points, 6);

  // Puts back the offset and origin the caller had, since both were changed for the polygon alone.
  context.SetOffset(x, y);
  context.SetWindowOrigin(origin.x, origin.y);
}

}  // namespace qz
