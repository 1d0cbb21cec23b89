#include "controls/basic/image/ImageEventHelper.h"

#include <cstring>
#include <string_view>

#include "controls/basic/image/ImageControl.h"
#include "foundation/text/PostedInteger.h"

namespace qz {

const char* CImageFamilyEventHelper::ParsePostedValue(const char* text, CXError* error) {
  if (!text || !m_images.HasImageList()) return text;
  const char* comma = std::strchr(text, ',');
  const char* rest = comma ? comma + 1 : nullptr;
  int64_t index = -1;
  if (rest) {
    // The index is read whole before anything changes: one that is not an image of the
    // list refuses the post.
    const char* end = rest;
    const std::string_view field = PostedField(rest, end);
    const int32_t count = m_images.GetImageCount();
    if (!ParsePostedIntegerInRange(field, 0, count - 1, index)) {
      RefusePostedIndex(error, field, *GetControl(), count);
      return nullptr;
    }
  }
  if (std::strncmp(text, "true", 4) == 0) {
    m_images.SetAnimationActive(true);
  } else if (std::strncmp(text, "false", 5) == 0) {
    m_images.SetAnimationActive(false);
  }
  if (!rest) return nullptr;
  m_images.SetCurrentImageIndex(int32_t(index));
  return rest;
}

}  // namespace qz
