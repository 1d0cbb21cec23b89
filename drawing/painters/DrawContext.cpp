/*
 * Obtains surfaces and images from the host's paint service and keeps the surface, offset, clip
 * and window origin of one drawing. Each use of the service takes a reference and gives it back at
 * the end of the scope. A context creates its surface late, on the first call that needs one,
 * while the shared measuring surface is a single global guarded by a recursive lock.
 */
#include "drawing/painters/DrawContext.h"

#include <mutex>
#include <utility>

#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"
#include "foundation/errors/XError.h"

namespace qz {
namespace {

// The service for one use, released at the end of the scope.
class CServiceHold {
 public:
  CServiceHold() : m_service(GetPaintService()) {}
  ~CServiceHold() {
    if (m_service) m_service->Release();
  }
  CServiceHold(const CServiceHold&) = delete;
  CServiceHold& operator=(const CServiceHold&) = delete;
  IPaintService* operator->() const { return m_service; }
  explicit operator bool() const { return m_service != nullptr; }

 private:
  IPaintService* m_service;
};

}  // namespace

IPaintService* GetPaintService() {
  IHostMainObject* host = Module().pHostMainObject;
  if (!host) return nullptr;
  // Receives the host's error and is dropped with the scope; callers learn of a failure only
  // through the null service.
  CXError error;
  return static_cast<IPaintService*>(host->GetService(kPaintServiceKind, kPaintServiceNumber, kPaintServiceName, &error));
}

IPaintSurface* CreatePaintSurface(const CPaintSize& size, int32_t a, int32_t b) {
  CServiceHold service;
  return service ? service->CreateSurface(&size, a, b) : nullptr;
}

IPaintImage* CreatePaintImage(IPaintSurface* surface, int32_t mode) {
  CServiceHold service;
  return service ? service->CreateImage(surface, mode) : nullptr;
}

namespace {

std::recursive_mutex& SharedSurfaceLock() {
  static std::recursive_mutex lock;
  return lock;
}

IPaintSurface* g_sharedSurface = nullptr;  // guarded by SharedSurfaceLock

}  // namespace

// The lock stays held for the object's lifetime, and one thread may nest holders because it is
// recursive. When creation fails the global stays null, so the next holder tries again.
CSharedSurface::CSharedSurface() : m_lock(SharedSurfaceLock()) {
  if (!g_sharedSurface) g_sharedSurface = CreatePaintSurface(CPaintSize{1, 1}, 0, 0);
  m_surface = g_sharedSurface;
}

void ReleaseSharedSurface() {
  std::lock_guard<std::recursive_mutex> guard(SharedSurfaceLock());
  if (IPaintSurface* surface = std::exchange(g_sharedSurface, nullptr)) surface->Release();
}

CDrawContext::~CDrawContext() {
  if (m_pSurface) m_pSurface->Release();
}

IPaintSurface* CDrawContext::GetSurface() {
  if (m_pExplicitSurface) return m_pExplicitSurface;
  if (!m_pSurface) {
    CServiceHold service;
    if (!service) return nullptr;
    // The pair form needs a second context that is set and differs from the first.
    m_pSurface = m_hSecondDC && m_hSecondDC != m_hDC
                     ? service->CreateSurfaceFromDcPair(m_hDC, m_hSecondDC, m_nMode)
                     : service->CreateSurfaceFromDc(m_hDC, m_nMode);
  }
  return m_pSurface;
}

void CDrawContext::OffsetRect(RECT& rect) const {
  rect.left += m_x;
  rect.right += m_x;
  rect.top += m_y;
  rect.bottom += m_y;
}

// The answer must go to PopClip: 1 means a state was saved that has to be restored.
int32_t CDrawContext::PushClip(const RECT& rect) {
  IPaintSurface* surface = GetSurface();
  if (!surface) return 0;
  RECT clip = rect;
  OffsetRect(clip);
  surface->SaveState();
  surface->ClipRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, 2);
  return 1;
}

IPaintSurface* CDrawContext::PopClip(int32_t pushed) {
  IPaintSurface* surface = GetSurface();
  if (!pushed) return surface;
  if (surface) surface->RestoreState();
  return nullptr;
}

void CDrawContext::PushState() {
  if (IPaintSurface* surface = GetSurface()) surface->PushState();
}

void CDrawContext::PopState() {
  if (IPaintSurface* surface = GetSurface()) surface->PopState();
}

void CDrawContext::SetWindowOrigin(int32_t x, int32_t y) {
  if (!m_bOriginMoved) {
    // Kept only on the first move: after moves from (0,0) to (5,5) and (9,9), Restore goes back to
    // (0,0).
    m_savedOrigin = m_origin;
    m_bOriginMoved = true;
  }
  m_origin = POINT{x, y};
}

void CDrawContext::Restore() {
  if (m_bOriginMoved) {
    m_origin = m_savedOrigin;
    m_bOriginMoved = false;
  }
  // The caller's explicit surface is left alone; a later GetSurface can create a new one.
  if (m_pSurface) {
    m_pSurface->Release();
    m_pSurface = nullptr;
  }
}

}  // namespace qz
