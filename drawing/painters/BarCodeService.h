#pragma once
// The host's bar-code service ("CodeBarre") as this system calls it. The drawer keeps
// one for its whole life. Operations in slot order; an answer of 0 means success
// except for Check (below).
#include <cstdint>

#include "drawing/painters/PaintRecords.h"

namespace qz {

class CValue;
class IBarCodeParameters;
class IPaintSurface;

class IHostBarCodeService {
 public:
  virtual void Release() = 0;  // slot 0
  // Slot 1: encodes the value with the control's parameters and context word.
  virtual int32_t Encode(IBarCodeParameters* parameters, const CValue* value, intptr_t contextWord) = 0;
  // Slot 2: non-zero when the encoded bar code needs its natural size looked at.
  virtual int32_t Check(IBarCodeParameters* parameters) = 0;
  // Slot 3: the text of the last message ("" when none; valid until the next call).
  virtual const char16_t* GetMessageText() = 0;
  virtual int32_t GetNaturalSize(int32_t* width, int32_t* height) = 0;  // slot 4
  virtual int32_t SetRectangle(const RECT* box) = 0;                    // slot 5
  virtual int32_t Draw(IPaintSurface* surface, int32_t zero) = 0;       // slot 6
  virtual int32_t SetOptionA(int32_t value) = 0;                        // slot 7
  virtual int32_t SetOptionB(int32_t value) = 0;                        // slot 8

 protected:
  ~IHostBarCodeService() = default;
};

// The request of the service from the host main object.
inline constexpr const char16_t* kBarCodeServiceName = u"CodeBarre";
inline constexpr int32_t kBarCodeServiceKind = 1;
inline constexpr int32_t kBarCodeServiceNumber = 40;

}  // namespace qz
