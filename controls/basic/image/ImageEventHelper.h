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
  // the index of the image shown; the answer is the text after that comma, null without
  // one. An index that is not exactly the number of an image of the list refuses the
  // post (error 310015, null): the flag and the image stay as they were. A control
  // without list answers the text.
  const char* ParsePostedValue(const char* text, CXError* error) override;

 private:
  IImageListOwner& m_images;
};

}  // namespace qz
