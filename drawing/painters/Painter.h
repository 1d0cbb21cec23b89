#pragma once
// The painter root: what draws a control on the server, and the base it shares with
// the control's client-state writer, so that a control keeps either in the same place
// and sends both the same notifications.
//
// A control's create-painter operation gives kind 1, a painter (CPainter and the
// painters derived from it), or kind 2, a client-state writer. The control owns the
// painter and outlives it. The painters read their control through the interfaces of
// PaintedControls.h, which the control kinds implement.
#include <cstdint>

namespace qz {

class CDrawContext;
class IPaintedControl;
class CRangeSliderPainter;
class IBarCodeDrawing;
// The typed helpers of the calendar family and the map control (their painters
// define them).
class IOrganizerHelper;
class ICalendarHelper;
class IMapHelper;
class ISchedulerHelper;

// The seven typed helper accessors. A control asks its painter for the accessor of its
// own kind; null means that there is nothing to do.
class CRenderHelperBase {
 public:
  virtual ~CRenderHelperBase() = default;
  virtual IOrganizerHelper* GetOrganizerHelper() { return nullptr; }  // accessor 0
  virtual ICalendarHelper* GetCalendarHelper() { return nullptr; }    // accessor 1
  virtual IBarCodeDrawing* GetBarCodeDrawing() { return nullptr; }    // accessor 2
  virtual void* GetHelper3() { return nullptr; }                      // accessor 3: none
  virtual IMapHelper* GetMapHelper() { return nullptr; }              // accessor 4
  virtual ISchedulerHelper* GetSchedulerHelper() { return nullptr; }  // accessor 5
  virtual CRangeSliderPainter* GetRangeSlider() { return nullptr; }   // accessor 6
};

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

// Helper kinds.
inline constexpr int32_t kHelperKindPainter = 1;
inline constexpr int32_t kHelperKindClientState = 2;

// The painter root. Operations in slot order; the root's notifications do nothing and
// its painting is the painter's own. A suspended painter receives no notification
// (the control raises the suspension while it applies a saved state).
class CPainter : public virtual CRenderHelperBase {
 public:
  CPainter() = default;
  explicit CPainter(IPaintedControl* control) : m_pControl(control) {}
  CPainter(const CPainter&) = delete;
  CPainter& operator=(const CPainter&) = delete;

  ~CPainter() override = default;                                 // 1
  virtual CRenderHelperBase* GetRenderHelper() { return this; }   // 2
  virtual int32_t GetHelperKind() { return kHelperKindPainter; }  // 3
  virtual CPainter* GetPainter() { return this; }                 // 4
  virtual IPainterQuery* GetQueryInterface() { return nullptr; }  // 5: the control answers
  virtual CPainter* GetPainterSelf() { return this; }             // 6
  virtual int32_t Reserved7() { return 0; }                       // 7
  virtual int32_t Reserved8() { return 0; }                       // 8
  virtual int32_t Reserved9() { return 0; }                       // 9
  virtual int32_t Reserved10() { return 0; }                      // 10
  virtual int32_t Reserved11() { return 0; }                      // 11
  virtual void Reset() {}                                         // 12: drop cached layout
  // 13 to 15: the code is the number of the property whose setter ran.
  virtual void Notify(int32_t /*code*/, int32_t /*argument*/, int32_t /*zero*/) {}                       // 13
  virtual void NotifyState(int32_t /*code*/, int32_t /*argument*/, int32_t /*zero*/) {}                  // 14
  virtual void NotifyEx(int32_t /*code*/, int32_t /*argument*/, uint32_t /*flag*/, int32_t /*zero*/) {}  // 15
  virtual void Paint(CDrawContext& target) = 0;                                                          // 16
  virtual int32_t Reserved17() { return 0; }                                                             // 17
  virtual int32_t Reserved18() { return 0; }                                                             // 18
  virtual int32_t Reserved19() { return 0; }                                                             // 19
  virtual void Reserved20() {}                                                                           // 20
  virtual int32_t Reserved21() { return 0; }                                                             // 21
  virtual int32_t Reserved22() { return 0; }                                                             // 22
  // The painting interface of host mode 4 (none at the root).
  virtual IPainterPaint* GetPaintInterface() { return nullptr; }

  IPaintedControl* GetControl() const { return m_pControl; }
  bool IsSuspended() const { return m_bSuspended; }
  void SetSuspended(bool on) { m_bSuspended = on; }

 private:
  IPaintedControl* m_pControl = nullptr;  // borrowed: the control owns the painter
  bool m_bSuspended = false;
};

}  // namespace qz
