#pragma once
// CImageFacade: the facade of the image control (made by CImageControl::CreateFacade).
// It starts with the control facade's operations, then, as the host orders them, the
// button level's older texts and link copy, the image operations and six operations
// that do nothing, after which the facades of the derived controls add their own.
//
// Between the control facade's operations and the button level's come the further
// control operations of the extended facade (position, size, locale, buffers,
// bindings...). Its second interface is the button family's: the action part.
#include <cstdint>

#include "controls/basic/button/ButtonFacades.h"
#include "controls/framework/facades/ExtendedControlFacade.h"

namespace qz {

class CImageControl;
class CXError;
class IPaintImage;
struct CImageRect;

class CImageFacade : public CExtendedControlFacade {
 public:
  explicit CImageFacade(CImageControl& image);

  // The button level.
  virtual void NoOp117() noexcept {}               // 173
  virtual const char16_t* GetOldText1() noexcept;  // 174: an empty text when unset
  virtual void NoOp119() noexcept {}               // 175
  virtual const char16_t* GetOldText2() noexcept;  // 176
  // A new link with this control's state from the button level down (one reference).
  virtual CElementFacade* MakeLinkCopy() noexcept;  // 177
  virtual void NoOp122() noexcept {}                // 178
  virtual void NoOp123() noexcept {}                // 179
  virtual void NoOp124() noexcept {}                // 180
  virtual void NoOp125() noexcept {}                // 181

  // The image operations.
  // The path (a path holding ESC is dropped), loaded again, the displayed part recomputed.
  virtual void SetImagePath(const char16_t* path) noexcept;      // 182
  virtual void SetImageKind(int32_t kind) noexcept;              // 183
  virtual int32_t GetImageKind() noexcept;                       // 184
  virtual void SetDisplayRect(const CImageRect* rect) noexcept;  // 185: null does nothing
  virtual void GetDisplayRect(CImageRect* out) noexcept;         // 186
  virtual void RecomputeDisplayRect() noexcept;                  // 187
  virtual void SetDisplayKind(uint32_t kind) noexcept;           // 188
  virtual uint32_t GetDisplayKind() noexcept;                    // 189
  virtual void SetStyleMode(int32_t mode) noexcept;              // 190: reloads when it changed
  virtual int32_t GetStyleMode() noexcept;                       // 191
  virtual void SetImageObject(IPaintImage* image) noexcept;      // 192
  virtual void SetListEnabled(int32_t on) noexcept;              // 193 (option bit 0)
  virtual int32_t IsListEnabled() noexcept;                      // 194
  virtual void SetStartRunning(int32_t on) noexcept;             // 195 (option bit 1)
  virtual int32_t IsStartRunning() noexcept;                     // 196
  virtual void SetListFromDirectory(int32_t on) noexcept;        // 197 (option bit 2)
  virtual int32_t IsListFromDirectory() noexcept;                // 198
  virtual void SetTemporisation(int32_t period) noexcept;        // 199
  virtual int32_t GetTemporisation() noexcept;                   // 200
  // The first image of the list the value names, joined to the directory: 1 with the
  // text in `out`, else 0.
  virtual int32_t GetFirstImageFile(const char16_t* directory, CValue* out, CXError* error) noexcept;  // 201

  virtual void NoOp146() noexcept {}   // 202
  virtual void NoOp147() noexcept {}   // 203
  virtual void NoOp148() noexcept {}   // 204
  virtual void NoOp149() noexcept {}   // 205
  virtual void NoOp150() noexcept {}   // 206
  virtual void NoOp151() noexcept {}   // 207
  ~CImageFacade() override = default;  // 208 (deleting destructor)

  CImageControl& GetImage() const { return m_image; }
  // The second interface: the button level's action part.
  CActionPartAccess& GetActionAccess() { return m_second; }

 private:
  CImageControl& m_image;
  CActionPartAccess m_second;
};

}  // namespace qz
