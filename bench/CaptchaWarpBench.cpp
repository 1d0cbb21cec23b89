// The captcha's warp of a 400 x 100 picture against an image library's remap with
// linear interpolation over the same map (OpenCV's cv::remap, when installed), in one
// run (PairTiming.h). The warp makes its own map from the distortion as it goes; the
// peer is handed the map made beforehand (as floats, and once more converted to the
// library's fixed-point form, its fastest). Two pictures: a challenge's (dark strokes
// with soft edges on white, most of it background) and noise (every pixel its own).
//   qzbench --benchmark_filter=CaptchaWarp --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/PairTiming.h"
#include "controls/rich/captcha/CaptchaWarp.h"

#ifdef QZ_BENCH_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace qzbench {
namespace captcha_warp_bench {

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 100;
constexpr uint32_t kWhite = 0xFFFFFF;

// The means of mode 0's draws, with the signs a picture may get.
qz::CCaptchaDistortion Distortion() {
  qz::CCaptchaDistortion d;
  d.a0 = -5.3, d.a1 = -3, d.a2 = -1;
  d.p0 = 21.7, d.p1 = 13.2, d.p2 = 7.4;
  d.s = 10.2 / 9.3;
  d.ax = 4.6, d.px = 18.9, d.fx = 5.2 / 4.6;
  d.ay = -5.4, d.py = 22.1, d.fy = 4.7 / 5.4;
  return d;
}

std::vector<uint32_t> TextPicture() {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, kWhite);
  std::mt19937 random(5);
  // Eight characters of strokes 4 pixels thick, their edges half grey.
  for (int32_t c = 0; c < 8; ++c) {
    const int32_t left = 40 + c * 40;
    for (int32_t stroke = 0; stroke < 3; ++stroke) {
      const int32_t x0 = left + int32_t(random() % 24), y0 = 25 + int32_t(random() % 40);
      const bool across = random() % 2;
      for (int32_t n = 0; n < 28; ++n) {
        for (int32_t t = -1; t <= 4; ++t) {
          const int32_t x = across ? x0 + n : x0 + t, y = across ? y0 + t : y0 - 10 + n;
          if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) continue;
          pixels[size_t(y) * kWidth + size_t(x)] = (t < 0 || t == 4) ? 0x808080 : 0x202020;
        }
      }
    }
  }
  return pixels;
}

std::vector<uint32_t> NoisePicture() {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  std::mt19937 random(9);
  for (uint32_t& p : pixels) p = random() & 0xFFFFFF;
  return pixels;
}

void Run(benchmark::State& state, const std::vector<uint32_t>& source) {
  const qz::CCaptchaDistortion d = Distortion();
  std::vector<uint32_t> ours(source.size(), kWhite);
  std::vector<Contender> contenders;
  contenders.push_back({"warp", [&] {
                          qz::WarpCaptchaPixels(d, source.data(), ours.data(), kWidth, kHeight, kWhite);
                          benchmark::DoNotOptimize(ours.data());
                        }});
#ifdef QZ_BENCH_HAVE_OPENCV
  std::vector<float> mapX(source.size()), mapY(source.size());
  qz::MakeCaptchaWarpMap(d, kWidth, kHeight, mapX.data(), mapY.data());
  const cv::Mat from(kHeight, kWidth, CV_8UC4, const_cast<uint32_t*>(source.data()));
  const cv::Mat xs(kHeight, kWidth, CV_32FC1, mapX.data()), ys(kHeight, kWidth, CV_32FC1, mapY.data());
  cv::Mat to(kHeight, kWidth, CV_8UC4);
  contenders.push_back({"remap", [&] {
                          cv::remap(from, to, xs, ys, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
                          benchmark::DoNotOptimize(to.data);
                        }});
  // The library at its fastest: the map converted beforehand to its fixed-point form
  // (whole coordinates and interpolation-table indexes, 1/32 of a pixel).
  cv::Mat fixedXy, fixedFractions;
  cv::convertMaps(xs, ys, fixedXy, fixedFractions, CV_16SC2);
  cv::Mat toFixed(kHeight, kWidth, CV_8UC4);
  contenders.push_back({"remap_fixed_map", [&] {
                          cv::remap(from, toFixed, fixedXy, fixedFractions, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
                          benchmark::DoNotOptimize(toFixed.data);
                        }});
#endif
  RunInRandomOrder(state, contenders, 1);
}

void BM_CaptchaWarpText(benchmark::State& state) {
  static const std::vector<uint32_t> picture = TextPicture();
  Run(state, picture);
}
BENCHMARK(BM_CaptchaWarpText);

void BM_CaptchaWarpNoise(benchmark::State& state) {
  static const std::vector<uint32_t> picture = NoisePicture();
  Run(state, picture);
}
BENCHMARK(BM_CaptchaWarpNoise);

}  // namespace captcha_warp_bench
}  // namespace qzbench
