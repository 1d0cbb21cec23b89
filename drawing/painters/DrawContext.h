#pragma once
// Access to the host's painter service and the drawing context that every drawing
// routine receives. When the host has no painter service, every operation that needs
// a surface answers 0 or null and draws nothing; no error is raised.
#include <cstdint>
#include <mutex>

#include "drawing/painters/PaintRecords.h"
#include "drawing/painters/PaintService.h"

namespace qz {

// The painter service of the host main object kept at attach, or null. The caller
// releases it after use.
IPaintService* GetPaintService();
// A new surface of the service (the caller releases it); null without service.
IPaintSurface* CreatePaintSurface(const CPaintSize& size, int32_t a, int32_t b);
// A new image object of the service (the caller releases it); null without service.
IPaintImage* CreatePaintImage(IPaintSurface* surface, int32_t mode);
// The 1 × 1 surface that measures texts without a context, shared by every request
// thread. It is made on first use and released at the module's last detach (the
// painter that made it belongs to the host that attached). Holding a CSharedSurface
// locks the surface for the holder's thread: use the surface, and font objects made
// on it, only while it is held. Get() is null while the host has no painter service.
class CSharedSurface {
 public:
  CSharedSurface();
  ~CSharedSurface() = default;
  CSharedSurface(const CSharedSurface&) = delete;
  CSharedSurface& operator=(const CSharedSurface&) = delete;
  IPaintSurface* Get() const { return m_surface; }

 private:
  std::unique_lock<std::recursive_mutex> m_lock;
  IPaintSurface* m_surface = nullptr;
};
// Releases the shared surface (the module's last detach); the next use makes another.
void ReleaseSharedSurface();

class CDrawContext {
 public:
  CDrawContext() = default;
  // Releases the surface it created.
  ~CDrawContext();
  CDrawContext(const CDrawContext&) = delete;
  CDrawContext& operator=(const CDrawContext&) = delete;

  void SetDeviceContext(void* deviceContext, void* second = nullptr) {
    m_hDC = deviceContext;
    m_hSecondDC = second;
  }
  void* GetDeviceContext() const { return m_hDC; }
  void SetOffset(int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
  }
  int32_t GetX() const { return m_x; }
  int32_t GetY() const { return m_y; }
  void SetMode(int32_t mode) { m_nMode = mode; }
  // A surface of the caller's, used in preference to a created one (not owned).
  void SetSurface(IPaintSurface* surface) { m_pExplicitSurface = surface; }

  // The explicit surface, else the created one (made from the device contexts on
  // first use; null without service).
  IPaintSurface* GetSurface();
  // Adds the x offset to left and right, the y offset to top and bottom.
  void OffsetRect(RECT& rect) const;
  // Offsets the rectangle, saves the surface's drawing state and limits drawing to
  // the rectangle; 1, or 0 without surface (nothing saved).
  int32_t PushClip(const RECT& rect);
  // With a non-zero flag (the answer of the matching PushClip), restores the saved
  // drawing state and answers null; otherwise answers the surface.
  IPaintSurface* PopClip(int32_t pushed);
  void PushState();
  void PopState();
  // A drawing routine moves the window origin through here; the first move keeps the
  // origin to put back.
  void SetWindowOrigin(int32_t x, int32_t y);
  POINT GetWindowOrigin() const { return m_origin; }
  // Puts back the window origin (once) and releases the created surface.
  void Restore();

 private:
  void* m_hDC = nullptr;
  void* m_hSecondDC = nullptr;
  int32_t m_x = 0;
  int32_t m_y = 0;
  int32_t m_nMode = 0;
  IPaintSurface* m_pSurface = nullptr;          // created, owned
  IPaintSurface* m_pExplicitSurface = nullptr;  // the caller's
  POINT m_origin{0, 0};
  POINT m_savedOrigin{0, 0};
  bool m_bOriginMoved = false;
};

}  // namespace qz
