#pragma once
// The two interfaces through which the host's drawing services reach an image control
// (and every control of the image family): the drawing interface, which the control
// answers to the interface query of kind 1, and the image-source interface that the
// drawing interface hands out. Both hold the control while a reference is held.
#include <cstdint>

namespace qz {

class CCountedHostObject;
class CElementFacade;
class IPaintImage;
class IPaintSurface;

inline constexpr int32_t kDrawingInterfaceKind = 1;  // the interface query's kind
inline constexpr int32_t kImageSourceKind = 10;      // what the image source answers

// Flags of a drawing request.
inline constexpr int32_t kDrawingAlwaysTransparent = 0x6;  // bits 1 and 2, kept for later answers
inline constexpr int32_t kDrawingCachedSource = 0x8;       // bit 3: the image source's drawing as it is
inline constexpr int32_t kDrawingNewSurface = 0x200;       // an image drawn anew (GetImage)
inline constexpr int32_t kDrawingTransparentKind = 32;     // GetImage's kind for a transparent surface

// What the image source notifies: the runtime's code page and the inherited mode.
class IImageSourceHelper {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual void SetContext(uint32_t codePage, int32_t inheritedMode) = 0;

 protected:
  ~IImageSourceHelper() = default;
};

class IImageSource {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual int32_t GetKind() = 0;  // kImageSourceKind
  // Once the drawings were released through this interface: the helper is given the
  // runtime's code page and the inherited mode, and property 1 is marked modified.
  virtual void Notify() = 0;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  // The helper object (a reference held; null lets it go).
  virtual void AttachHelper(IImageSourceHelper* helper) = 0;
  virtual void ReleaseDrawings() = 0;
  // The never transparent drawing (built when missing, property 34 then marked
  // modified), with a reference added; null when none can be made.
  virtual IPaintSurface* GetDrawing() = 0;
  virtual const char16_t* GetName() = 0;

 protected:
  ~IImageSource() = default;
};

class IControlDrawing {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  // The drawing with a reference added (null when none): with kDrawingCachedSource the
  // image source's drawing as it is, otherwise the drawing, made when missing.
  virtual IPaintSurface* GetDrawing(int32_t flags) = 0;
  // The control drawn into the target.
  virtual void DrawInto(IPaintSurface* target) = 0;
  // The last request asked for transparency and its drawing is held.
  virtual bool HasTransparency() = 0;
  // An image of the control (one reference): with kDrawingNewSurface drawn anew on a
  // surface of the control's size (transparent for kDrawingTransparentKind),
  // otherwise the picture of the requested drawing.
  virtual IPaintImage* GetImage(int32_t flags, int32_t kind) = 0;
  virtual void NotifyImageChanged() = 0;  // property 34 changed
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  // An object the drawing services attach (a reference held).
  virtual CCountedHostObject* GetAttached() = 0;
  virtual void SetAttached(CCountedHostObject* object) = 0;
  virtual void ReleaseDrawing() = 0;  // the drawing made for this interface
  virtual uint32_t GetCodePage() = 0;
  virtual CElementFacade* GetFacade() = 0;     // one reference
  virtual IPaintImage* GetImageObject() = 0;   // one reference; null without image
  virtual IImageSource* GetImageSource() = 0;  // one reference

 protected:
  ~IControlDrawing() = default;
};

}  // namespace qz
