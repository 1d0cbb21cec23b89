/*
 * Draws a row of rating stars by splitting the control's box into equal cells and painting it in
 * two passes: full stars up to the value, empty stars over the rest. Paint first makes sure a star
 * image is held; for SVG names it also renders the image's frames into a strip surface at cell
 * size. DrawStar then copies from that strip or, without one, draws straight from the image. Image
 * and strip are owned references cached between paints; NotifyState and SetStarImage drop what a
 * change makes stale, and the next Paint rebuilds it.
 */
#include "drawing/painters/RatingPainter.h"

#include <algorithm>
#include <string_view>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintService.h"
#include "drawing/painters/PaintedControls.h"

namespace qz {
namespace {

// The longest star image name whose extension is looked at.
constexpr size_t kMaxImageNameLength = 260;

// Decides whether a strip is used. Only a to z are folded to upper case, so "star.svg" and
// "STAR.SVG" both match.
bool IsSvgName(const char16_t* name) {
  const std::u16string_view text(name ? name : u"");
  if (text.empty()) return true;  // the built-in star
  // Names under four characters must leave here, because size() - 4 is unsigned and would wrap.
  if (text.size() > kMaxImageNameLength || text.size() < 4) return false;
  const std::u16string_view tail = text.substr(text.size() - 4);
  constexpr char16_t kSvg[] = u".SVG";
  for (size_t i = 0; i < 4; ++i) {
    char16_t c = tail[i];
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    if (c != kSvg[i]) return false;
  }
  return true;
}

// Rectangles that do not overlap give right <= left or bottom <= top, which IsEmpty reports as
// empty.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

CRatingPainter::CRatingPainter(IRatingControl* control) : CPainter(control), m_pRating(control) {}

CRatingPainter::~CRatingPainter() {
  DropStrip();
  if (m_pImage) m_pImage->Release();
}

int32_t CRatingPainter::StarCount() { return m_pRating ? std::max(m_pRating->GetStarCount(), 0) : 0; }

// At least 1, because DrawStar and DrawStrip divide by it.
int32_t CRatingPainter::States() { return m_pRating ? std::max(m_pRating->GetStarImageStateCount(), 1) : 1; }

// A group is one run of state frames: one run per star when each star has its own image, else a
// single run shared by all stars.
int32_t CRatingPainter::Groups() { return m_pRating && m_pRating->UsesImagePerStar() ? std::max(StarCount(), 1) : 1; }

void CRatingPainter::DropStrip() {
  if (m_pStrip) m_pStrip->Release();
  m_pStrip = nullptr;
  m_nStripWidth = m_nStripHeight = 0;
}

void CRatingPainter::NotifyState(int32_t code, int32_t /*argument*/, int32_t /*zero*/) {
  switch (code) {
    case kRatingNotifyStarImage:
      DropStrip();
      if (m_pImage) m_pImage->Release();
      m_pImage = nullptr;
      m_nImageWidth = m_nImageHeight = 0;
      break;
    case kRatingNotifyStarCount:
    // Only the strip goes; the image is kept and need not be loaded again.
    case kRatingNotifyDisplayMode: DropStrip(); break;
    default: break;
  }
}

void CRatingPainter::SetStarImage(IPaintImage* image, int32_t width, int32_t height) {
  // The new reference is taken before the old one is dropped, so passing the image already held
  // cannot free it in between.
  if (image) image->AddRef();
  if (m_pImage) m_pImage->Release();
  m_pImage = image;
  m_nImageWidth = width;
  m_nImageHeight = height;
  DropStrip();
}

void CRatingPainter::LoadStarImage(CDrawContext& target) {
  int32_t width = 0, height = 0;
  IPaintImage* image = m_pRating->TakeHandedImage(width, height);
  if (!image) {
    image = m_pRating->LoadImage(m_pRating->GetStarImageName(), target.GetSurface());
    if (image) image->GetSize(&width, &height);
  }
  // With no image m_pImage stays null, so the next Paint tries again.
  if (!image) return;
  if (m_pImage) m_pImage->Release();
  m_pImage = image;  // the reference the control gave
  m_nImageWidth = width;
  m_nImageHeight = height;
}

RECT CRatingPainter::GetStarCell(const RECT& box, int32_t star) {
  const int32_t count = StarCount();
  // Whole pixels only: a box 103 wide with 5 stars gives cells of 20 and leaves 3 columns unused
  // at the right.
  const int32_t cellWidth = count > 0 ? (box.right - box.left) / count : 0;
  const int32_t left = box.left + cellWidth * star;
  return RECT{left, box.top, left + cellWidth, box.bottom};
}

// Turns a range of star values into pixels. With cells 20 wide, 0 to 2.5 gives 0..50 and 2.5 to 5
// gives 50..100, so star 2 (40..60) is split at 50 between the two passes.
bool CRatingPainter::GetSpan(const RECT& box, double from, double to, RECT& out) {
  const int32_t count = StarCount();
  if (count == 0 || from > to) return false;
  const int32_t cellWidth = (box.right - box.left) / count;
  const int32_t left = box.left + static_cast<int32_t>(cellWidth * from);
  out = RECT{left, box.top, left + static_cast<int32_t>((to - from) * cellWidth), box.bottom};
  return true;
}

CPaintSize CRatingPainter::GetStripSize(const RECT& box) {
  RECT cell{};
  if (!GetSpan(box, 0, 1, cell)) return CPaintSize{0, 0};
  const int32_t cellWidth = cell.right - cell.left;
  const int32_t cellHeight = cell.bottom - cell.top;
  const int64_t cells = int64_t(States()) * Groups();
  // Strip cells are as wide as the smaller cell side. A 100 by 30 box with 5 stars, 4 states and
  // one group gives 20 * 4 = 80 by 30. The product is 64-bit and capped before it is narrowed.
  const int64_t width = int64_t(std::min(cellWidth, cellHeight)) * cells;
  return CPaintSize{static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX)), cellHeight};
}

