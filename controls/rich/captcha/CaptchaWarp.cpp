#include "controls/rich/captcha/CaptchaWarp.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace qz {

namespace {

// The terms of the warp that depend on one coordinate or one diagonal only, made once
// per picture: across[x] = x + s (...), diagonalX[x - y + height - 1] and
// diagonalY[x + y].
struct CWarpTables {
  std::vector<double> across;
  std::vector<double> diagonalX;
  std::vector<double> diagonalY;

  CWarpTables(const CCaptchaDistortion& d, int32_t width, int32_t height)
      : across(size_t(width)), diagonalX(size_t(width) + size_t(height) - 1), diagonalY(diagonalX.size()) {
    for (int32_t x = 0; x < width; ++x) {
      across[size_t(x)] = x + d.s * (d.a0 * std::sin(x / d.p0) + d.a1 * std::sin(x / d.p1) +
                                     d.a2 * std::sin(x / d.p2));
    }
    for (int32_t n = 0; n < width + height - 1; ++n) {
      diagonalX[size_t(n)] = d.fx * d.ax * std::sin((n - (height - 1)) / d.px);
      diagonalY[size_t(n)] = d.fy * d.ay * std::sin(n / d.py);
    }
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

void WarpCaptchaPixels(const CCaptchaDistortion& d, const uint32_t* source, uint32_t* destination, int32_t width,
                       int32_t height, uint32_t background) {
  if (width <= 0 || height <= 0) return;
  const CWarpTables tables(d, width, height);
  const uint32_t back = background & 0xFFFFFFu;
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
