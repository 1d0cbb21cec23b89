#include "controls/rich/captcha/CaptchaWarp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qz {

namespace {

// sin(start + n step) for n = 0 .. count - 1 into `out` times `scale`, added to what it
// holds: one sine and cosine, then a rotation per step (a few units of the last place
// off after hundreds of steps, far below what the sampling resolves).
void AddSines(double start, double step, double scale, std::vector<double>& out) {
  if (!std::isfinite(start) || !std::isfinite(step)) {
    for (size_t n = 0; n < out.size(); ++n) out[n] += scale * std::sin(start + double(n) * step);
    return;
  }
  double s = std::sin(start), c = std::cos(start);
  const double ss = std::sin(step), cs = std::cos(step);
  for (double& v : out) {
    v += scale * s;
    const double next = s * cs + c * ss;
    c = c * cs - s * ss;
    s = next;
  }
}

// The terms of the warp that depend on one coordinate or one diagonal only, made once
// per picture: across[x] = x + s (...), diagonalX[x - y + height - 1] and
// diagonalY[x + y].
struct CWarpTables {
  std::vector<double> across;
  std::vector<double> diagonalX;
  std::vector<double> diagonalY;

  CWarpTables(const CCaptchaDistortion& d, int32_t width, int32_t height)
      : across(size_t(width)), diagonalX(size_t(width) + size_t(height) - 1, 0.0), diagonalY(diagonalX.size(), 0.0) {
    for (int32_t x = 0; x < width; ++x) across[size_t(x)] = x;
    AddSines(0, 1 / d.p0, d.s * d.a0, across);
    AddSines(0, 1 / d.p1, d.s * d.a1, across);
    AddSines(0, 1 / d.p2, d.s * d.a2, across);
    AddSines(-(height - 1) / d.px, 1 / d.px, d.fx * d.ax, diagonalX);
    AddSines(0, 1 / d.py, d.fy * d.ay, diagonalY);
  }
};

// One axis of the bilinear sample: the first neighbour's index, the next one's and the
// fraction.
struct CAxis {
  int32_t first;
  int32_t next;
  double fraction;
};

inline CAxis SampleAxis(double at, int32_t size) {
  if (size < 2 || !(at > 0)) return {0, size < 2 ? 0 : 1, 0.0};  // NaN lands here too
  if (at >= size - 1) return {size - 2, size - 1, 1.0};
  const auto index = static_cast<int32_t>(at);
  return {index, index + 1, at - index};
}

inline uint32_t Channel(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, int shift, double w00, double w10,
                        double w01, double w11) {
  const double value = ((p00 >> shift) & 0xFF) * w00 + ((p10 >> shift) & 0xFF) * w10 +
                       ((p01 >> shift) & 0xFF) * w01 + ((p11 >> shift) & 0xFF) * w11 + 0.5;
  return static_cast<uint32_t>(value) << shift;
}

}  // namespace

void MakeCaptchaWarpMap(const CCaptchaDistortion& d, int32_t width, int32_t height, float* mapX, float* mapY) {
  if (width <= 0 || height <= 0) return;
  const CWarpTables tables(d, width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = size_t(y) * size_t(width) + size_t(x);
      mapX[at] = static_cast<float>(tables.across[size_t(x)] + tables.diagonalX[size_t(x - y + height - 1)]);
      mapY[at] = static_cast<float>(y + tables.diagonalY[size_t(x + y)]);
    }
  }
}

namespace {

// The warp in fixed point, for pictures of at least 2 x 2 whose tables hold finite
// values of a bounded size: coordinates in 1/256 of a pixel, weights summing to 256,
// the three channels of a pixel worked together in 16-bit lanes of one word.
constexpr int kFractionBits = 8;
constexpr int32_t kOne = 1 << kFractionBits;
constexpr double kLargestOffset = 1 << 20;

// One axis: the first neighbour's index and the fraction towards the next (0 to 256),
// the coordinate held between the first pixel and the last.
inline void FixedAxis(int32_t at, int32_t last, int32_t& index, int32_t& fraction) {
  at = std::clamp(at, 0, last * kOne);
  index = std::min(at >> kFractionBits, last - 1);
  fraction = at - (index << kFractionBits);
}

bool Quantise(const std::vector<double>& from, std::vector<int32_t>& to, double shift) {
  to.resize(from.size());
  for (size_t i = 0; i < from.size(); ++i) {
    const double v = from[i] + shift;
    if (!(v > -kLargestOffset && v < kLargestOffset)) return false;  // NaN too
    to[i] = static_cast<int32_t>(std::lround(v * kOne));
  }
  return true;
}

// The four neighbours from `top` (two in its row, two below) weighted, each channel
// rounded; the weights sum to 256 (a channel's products fit in 16 bits).
inline uint32_t Blend(const uint32_t* top, size_t width, uint32_t w00, uint32_t w10, uint32_t w01, uint32_t w11) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // The channels of p00 p10 and of p01 p11 in 16-bit lanes, each pixel's four
  // lanes times its weight, the two rows added, then the two pixels.
  const __m128i upper = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), zero);
  const __m128i lower = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + width)), zero);
  const __m128i weights = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(w00 | w10 << 16)),
                                             _mm_cvtsi32_si128(static_cast<int>(w01 | w11 << 16)));
  const __m128i pairs = _mm_unpacklo_epi16(weights, weights);
  __m128i sum = _mm_add_epi16(_mm_mullo_epi16(upper, _mm_unpacklo_epi32(pairs, pairs)),
                              _mm_mullo_epi16(lower, _mm_unpackhi_epi32(pairs, pairs)));
  sum = _mm_add_epi16(_mm_add_epi16(sum, _mm_srli_si128(sum, 8)), _mm_set1_epi16(kOne / 2));
  const __m128i bytes = _mm_packus_epi16(_mm_srli_epi16(sum, kFractionBits), zero);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(bytes)) & 0xFFFFFFu;
