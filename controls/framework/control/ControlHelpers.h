#pragma once
// The helpers a visual element owns, as the control base sees them: the server-side
// painter (made by the kind's CreatePainter), the browser-event helper (made by
// CreateEventHelper), and the style record (made by CreateStyleSet from the drawing
// layer's table of record classes). The kinds and the event layer derive the real
// classes from these bases; the style records derive from IElementStyleRecord.
#include <cstdint>

#include "controls/framework/browser/EventHelper.h"
#include "drawing/styles/ElementStyleRecord.h"

namespace qz {

class CSerialStream;
class CVisualElement;

// The painter's query interface, through which a control answers the host's
// information queries of other kinds than its own.
class IPainterQuery {
 public:
  // 1 when answered.
  virtual int32_t QueryInfo(void* query, void* answer) = 0;

 protected:
  ~IPainterQuery() = default;
};

// The painter's painting interface (host mode 4 only).
class IPainterPaint {
 public:
  // Paints at the point into the target; answers 1 when painted.
  virtual int32_t Paint(int32_t x, int32_t y, void* target, int32_t argument) = 0;

 protected:
  ~IPainterPaint() = default;
};

// The server-side painter of an element (or its client-state writer): owned by the
// element, destroyed with it. A suspended painter receives no notification.
class CPainter {
 public:
  virtual ~CPainter() = default;
  // The three notification operations: (a, b, 0), (a, b, 0) and (a, b, 0x80000000, 0).
  // Every property setter of the common levels sends its number through the second.
  virtual void Notify(int32_t a, int32_t b, int32_t c) = 0;
  virtual void NotifyState(int32_t a, int32_t b, int32_t c) = 0;
  virtual void NotifyEx(int32_t a, int32_t b, uint32_t c, int32_t d) = 0;
  virtual IPainterPaint* GetPaintInterface() { return nullptr; }
  virtual IPainterQuery* GetQueryInterface() { return nullptr; }

  bool IsSuspended() const { return m_bSuspended; }
  void SetSuspended(bool on) { m_bSuspended = on; }

 private:
  bool m_bSuspended = false;
};

}  // namespace qz