bool CRatingPainter::NeedsStrip(const RECT& box) {
  if (!IsSvgName(m_pRating->GetStarImageName()) || IsEmpty(box) || !m_pImage) return false;
  // A strip fits one box size only, so a resized control gets a new one.
  return !m_pStrip || m_nStripBoxWidth != box.right - box.left || m_nStripBoxHeight != box.bottom - box.top;
}

void CRatingPainter::BuildStrip(const RECT& box) {
  const CPaintSize size = GetStripSize(box);
  m_nStripBoxWidth = box.right - box.left;
  m_nStripBoxHeight = box.bottom - box.top;
  IPaintSurface* strip = size.nWidth > 0 && size.nHeight > 0 ? CreatePaintSurface(size, 4, 2) : nullptr;
  // DropStrip also zeroes the strip size, so the new pointer and size are stored after it.
  DropStrip();
  m_pStrip = strip;
  if (!m_pStrip) return;
  m_nStripWidth = size.nWidth;
  m_nStripHeight = size.nHeight;
  DrawStrip(m_pStrip, size.nWidth, size.nHeight);
}

void CRatingPainter::DrawStrip(IPaintSurface* strip, int32_t width, int32_t height) {
  if (!strip || !m_pImage) return;
  const int32_t cells = States() * Groups();
  const int32_t cellWidth = width / cells;
  CImageStyle style;
  for (int32_t k = 0; k < cells; ++k) {
    // The image's cell k, full height, stretched over the strip's cell k.
    style.SetDisplayKind(6);
    style.SetSize(cells, 1);
    (void)style.StepFrame(k + 1);
    const RECT cell{cellWidth * k, 0, cellWidth * (k + 1), height};
    strip->DrawImage(m_pImage, &style, &cell, nullptr);
  }
}

