// What the browser posts for an image with a slideshow list, and the display kind and
// style mode given to an image. The first byte gives the list's length (low three
// bits; 0: no list) and whether the list is allowed (bit 3); the next four bytes are
// an integer tried as display kind and as style mode; the rest is the posted text.
// A model decides: the running flag follows the text's start, the image shown changes
// only to a posted number of the list, the answer is the text after the first comma;
// a display kind is taken exactly when its low 16 bits are 1 to 23 or a letter code,
// a mode when it is 1 to 3 (-3 and -2 stand for the default, 1), and a refused
// value changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/basic/image/ImageControl.h"
#include "controls/basic/image/ImageEventHelper.h"
#include "foundation/errors/XError.h"
#include "foundation/values/Value.h"

namespace image_events_fuzz {

using namespace qz;

void Check(bool ok) {
  if (!ok) std::abort();
}

// The index the model expects after the comma: -1 when the field is refused.
int64_t ModelIndex(const char* field, int32_t count) {
  int64_t n = 0;
  const char* at = field;
  for (; *at >= '0' && *at <= '9'; ++at) {
    n = n * 10 + (*at - '0');
    if (n > INT32_MAX) return -1;
  }
  if (at == field || (*at != '\0' && *at != ',')) return -1;
  return n < count ? n : -1;
}

bool ModelDisplayKind(int32_t given, uint32_t& kind) {
  const int32_t low = given & 0xFFFF;
  int32_t shown = -1;
  if (low >= 1 && low <= 23) shown = low;
  for (const auto& [letter, k] : {std::pair{'N', 1}, {'C', 2}, {'E', 3}, {'M', 4}, {'H', 6}}) {
    if (low == letter) shown = k;
  }
  if (shown < 0) return false;
  kind = (static_cast<uint32_t>(given) & 0xFFFF0000u) | static_cast<uint32_t>(shown);
  return true;
}

template <typename Body>
int32_t Thrown(Body body) {
  try {
    body();
  } catch (const CXError& error) {
    return error.GetId();
  }
  return 0;
}

}  // namespace image_events_fuzz

extern "C" int QzFuzz_image_events(const uint8_t* data, size_t size) {
  using namespace image_events_fuzz;
  if (size < 5 || size > 4096) return 0;
  const int32_t count = data[0] & 7;
  const bool listAllowed = (data[0] & 8) != 0;
  int32_t number = 0;
  std::memcpy(&number, data + 1, 4);
  const std::string text(reinterpret_cast<const char*>(data + 5), size - 5);

  auto* image = new CImageControl(nullptr);
  image->SetImageOption(kImageOptionList, listAllowed);
  image->SetImageOption(kImageOptionDirectory, false);  // one image per line
  if (count > 0) {
    std::u16string lines;
    for (int32_t i = 0; i < count; ++i) lines += (i ? u"\r\n" : u"") + std::u16string(u"image") + char16_t(u'a' + i);
    CValue value;
    (void)value.SetText(lines.c_str());
    Check(image->LoadImageList(value, false, false, nullptr));
    image->SetCurrentImageIndex(count - 1);
  }

  // The posted slideshow state.
  {
    const bool hasList = listAllowed && count > 0;
    const int32_t before = image->GetCurrentImage();
    const bool wasActive = image->IsActive();
    CImageFamilyEventHelper helper(image, *image);
    const char* posted = text.c_str();
    const char* answer = helper.GuardedParsePostedValue(posted, nullptr);
    if (!hasList) {
      Check(answer == posted);
    } else {
      // An index that is not an image of the list refuses the whole text.
      const char* comma = std::strchr(posted, ',');
      const int64_t expected = comma ? ModelIndex(comma + 1, count) : -1;
      const bool refused = comma && expected < 0;
      Check(answer == (comma && !refused ? comma + 1 : nullptr));
      const bool active = refused                                 ? wasActive
                          : std::strncmp(posted, "true", 4) == 0  ? true
                          : std::strncmp(posted, "false", 5) == 0 ? false
                                                                  : wasActive;
      Check(image->IsActive() == active);
      Check(image->GetCurrentImage() == (expected >= 0 ? expected : before));
    }
    Check(image->GetCurrentImage() >= 0 && (count == 0 || image->GetCurrentImage() < count));
  }

  // The display kind and the style mode.
  {
    CValue value;
    (void)value.SetInt(number);
    // -3 and -2 stand for the properties' default, 1.
    const int32_t given = number == -3 || number == -2 ? 1 : number;
    const uint32_t kindBefore = image->ImageStyle().GetDisplayKind();
    uint32_t kind = 0;
    const bool takes = ModelDisplayKind(given, kind);
    const int32_t error = Thrown([&] { image->SetPropertyByNumber(73, value, 0); });
    Check(error == (takes ? 0 : 310151));
    Check(image->ImageStyle().GetDisplayKind() == (takes ? kind : kindBefore));
    const int32_t modeBefore = image->ImageStyle().GetMode();
    const bool modeTakes = given >= 1 && given <= 3;
    Check(Thrown([&] { image->SetPropertyByNumber(114, value, 0); }) == (modeTakes ? 0 : 310151));
    Check(image->ImageStyle().GetMode() == (modeTakes ? given : modeBefore));
  }
  image->Release();
  return 0;
}
