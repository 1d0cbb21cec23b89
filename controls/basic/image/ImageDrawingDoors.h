/*
 * Gives the host's drawing services two counted views of one image control. A host first holds the
 * drawing door; its GetImageSource leads to the source door, which answers for the same control.
 * Each door keeps a plain reference to the control and one pointer to an object handed in from
 * outside, so neither door may outlive the control. The interfaces' destructors are protected, so
 * a holder ends its use with Release and cannot delete a door.
 */
#pragma once
// The image control's two interfaces towards the host's drawing services, as objects
// the control owns: a reference taken on either is a reference on the control.
#include <cstdint>

#include "controls/basic/image/ImageControl.h"
#include "controls/basic/image/ImageDrawingInterfaces.h"

namespace qz {

class CImageControl::CDrawingDoor final : public IControlDrawing {
 public:
  explicit CDrawingDoor(CImageControl& image) : m_image(image) {}
  // A copy would carry m_pAttached over without a reference of its own.
  CDrawingDoor(const CDrawingDoor&) = delete;
  CDrawingDoor& operator=(const CDrawingDoor&) = delete;
  ~CDrawingDoor();

  void AddRef() override;
  void Release() override;
  IPaintSurface* GetDrawing(int32_t flags) override;
  void DrawInto(IPaintSurface* target) override;
  bool HasTransparency() override;
  IPaintImage* GetImage(int32_t flags, int32_t kind) override;
  void NotifyImageChanged() override;
  int32_t GetWidth() override;
  int32_t GetHeight() override;
  // Hands back the bare pointer with no reference added, unlike GetFacade or GetImageSource; a
  // caller that keeps it must take its own.
  CCountedHostObject* GetAttached() override { return m_pAttached; }
  void SetAttached(CCountedHostObject* object) override;
  void ReleaseDrawing() override;
  uint32_t GetCodePage() override;
  CElementFacade* GetFacade() override;
  IPaintImage* GetImageObject() override;
  IImageSource* GetImageSource() override;

 private:
  CImageControl& m_image;
  CCountedHostObject* m_pAttached = nullptr;
};

class CImageControl::CSourceDoor final : public IImageSource {
 public:
  explicit CSourceDoor(CImageControl& image) : m_image(image) {}
  CSourceDoor(const CSourceDoor&) = delete;
  CSourceDoor& operator=(const CSourceDoor&) = delete;
  ~CSourceDoor();

  void AddRef() override;
  void Release() override;
  int32_t GetKind() override { return kImageSourceKind; }
  void Notify() override;
  int32_t GetWidth() override;
  int32_t GetHeight() override;
  void AttachHelper(IImageSourceHelper* helper) override;
  void ReleaseDrawings() override;
  IPaintSurface* GetDrawing() override;
  const char16_t* GetName() override;

 private:
  CImageControl& m_image;
  IImageSourceHelper* m_pHelper = nullptr;
  bool m_bReleased = false;  // the drawings were released through this interface
};

}  // namespace qz
