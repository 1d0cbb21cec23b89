#pragma once
// CImageFacade: the facade of the image control (made by CImageControl::CreateFacade).
// It starts with the control facade's operations, then, as the host orders them, the
// button level's older texts and link copy, the image operations and six operations
// that do nothing, after which the facades of the derived controls add their own.
//
// As for the edit, the further control operations that every control facade on the
// extended facade carries (position, size, locale, buffers, bindings...) belong to
// that facade and are not part of this one yet; nor is the second interface of the
// button family (the action part).
#include <cstdint>

#include "controls/framework/facades/ControlFacade.h"

namespace qz {

class CImageControl;
class CXError;
class IPaintImage;
struct CImageRect;

class CImageFacade : public CControlFacade {
 public:
  explicit CImageFacade(CImageControl& image);

  // The button level.
  virtual void NoOp117() {}               // 117
  virtual const char16_t* GetOldText1();  // 118: an empty text when unset
  virtual void NoOp119() {}               // 119
  virtual const char16_t* GetOldText2();  // 120
  // A new link with this control's state from the button level down (one reference).
  virtual CElementFacade* MakeLinkCopy();  // 121
  virtual void NoOp122() {}                // 122
  virtual void NoOp123() {}                // 123
  virtual void NoOp124() {}                // 124
  virtual void NoOp125() {}                // 125

  // The image operations.
  // The path (a path holding ESC is dropped), loaded again, the displayed part recomputed.
  virtual void SetImagePath(const char16_t* path);      // 126
  virtual void SetImageKind(int32_t kind);              // 127
  virtual int32_t GetImageKind();                       // 128
  virtual void SetDisplayRect(const CImageRect* rect);  // 129: null does nothing
  virtual void GetDisplayRect(CImageRect* out);         // 130
  virtual void RecomputeDisplayRect();                  // 131
  virtual void SetDisplayKind(uint32_t kind);           // 132
  virtual uint32_t GetDisplayKind();                    // 133
  virtual void SetStyleMode(int32_t mode);              // 134: reloads when it changed
  virtual int32_t GetStyleMode();                       // 135
  virtual void SetImageObject(IPaintImage* image);      // 136
  virtual void SetListEnabled(int32_t on);              // 137 (option bit 0)
  virtual int32_t IsListEnabled();                      // 138
  virtual void SetStartRunning(int32_t on);             // 139 (option bit 1)
  virtual int32_t IsStartRunning();                     // 140
  virtual void SetListFromDirectory(int32_t on);        // 141 (option bit 2)
  virtual int32_t IsListFromDirectory();                // 142
  virtual void SetTemporisation(int32_t period);        // 143
  virtual int32_t GetTemporisation();                   // 144
  // The first image of the list the value names, joined to the directory: 1 with the
  // text in `out`, else 0.
  virtual int32_t GetFirstImageFile(const char16_t* directory, CValue* out, CXError* error);  // 145

  virtual void NoOp146() {}            // 146
  virtual void NoOp147() {}            // 147
  virtual void NoOp148() {}            // 148
  virtual void NoOp149() {}            // 149
  virtual void NoOp150() {}            // 150
  virtual void NoOp151() {}            // 151
  ~CImageFacade() override = default;  // 152 (deleting destructor)

  CImageControl& GetImage() const { return m_image; }

 private:
  CImageControl& m_image;
};

}  // namespace qz
