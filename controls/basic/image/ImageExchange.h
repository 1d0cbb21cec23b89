#pragma once
// The objects an image descriptor (a type-30 value) carries pictures through: the
// language runtime's exchange object, and an image provider that hands out or draws an
// image when neither an exchange object nor an owning control is there.
#include <cstdint>
#include <string>

#include "foundation/values/ValueHooks.h"

namespace qz {

class CImageDescriptor;
class CValue;
class IPaintImage;

// The runtime's exchange object (the descriptor does not own it).
class IImageExchange : public CCountedHostObject {
 public:
  // The image the descriptor describes, loaded through the host image service, with
  // one reference; its size into width and height. Null when none could be loaded.
  virtual IPaintImage* LoadDescribedImage(CImageDescriptor& descriptor, int32_t& width, int32_t& height) = 0;
  // A control that shows the image by a browser-side display kind (11 to 22) prepares
  // it with the descriptor's fourth and fifth names, its size pair and the value given.
  virtual void PrepareDisplay(const std::u16string& fourth, const std::u16string& fifth, int32_t first, int32_t second,
                              const CValue& value) = 0;
  // The picture of a control, as a file (with the value 20), as an image object, or
  // none, under the descriptor's second and third names.
  virtual void TakeFile(const std::u16string& second, const std::u16string& third, const std::u16string& path,
                        int32_t value) = 0;
  virtual void TakePicture(const std::u16string& second, const std::u16string& third, IPaintImage* picture) = 0;
  virtual void TakeNoPicture(const std::u16string& second, const std::u16string& third) = 0;

 protected:
  ~IImageExchange() = default;
};

// What a descriptor without exchange object or owner asks for its image.
class IImageProvider {
 public:
  // Its image with one reference, null when it has none.
  virtual IPaintImage* GetProvidedImage() = 0;
  // An image drawn at that size, with one reference; null when it cannot draw.
  virtual IPaintImage* DrawProvidedImage(int32_t width, int32_t height) = 0;

 protected:
  ~IImageProvider() = default;
};

}  // namespace qz
