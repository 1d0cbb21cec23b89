/*
 * Gives the host's drawing services two interface objects over one image control: one for its
 * drawing, one for it as an image source. The control creates each on first request and owns it,
 * while their AddRef and Release count on the control itself, so a caller holding either one holds
 * the control. Requests are forwarded to the control and its two cached drawings, with
 * GetSourceDrawing working on entry 1 and ReleaseDrawing on entry 0. On the source side,
 * ReleaseDrawings arms a flag that the next Notify consumes.
 */
#include "controls/basic/image/ImageDrawingDoors.h"

#include <atomic>

#include "controls/framework/element/PageSite.h"
#include "drawing/painters/DrawContext.h"

namespace qz {

// --- CImageControl's side ---

IControlDrawing* CImageControl::QueryDrawingInterface(int32_t kind) {
  // Null is returned before a reference is taken, so the caller owes a Release only for a non-null
  // answer.
  if (kind != kDrawingInterfaceKind) return nullptr;
  if (!m_pDrawingDoor) m_pDrawingDoor = std::make_unique<CDrawingDoor>(*this);
  m_pDrawingDoor->AddRef();
  return m_pDrawingDoor.get();
}

IImageSource* CImageControl::GetImageSource() {
  if (!m_pSourceDoor) m_pSourceDoor = std::make_unique<CSourceDoor>(*this);
  return m_pSourceDoor.get();
}

void CImageControl::ReleaseCachedDrawing(int32_t entry) {
  // A busy entry stays as it is. The index is not checked, so it must be 0 or 1.
  if (!m_tabCachedDrawings[entry].bBusy) ReleaseEntry(entry);
}

// The pointer returned is borrowed. The change is recorded only when the drawing is built here, so
// asking again while entry 1 is held records nothing more.
IPaintSurface* CImageControl::GetSourceDrawing() {
  if (!m_tabCachedDrawings[1].pDrawing) {
    if (!BuildCachedDrawing(1, false)) return nullptr;
    MarkImageChanged();
  }
  return m_tabCachedDrawings[1].pDrawing;
}

// --- The drawing interface ---

CImageControl::CDrawingDoor::~CDrawingDoor() {
  if (m_pAttached) m_pAttached->Release();
}

void CImageControl::CDrawingDoor::AddRef() { m_image.AddRef(); }
void CImageControl::CDrawingDoor::Release() { (void)m_image.Release(); }

IPaintSurface* CImageControl::CDrawingDoor::GetDrawing(int32_t flags) {
  IPaintSurface* drawing = m_image.GetDrawing(flags);
  if (drawing) drawing->AddRef();
  return drawing;
}

void CImageControl::CDrawingDoor::DrawInto(IPaintSurface* target) {
  m_image.DrawToTarget(target, m_image.HasAlwaysTransparentDrawing(nullptr));
}

bool CImageControl::CDrawingDoor::HasTransparency() {
  // Transparency also needs entry 0 to be held, so this is false until that drawing exists,
  // whatever the last request asked for.
  return m_image.HasAlwaysTransparentDrawing(nullptr) && m_image.GetCachedDrawing(0) != nullptr;
}

IPaintImage* CImageControl::CDrawingDoor::GetImage(int32_t flags, int32_t kind) {
  if (flags & kDrawingNewSurface) {
    const bool transparent = kind == kDrawingTransparentKind;
    IPaintSurface* surface =
        CreatePaintSurface(CPaintSize{m_image.GetImageWidth(), m_image.GetImageHeight()}, transparent ? 1 : 0, 0);
    if (!surface) return nullptr;
    m_image.DrawToTarget(surface, transparent);
    IPaintImage* image = CreatePaintImage(surface, 0);
    // The local reference is dropped whether or not an image was made, so a null image leaks no
    // surface.
    surface->Release();
    return image;
  }
  IPaintSurface* drawing = m_image.GetDrawing(flags);
  return drawing ? CreatePaintImage(drawing, 0) : nullptr;
}

void CImageControl::CDrawingDoor::NotifyImageChanged() { m_image.MarkImageChanged(); }
int32_t CImageControl::CDrawingDoor::GetWidth() { return m_image.GetImageWidth(); }
int32_t CImageControl::CDrawingDoor::GetHeight() { return m_image.GetImageHeight(); }

void CImageControl::CDrawingDoor::SetAttached(CCountedHostObject* object) {
  // Counting the new object before releasing the old one keeps it alive when the same object is
  // attached twice: a count of 1 goes to 2 and back, not to 0.
  if (object) std::atomic_ref<int32_t>(object->m_nRefCount).fetch_add(1);
  if (m_pAttached) m_pAttached->Release();
  m_pAttached = object;
}

void CImageControl::CDrawingDoor::ReleaseDrawing() { m_image.ReleaseCachedDrawing(0); }

uint32_t CImageControl::CDrawingDoor::GetCodePage() {
  uint32_t codePage = 1252;
  // Set again because a failed query may have written to the variable.
  if (!m_image.QueryCodePage(codePage)) codePage = 1252;
  return codePage;
}

CElementFacade* CImageControl::CDrawingDoor::GetFacade() { return m_image.GetFacade(); }

IPaintImage* CImageControl::CDrawingDoor::GetImageObject() {
  IPaintImage* image = m_image.GetImageObject();
  if (image) image->AddRef();
  return image;
}

IImageSource* CImageControl::CDrawingDoor::GetImageSource() {
  IImageSource* source = m_image.GetImageSource();
  // The control's own getter adds no reference, so the one the caller must release is added here.
  source->AddRef();
  return source;
}

// --- The image-source interface ---

CImageControl::CSourceDoor::~CSourceDoor() {
  if (m_pHelper) m_pHelper->Release();
}

void CImageControl::CSourceDoor::AddRef() { m_image.AddRef(); }
void CImageControl::CSourceDoor::Release() { (void)m_image.Release(); }

void CImageControl::CSourceDoor::Notify() {
  // Several calls after one ReleaseDrawings record a single change, since the first clears the
  // flag.
  if (!m_bReleased) return;
  m_bReleased = false;
  if (m_pHelper) {
    uint32_t codePage = 1252;
    if (!m_image.QueryCodePage(codePage)) codePage = 1252;
    m_pHelper->SetContext(codePage, m_image.GetStateWord());
  }
  IPageSite* page = nullptr;
  if (m_image.PageTracksChanges(page)) page->RecordPropertyChange(&m_image, CPropertyChange{1, {-1, -1, -1, -1, -1}});
}

int32_t CImageControl::CSourceDoor::GetWidth() { return m_image.GetImageWidth(); }
int32_t CImageControl::CSourceDoor::GetHeight() { return m_image.GetImageHeight(); }

void CImageControl::CSourceDoor::AttachHelper(IImageSourceHelper* helper) {
  if (helper) helper->AddRef();
  if (m_pHelper) m_pHelper->Release();
  m_pHelper = helper;
}

void CImageControl::CSourceDoor::ReleaseDrawings() {
  m_image.ReleaseCachedDrawings();
  m_bReleased = true;
}

IPaintSurface* CImageControl::CSourceDoor::GetDrawing() {
  IPaintSurface* drawing = m_image.GetSourceDrawing();
  if (drawing) drawing->AddRef();
  return drawing;
}

const char16_t* CImageControl::CSourceDoor::GetName() { return m_image.GetName() ? m_image.GetName() : u""; }

}  // namespace qz
