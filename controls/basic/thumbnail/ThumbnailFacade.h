#pragma once
// CThumbnailFacade: the image facade of a thumbnail with its own operations after it.
#include <cstdint>

#include "controls/basic/image/ImageFacade.h"

namespace qz {

class CByteBuffer;
class CImageDescriptor;
class CThumbnailControl;
class CXError;

class CThumbnailFacade : public CImageFacade {
 public:
  explicit CThumbnailFacade(CThumbnailControl& thumbnail);

  // The descriptor's content from its file or its exchange object's original.
  virtual void FillDescriptorContent(CImageDescriptor* descriptor) noexcept;
  // Loaded as an image control, the display kind restricted again: 1, or 0 with the
  // reason in the error object.
  virtual int32_t LoadAsImage(const CByteBuffer* buffer, CXError* error) noexcept;
  virtual int32_t SaveAsImage(CByteBuffer* buffer) noexcept;
  ~CThumbnailFacade() override = default;

 private:
  CThumbnailControl& m_thumbnail;
};

}  // namespace qz