#else
  // Red and blue worked together, 16 bits apart, green apart.
  const uint32_t p00 = top[0], p10 = top[1], p01 = top[width], p11 = top[width + 1];
  constexpr uint32_t kRedBlue = 0xFF00FFu, kGreen = 0xFF00u;
  const uint32_t redBlue =
      (p00 & kRedBlue) * w00 + (p10 & kRedBlue) * w10 + (p01 & kRedBlue) * w01 + (p11 & kRedBlue) * w11 + 0x00800080u;
  const uint32_t green =
      (p00 & kGreen) * w00 + (p10 & kGreen) * w10 + (p01 & kGreen) * w01 + (p11 & kGreen) * w11 + 0x8000u;
  return ((redBlue >> kFractionBits) & kRedBlue) | ((green >> kFractionBits) & kGreen);
#endif
}

bool WarpFixed(const CWarpTables& tables, const uint32_t* source, uint32_t* destination, int32_t width,
               int32_t height, uint32_t back) {
  std::vector<int32_t> across, diagonalX, diagonalY;
  constexpr int32_t kLargestSide = 1 << 20;  // sides in 1/256 of a pixel fit in 31 bits
  if (width < 2 || height < 2 || width > kLargestSide || height > kLargestSide || !Quantise(tables.across, across, 0) ||
      !Quantise(tables.diagonalX, diagonalX, 0) || !Quantise(tables.diagonalY, diagonalY, 0)) {
    return false;
  }
  const auto w = size_t(width);
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = destination + size_t(y) * w;
    const int32_t* dx = diagonalX.data() + (height - 1 - y);
    const int32_t* dy = diagonalY.data() + y;
    const int32_t down = y * kOne;
    for (int32_t x = 0; x < width; ++x) {
      int32_t ix, fx, iy, fy;
      FixedAxis(across[size_t(x)] + dx[x], width - 1, ix, fx);
      FixedAxis(down + dy[x], height - 1, iy, fy);
      // Weights summing to 256, each rounded: w11 = fx fy / 256. (Four neighbours of
      // one colour give that colour exactly.)
      const auto w11 = uint32_t((fx * fy + kOne / 2) >> kFractionBits);
      const uint32_t w10 = uint32_t(fx) - w11, w01 = uint32_t(fy) - w11;
      const uint32_t w00 = uint32_t(kOne) - uint32_t(fx) - uint32_t(fy) + w11;
      const uint32_t sample = Blend(source + size_t(iy) * w + size_t(ix), w, w00, w10, w01, w11);
      row[x] = sample != back ? sample : row[x];
    }
  }
  return true;
}

}  // namespace

void WarpCaptchaPixels(const CCaptchaDistortion& d, const uint32_t* source, uint32_t* destination, int32_t width,
                       int32_t height, uint32_t background) {
  if (width <= 0 || height <= 0) return;
  const CWarpTables tables(d, width, height);
  const uint32_t back = background & 0xFFFFFFu;
  if (WarpFixed(tables, source, destination, width, height, back)) return;
  // Tables too large or not finite, or a picture one pixel thin: in doubles.
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = destination + size_t(y) * size_t(width);
    const double* diagonalX = tables.diagonalX.data() + (height - 1 - y);
    const double* diagonalY = tables.diagonalY.data() + y;
    for (int32_t x = 0; x < width; ++x) {
      const CAxis ax = SampleAxis(tables.across[size_t(x)] + diagonalX[x], width);
      const CAxis ay = SampleAxis(y + diagonalY[x], height);
      const uint32_t* top = source + size_t(ay.first) * size_t(width);
      const uint32_t* bottom = source + size_t(ay.next) * size_t(width);
      const uint32_t p00 = top[ax.first], p10 = top[ax.next], p01 = bottom[ax.first], p11 = bottom[ax.next];
      uint32_t sample;
      if (p00 == p10 && p00 == p01 && p00 == p11) {
        sample = p00 & 0xFFFFFFu;  // one colour around: the weights sum to one
      } else {
        const double w00 = (1 - ax.fraction) * (1 - ay.fraction), w10 = ax.fraction * (1 - ay.fraction);
        const double w01 = (1 - ax.fraction) * ay.fraction, w11 = ax.fraction * ay.fraction;
        sample = Channel(p00, p10, p01, p11, 0, w00, w10, w01, w11) | Channel(p00, p10, p01, p11, 8, w00, w10, w01, w11) |
                 Channel(p00, p10, p01, p11, 16, w00, w10, w01, w11);
      }
      if (sample != back) row[x] = sample;
    }
  }
}

}  // namespace qz
