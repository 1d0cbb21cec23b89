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
  virtual void NoOp117() {}               // 173
  virtual const char16_t* GetOldText1();  // 174: an empty text when unset
  virtual void NoOp119() {}               // 175
  virtual const char16_t* GetOldText2();  // 176
  // A new link with this control's state from the button level down (one reference).
  virtual CElementFacade* MakeLinkCopy();  // 177
  virtual void NoOp122() {}                // 178
  virtual void NoOp123() {}                // 179
  virtual void NoOp124() {}                // 180
  virtual void NoOp125() {}                // 181

  // The image operations.
  // The path (a path holding ESC is dropped), loaded again, the displayed part recomputed.
  virtual void SetImagePath(const char16_t* path);      // 182
  virtual void SetImageKind(int32_t kind);              // 183
  virtual int32_t GetImageKind();                       // 184
  virtual void SetDisplayRect(const CImageRect* rect);  // 185: null does nothing
  virtual void GetDisplayRect(CImageRect* out);         // 186
  virtual void RecomputeDisplayRect();                  // 187
  virtual void SetDisplayKind(uint32_t kind);           // 188
  virtual uint32_t GetDisplayKind();                    // 189
  virtual void SetStyleMode(int32_t mode);              // 190: reloads when it changed
  virtual int32_t GetStyleMode();                       // 191
  virtual void SetImageObject(IPaintImage* image);      // 192
  virtual void SetListEnabled(int32_t on);              // 193 (option bit 0)
  virtual int32_t IsListEnabled();                      // 194
  virtual void SetStartRunning(int32_t on);             // 195 (option bit 1)
  virtual int32_t IsStartRunning();                     // 196
  virtual void SetListFromDirectory(int32_t on);        // 197 (option bit 2)
  virtual int32_t IsListFromDirectory();                // 198
  virtual void SetTemporisation(int32_t period);        // 199
  virtual int32_t GetTemporisation();                   // 200
  // The first image of the list the value names, joined to the directory: 1 with the
  // text in `out`, else 0.
  virtual int32_t GetFirstImageFile(const char16_t* directory, CValue* out, CXError* error);  // 201

  virtual void NoOp146() {}            // 202
  virtual void NoOp147() {}            // 203
  virtual void NoOp148() {}            // 204
  virtual void NoOp149() {}            // 205
  virtual void NoOp150() {}            // 206
  virtual void NoOp151() {}            // 207
  ~CImageFacade() override = default;  // 208 (deleting destructor)

  CImageControl& GetImage() const { return m_image; }
  // The second interface: the button level's action part.
  CActionPartAccess& GetActionAccess() { return m_second; }

 private:
  CImageControl& m_image;
  CActionPartAccess m_second;
};

}  // namespace qz
