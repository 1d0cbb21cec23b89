#pragma once
// The browser-event helper of the image family (the image, and the bar code, image
// map, thumbnail and captcha when they come): a control with a slideshow list posts
// its state as "true" or "false" (running or not), a comma, the index of the image
// shown, and what follows for the control's value.
#include <cstdint>

#include "controls/framework/browser/EventHelper.h"

namespace qz {

class IImageListOwner;

class CImageFamilyEventHelper final : public CControlEventHelper {
 public:
  CImageFamilyEventHelper(CContainerElement* control, IImageListOwner& images)
      : CControlEventHelper(control), m_images(images) {}

  // With a list: the running flag from the text's start; then, after the first comma,
  // the index of the image shown (a number of the list only: anything else, one too
  // large or that does not fit, leaves the image as it was); the answer is the text
  // after that comma, null without one. A control without list answers the text.
  const char* ParsePostedValue(const char* text, CXError* error) override;

 private:
  IImageListOwner& m_images;
};

// The posted index: true with it when the text starts with a decimal number that
// fits a 32-bit integer (digits only, up to the next comma or the end).
bool ParsePostedImageIndex(const char* text, int32_t& index);

}  // namespace qz
