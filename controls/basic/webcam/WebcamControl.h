#pragma once
// CWebcamControl: the webcam (CAM, type 20). The image control under another type
// code: no data and no block of its own; the image's block is written and read with
// the options adjusted for its type.
//
// The engine side lives in engine/kinds/WebcamKind.cpp, which also makes the
// registry's elements of the kind.
#include <cstdint>

#include "controls/basic/image/ImageControl.h"

namespace qz {

class CWebcamControl : public CImageControl {
 public:
  explicit CWebcamControl(CElement* owner) : CImageControl(owner) {}

  int32_t GetTypeCode() const override { return kTypeWebcam; }
  uint32_t GetObjectSize() override { return sizeof(*this); }
  // The image's rows without 210, 211 and 212.
  const uint16_t* GetPropertyTable(int32_t& count, int32_t& stride) override;

  void SaveState(CSerialStream& stream, const CSerialOptions& options) override;
  void LoadState(CSerialStream& stream, const CSerialOptions& options) override;
};

}  // namespace qz