void CRatingPainter::DrawStar(CDrawContext& target, const RECT& box, int32_t star, Pass pass, double value,
                              const RECT& span) {
  const RECT starCell = GetStarCell(box, star);
  const RECT clip = Intersect(starCell, span);
  if (IsEmpty(clip) || !m_pImage) return;
  const int32_t states = States();
  // With a value of 3, stars 0 and 1 turn empty here and star 2 stays full.
  if (pass == Pass::kFull && m_pRating->HasCurrentStarOption() && star + 1 < static_cast<int32_t>(value)) {
    pass = Pass::kEmpty;  // only the star that holds the value shows full
  }
  int32_t state = kStarStateEmpty;
  if (pass == Pass::kFull) {
    // An image with too few states for a greyed frame shows the full one instead.
    state = m_pRating->TestState4() && states >= kStarStateGreyed ? kStarStateGreyed : kStarStateFull;
  } else if (states < kStarStateEmpty) {
    return;
  }
  const int32_t groups = Groups();
  const int32_t group = m_pRating->UsesImagePerStar() ? star : 0;
  IPaintSurface* surface = target.GetSurface();
  if (!surface) return;
  // Without a strip the frame is stretched over the whole cell and only the limit follows the
  // span, so a partial star is cut, not squeezed.
  if (!m_pStrip) {
    m_style.SetDisplayKind(6);
    m_style.SetSize(states * groups, 1);
    (void)m_style.StepFrame(state + states * group);
    RECT destination = starCell;
    RECT limit = clip;
    target.OffsetRect(destination);
    target.OffsetRect(limit);
    surface->DrawImage(m_pImage, &m_style, &destination, &limit);
    return;
  }
  const int32_t groupWidth = m_nStripWidth / groups;
  const int32_t stateWidth = groupWidth / states;
  // States count from 1, hence state - 1: with groups 80 wide and states 20 wide, state 2 of group
  // 1 is 100..120.
  RECT source{groupWidth * group + stateWidth * (state - 1), 0, groupWidth * group + stateWidth * state,
              m_nStripHeight};
  RECT destination = starCell;
  const int32_t width = destination.right - destination.left;
  const int32_t height = destination.bottom - destination.top;
  if (width > height) {  // square, centred
    destination.left += (width - height) / 2;
    destination.right = destination.left + height;
  }
  if (destination.right > clip.right) {
    // Source and destination lose the same number of columns, which keeps the scale. In a 40 by 20
    // cell the star sits at 10..30; a clip ending at 20 takes 10 columns off both.
    source.right -= destination.right - clip.right;
    destination.right = clip.right;
  }
  if (destination.left < clip.left) {
    source.left += clip.left - destination.left;
    destination.left = clip.left;
  }
  if (destination.right <= destination.left || source.right <= source.left) return;
  m_style.SetDisplayKind(1);
  m_style.SetSize(1, 1);
  (void)m_style.StepFrame(1);
  target.OffsetRect(destination);
  surface->DrawSurface(m_pStrip, &source, &destination);
}

void CRatingPainter::Paint(CDrawContext& target) {
  if (!m_pRating) return;
  const RECT box{0, 0, m_pRating->GetInnerWidth(), m_pRating->GetInnerHeight()};
  if (!m_pImage) LoadStarImage(target);
  if (NeedsStrip(box)) BuildStrip(box);
  const int32_t count = StarCount();
  if (count == 0) return;  // no star: nothing to divide the box by
  double value = m_pRating->GetRoundedValue();
  if (!(value >= 0)) value = 0;  // also a value that is not a number
  // Keeps value <= count; otherwise GetSpan would refuse the second span as reversed.
  if (value > count) value = count;
  RECT span{};
  if (GetSpan(box, 0, value, span)) {
    for (int32_t star = 0; star < count; ++star) DrawStar(target, box, star, Pass::kFull, value, span);
  }
  // At a full rating this span has no width, so DrawStar finds each clip empty and draws nothing.
  if (GetSpan(box, value, count, span)) {
    for (int32_t star = 0; star < count; ++star) DrawStar(target, box, star, Pass::kEmpty, value, span);
  }
}

}  // namespace qz
