#pragma once
// The picture of an image family control as the host asks for it (the manager's
// RenderControlImage): the image as it is when it can be handed out unchanged, or the
// control drawn at its size through the painter service and encoded as a PNG.
#include <cstdint>

namespace qz {

class CImageControl;
class CRefBuffer;
class CValue;
class CXError;

// Image kinds answered.
inline constexpr int32_t kRenderedPng = 1;
inline constexpr int32_t kRenderedGif = 2;

// Into `out` the picture's bytes as binary data and its kind; false (out left alone)
// when neither the image nor a drawing could be had. With `reuse` the image is handed
// out as it is whenever the control's value holds its bytes; without it only when the
// control shows it unchanged (a browser-side display kind, 11 to 22, or the image's own
// size with display kind 1) and no value is pending.
bool RenderControlPicture(CImageControl& image, bool reuse, CValue& out, int32_t& kind, CXError* error);

// The bytes of an image file reduced, through the painter service, to the largest size
// that fits inside width x height with the image's proportions (at least one pixel
// each way), as a PNG: true when reduced. Bytes that are no image the service reads,
// an image that fits already, a size not above 0 or no service: false, `content`
// unchanged.
bool ReduceImageContent(CRefBuffer& content, int32_t width, int32_t height);

}  // namespace qz
