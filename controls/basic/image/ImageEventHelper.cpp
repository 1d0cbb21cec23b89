#include "controls/basic/image/ImageEventHelper.h"

#include <cstring>

#include "controls/basic/image/ImageControl.h"
#include "foundation/text/PostedInteger.h"

namespace qz {

bool ParsePostedImageIndex(const char* text, int32_t& index) {
  if (!text) return false;
  const char* end = text;
  while (*end && *end != ',') ++end;
  // Digits only: no sign, no spaces.
  int64_t value = 0;
  if (!ParsePostedIntegerInRange(std::string_view(text, size_t(end - text)), 0, INT32_MAX, value)) return false;
  index = int32_t(value);
  return true;
}

const char* CImageFamilyEventHelper::ParsePostedValue(const char* text, CXError* /*error*/) {
  if (!text || !m_images.HasImageList()) return text;
  if (std::strncmp(text, "true", 4) == 0) {
    m_images.SetAnimationActive(true);
  } else if (std::strncmp(text, "false", 5) == 0) {
    m_images.SetAnimationActive(false);
  }
  const char* comma = std::strchr(text, ',');
  if (!comma) return nullptr;
  const char* rest = comma + 1;
  int32_t index = 0;
  if (ParsePostedImageIndex(rest, index) && index < m_images.GetImageCount()) m_images.SetCurrentImageIndex(index);
  return rest;
}

}  // namespace qz
