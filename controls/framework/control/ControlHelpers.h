#pragma once
// The helpers a visual element owns, as the control base sees them: the server-side
// painter (made by the kind's CreatePainter), the browser-event helper (made by
// CreateEventHelper), and the style record (made by CreateStyleSet through the maker
// the drawing layer installs). The kinds and the drawing and event layers derive the
// real classes from these bases.
#include <cstdint>

namespace qz {

class CVisualElement;
class IPostedValueHandler;  // the host's view of an event helper (posted values)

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

// The browser-event helper of an element (the base kind; the kinds' helpers derive
// from it).
class CControlEventHelper {
 public:
  CControlEventHelper() = default;
  CControlEventHelper(const CControlEventHelper&) = delete;
  CControlEventHelper& operator=(const CControlEventHelper&) = delete;
  virtual ~CControlEventHelper() = default;
  virtual CControlEventHelper* AsEventHelper() { return this; }
  // The handler through which the host hands posted values and browser events.
  virtual IPostedValueHandler* GetPostedValueHandler() { return nullptr; }
  // Called at the end of the element's PrepareOutput.
  virtual void OnPrepareOutput() {}
};

// The style record of a visual element (the drawing layer's record derives from it).
class IElementStyleRecord {
 public:
  virtual ~IElementStyleRecord() = default;
};

// Makes the style record of an element; installed by the drawing layer. Without a
// maker, elements have no style record.
using StyleRecordMakerFn = IElementStyleRecord* (*)(CVisualElement& element);
void SetStyleRecordMaker(StyleRecordMakerFn maker);
StyleRecordMakerFn GetStyleRecordMaker();

}  // namespace qz
