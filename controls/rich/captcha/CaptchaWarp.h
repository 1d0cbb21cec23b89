#pragma once
// The captcha's distortion: the parameters of its sine waves and the warp that moves
// the drawn text by them with bilinear sampling. Pixels are colour words 0x00BBGGRR
// (the module's colour form), rows one after the other, `width` pixels each.
#include <cstdint>

namespace qz {

// The 13 parameters of a picture, in the order of the captcha's 104-byte block: three
// waves across (amplitudes a0 a1 a2, periods p0 p1 p2) scaled by s, the diagonal wave
// X (amplitude, period, factor) and the wave Y.
struct CCaptchaDistortion {
  double a0 = 0, a1 = 0, a2 = 0;
  double p0 = 0, p1 = 0, p2 = 0;
  double s = 0;
  double ax = 0, px = 0, fx = 0;
  double ay = 0, py = 0, fy = 0;
};
static_assert(sizeof(CCaptchaDistortion) == 104);

// The source point (X, Y) of each destination pixel (x, y), row by row:
//   X = x + s (a0 sin(x/p0) + a1 sin(x/p1) + a2 sin(x/p2)) + fx ax sin((x - y)/px)
//   Y = y + fy ay sin((x + y)/py)
// (as floats, the form an image library's remap takes).
void MakeCaptchaWarpMap(const CCaptchaDistortion& d, int32_t width, int32_t height, float* mapX, float* mapY);

// Warps `source` into `destination` (both width x height): each destination pixel's
// source point is sampled bilinearly (a coordinate at or below 0 takes the first pixel,
// one at or beyond the last pixel the last, each channel rounded by adding 0.5); where
// the sample differs from `background` in a channel the destination takes it, else it
// keeps what it holds. Parameters that give no finite coordinate sample the first
// pixel. Nothing is done for an empty size.
void WarpCaptchaPixels(const CCaptchaDistortion& d, const uint32_t* source, uint32_t* destination, int32_t width,
                       int32_t height, uint32_t background);

}  // namespace qz
