// The map's, the video's and the social-network link's saved blocks read from arbitrary
// bytes, and the texts those kinds take from a page or a browser: a video service
// address, a map service credential and its extra parameters. The first byte picks
// the kind (modulo 3); the rest stands in for the kind's own block, as a new control of
// the kind saves it. A control that loads is saved again; those bytes must load into a
// new control and save the same. The same bytes as a text: a recognised video address
// gives an identifier of 11 or more of A-Z a-z 0-9 - _, and the map service's
// parameters hold nothing a browser reads as the end of the address or the attribute.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/framework/control/Control.h"
#include "controls/framework/element/ContainerElement.h"
#include "controls/framework/registry/ControlTypeRegistry.h"
#include "controls/rich/map/MapControl.h"
#include "controls/rich/map/MapServiceParameters.h"
#include "controls/rich/social/SocialNetworkControl.h"
#include "controls/rich/video/VideoControl.h"
#include "foundation/core/ByteBuffer.h"
#include "foundation/core/ModuleServices.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KindFuzzSupport.h"
#include "platform/TextCodec.h"

namespace media_kinds_fuzz {

using namespace qz;

constexpr int32_t kKinds[] = {kTypeMap, kTypeVideo, kTypeSocialNetwork};

void CheckTexts(const std::string& text) {
  std::string id;
  std::string parameters;
  if (ExtractVideoId(platform::Utf8ToUtf16(text), &id, &parameters)) {
    if (id.size() < 11) std::abort();
    for (char c : id) {
      const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_';
      if (!allowed) std::abort();
    }
  }
  const size_t half = text.size() / 2;
  const std::string encoded = BuildMapServiceParameters(text.substr(0, half), text.substr(half));
  if (encoded.find_first_of("\"'<> \t\r\n#?\\") != std::string::npos) std::abort();
  if (!text.empty() && half > 0 && encoded.compare(0, 4, "key=") != 0 && encoded.compare(0, 7, "client=") != 0) {
    std::abort();
  }
}

}  // namespace media_kinds_fuzz

extern "C" int QzFuzz_media_kinds(const uint8_t* data, size_t size) {
  using namespace media_kinds_fuzz;
  static const bool ready = (ModuleServices().foundation.maxPlainSize.store(1u << 20), true);
  (void)ready;
  if (size < 1 || size > 0x10000) return 0;
  CheckTexts(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const int32_t type = kKinds[data[0] % 3];
  auto* owner = new fuzz::CKindFuzzOwner();
  CControl* control = fuzz::MakeOwnedControl(type, *owner);
  const CByteBuffer input = fuzz::WithLastBlock(*control, data + 1, size - 1);
  fuzz::LoadsAndSavesTheSame(type, *owner, input);
  owner->Release();
  return 0;
}
