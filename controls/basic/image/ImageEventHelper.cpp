#include "controls/basic/image/ImageEventHelper.h"

#include <charconv>
#include <cstring>

#include "controls/basic/image/ImageControl.h"

namespace qz {

bool ParsePostedImageIndex(const char* text, int32_t& index) {
  if (!text) return false;
  const char* end = text;
  while (*end && *end != ',') ++end;
  // Digits only: no sign, no spaces.
  if (end == text || *text < '0' || *text > '9') return false;
  int32_t value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end || value < 0) return false;
  index = value;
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
