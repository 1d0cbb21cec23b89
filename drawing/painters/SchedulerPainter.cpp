#include "drawing/painters/SchedulerPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/painters/DrawContext.h"
#include "drawing/painters/PaintService.h"

namespace qz {

namespace {

constexpr int32_t kSchNotifyResourceSize = 75;
constexpr uint32_t kSchDefaultResourceColour = 0xFF000000u;
constexpr uint32_t kSchNoColour = 0xFFFFFFFFu;

void SchFill(CDrawContext& target, RECT r, uint32_t colour) {
  if (colour == kSchNoColour || r.right <= r.left || r.bottom <= r.top) return;
  target.OffsetRect(r);
  const CBrushSpec brush(colour);
  target.GetSurface()->FillRect(&brush, 0, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

int32_t CSchedulerPainter::HourLabelStep(int32_t pixelsPerHour, int32_t labelSize, bool halfDay) {
  if (halfDay) return 12;
  const int32_t p = pixelsPerHour;
  const int32_t s = labelSize;
  if (p > s) return 1;
  if (s > 4 * p) return 8;
  if (s > 2 * p) return 4;
  return 2;
}

CResourceRange CSchedulerPainter::VisibleResources(int32_t count, int32_t size, int32_t offset, int32_t extent) {
  CResourceRange range;
  if (size <= 0 || count <= 0) return range;
  range.nFirst = std::max(0, (offset - size) / size);
  range.nLast = std::min(count, (offset + extent + size - 1) / size);
  return range;
}

void CSchedulerPainter::NotifyState(int32_t code, int32_t /*argument*/, int32_t /*zero*/) {
  if (code == kSchNotifyResourceSize) m_nHeaderValue = -1;
}

void CSchedulerPainter::NotifyEx(int32_t code, int32_t /*argument*/, uint32_t /*flag*/, int32_t /*zero*/) {
  if (code == kSchNotifyResourceSize) m_nHeaderValue = -1;
}

int32_t CSchedulerPainter::GetHeaderValue() {
  if (m_nHeaderValue < 0 && m_pScheduler) m_nHeaderValue = m_pScheduler->GetResourceHeaderSize() + 2;
  return m_nHeaderValue;
}

int32_t CSchedulerPainter::GetDaySize() {
  const int32_t hours = std::max(1, m_pScheduler->GetHoursPerDay());
  const int32_t unit = m_pScheduler->GetUnitSize();
  return m_pScheduler->ShowsTimes() && !m_pScheduler->IsHalfDay() ? unit * hours : unit;
}

int32_t CSchedulerPainter::GetPixelsPerHour() {
  const int32_t hours = std::max(1, m_pScheduler->GetHoursPerDay());
  return GetDaySize() / hours;
}

RECT CSchedulerPainter::GetAreaRect() {
  const int32_t width = m_pScheduler->GetInnerWidth();
  const int32_t height = m_pScheduler->GetInnerHeight();
  const int32_t header = m_pScheduler->GetHeaderHeight();
  // Right of the resource headers (horizontal) or of the hour column (vertical), below
  // the header rows.
  return RECT{GetHeaderValue(), header, width, height};
}

int32_t CSchedulerPainter::GetDefaultResourceSize() {
  const int32_t minimum = m_pScheduler->GetMinimumResourceSize();
  const int32_t count = m_pScheduler->GetResourceCount();
  if (!m_pScheduler->FitsResources() || count <= 0) return minimum;
  const RECT area = GetAreaRect();
  const int32_t extent = m_pScheduler->IsVertical() ? area.right - area.left : area.bottom - area.top;
  return std::max(minimum, extent / count);
}

RECT CSchedulerPainter::GetResourceRect(int32_t index) {
  const RECT area = GetAreaRect();
  const int32_t size = GetDefaultResourceSize();
  int32_t start = index * size;
  int32_t own = size;
  bool owned = false;
  for (int32_t i = 0; i < m_pScheduler->GetResourceCount(); ++i) owned = owned || m_pScheduler->GetOwnResourceSize(i) != -1;
  if (owned) {
    // Each resource its own size when it has one: the sizes before it add up.
    start = 0;
    for (int32_t i = 0; i < index; ++i) {
      const int32_t s = m_pScheduler->GetOwnResourceSize(i);
      start += s == -1 ? size : s;
    }
    const int32_t s = m_pScheduler->GetOwnResourceSize(index);
    own = s == -1 ? size : s;
  }
  start -= m_pScheduler->GetFirstResourceOffset();
  if (m_pScheduler->IsVertical()) return RECT{area.left + start, area.top, area.left + start + own, area.bottom};
  return RECT{area.left, area.top + start, area.right, area.top + start + own};
}

int32_t CSchedulerPainter::TimeOffset(int32_t day, double fraction) {
  const int32_t hours = std::max(1, m_pScheduler->GetHoursPerDay());
  return day * GetDaySize() + int32_t(std::floor(hours * fraction * GetPixelsPerHour() + 0.5));
}

RECT CSchedulerPainter::GetBarRect(const CSchedulerBar& bar) {
  if (bar.nResource < 0 || bar.nResource >= m_pScheduler->GetResourceCount()) return RECT{0, 0, 0, 0};
  const RECT area = GetAreaRect();
  const RECT row = GetResourceRect(bar.nResource);
  const int32_t from = TimeOffset(bar.nStartDay, bar.dStartFraction);
  const int32_t to = TimeOffset(bar.nEndDay, bar.dEndFraction);
  RECT r{};
  if (m_pScheduler->IsVertical()) {
    r = RECT{row.left + 1, area.top + from, row.right, area.top + to};
    r.right -= 4;
  } else {
    r = RECT{area.left + from, row.top + 1, area.left + to, row.bottom};
    r.right -= 4;
  }
  if (r.right < r.left) r.right = r.left;
  return r;
}

void CSchedulerPainter::DrawBody(CDrawContext& target) {
  const RECT area = GetAreaRect();
  SchFill(target, area, m_pScheduler->GetAreaColour());
  const CResourceRange visible = VisibleResources(m_pScheduler->GetResourceCount(), GetDefaultResourceSize(),
                                                  m_pScheduler->GetFirstResourceOffset(),
                                                  m_pScheduler->IsVertical() ? area.right - area.left
                                                                             : area.bottom - area.top);
  const uint32_t line = m_pScheduler->GetLineColour();
  for (int32_t i = visible.nFirst; i < visible.nLast; ++i) {
    const RECT r = GetResourceRect(i);
    // A line before the first resource and after every resource.
    if (m_pScheduler->IsVertical()) {
      if (i == visible.nFirst) SchFill(target, RECT{r.left, r.top, r.left + 1, r.bottom}, line);
      SchFill(target, RECT{r.right - 1, r.top, r.right, r.bottom}, line);
    } else {
      if (i == visible.nFirst) SchFill(target, RECT{r.left, r.top, r.right, r.top + 1}, line);
      SchFill(target, RECT{r.left, r.bottom - 1, r.right, r.bottom}, line);
    }
  }
}

void CSchedulerPainter::DrawResourceHeaders(CDrawContext& target) {
  const RECT area = GetAreaRect();
  for (int32_t i = 0; i < m_pScheduler->GetResourceCount(); ++i) {
    RECT cell = GetResourceRect(i);
    if (m_pScheduler->IsVertical()) {
      cell.top = 0;
      cell.bottom = area.top;
    } else {
      cell.left = 0;
      cell.right = area.left;
    }
    uint32_t colour = m_pScheduler->GetResourceColour(i);
    if (colour == kSchDefaultResourceColour || colour == kSchNoColour) colour = m_pScheduler->GetHeaderColour();
    SchFill(target, cell, colour);
  }
}

void CSchedulerPainter::DrawBars(CDrawContext& target) {
  std::vector<CSchedulerBar> bars;
  m_pScheduler->ListBars(bars);
  const RECT area = GetAreaRect();
  // Clipped to the area and, across time, to the displayed days.
  RECT clip = area;
  const int32_t days = m_pScheduler->GetDisplayedDayCount() * GetDaySize();
  if (m_pScheduler->IsVertical()) {
    clip.bottom = std::min(clip.bottom, area.top + days);
  } else {
    clip.right = std::min(clip.right, area.left + days);
  }
  for (const CSchedulerBar& bar : bars) {
    RECT r = GetBarRect(bar);
    r.left = std::max(r.left, clip.left);
    r.top = std::max(r.top, clip.top);
    r.right = std::min(r.right, clip.right);
    r.bottom = std::min(r.bottom, clip.bottom);
    SchFill(target, r, bar.nColour);
  }
}

void CSchedulerPainter::Paint(CDrawContext& target) {
  if (!m_pScheduler || !target.GetSurface()) return;
  DrawBody(target);
  DrawBars(target);
  DrawResourceHeaders(target);
}

}  // namespace qz
