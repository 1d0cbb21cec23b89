#pragma once
// The captcha's lagged additive generator: 64 words, stepped as the additive
// recurrence with lags 55 and 24. It draws the distortion of the pictures, and the
// challenges only in the deterministic mode (host flag 4); a challenge shown to a
// visitor is drawn from the operating system's source (RandomSource.h).
//
// One generator serves every captcha of the process, behind a lock. It is filled once,
// at first use, from a seed of the operating system's source; tests fill it again from
// a seed of their own (SeedSharedCaptchaGenerator) so that pictures repeat.
#include <cstdint>

namespace qz {

class CLaggedGenerator {
 public:
  static constexpr int32_t kWords = 64;

  // Filled from the seed (Fill), positions k = 55, i = 0, j = 31.
  explicit CLaggedGenerator(uint32_t seed) { Fill(seed); }

  // Fills the words from the seed through the classic C library's generator (a 31-bit
  // linear congruence whose 15 high bits are each draw): word = r3 & 3 |
  // (r2 + r1 * 32768) << 2; the whole table again (without seeding again) while every
  // pair of neighbours has the same lowest bit. The positions are not changed.
  void Fill(uint32_t seed);
  // One step: v = word[i] + word[j], stored at k; the three positions advance.
  uint32_t Next();

  uint32_t Word(int32_t n) const { return m_tabRandom[n & (kWords - 1)]; }
  // How many times the last Fill filled the table.
  int32_t FillCount() const { return m_nFills; }

 private:
  uint32_t m_tabRandom[kWords] = {};
  int32_t m_k = 55;
  int32_t m_i = 0;
  int32_t m_j = 31;
  int32_t m_nFills = 0;
};

// One step of the shared generator (locked).
uint32_t NextSharedCaptchaRandom();
// Fills the shared generator again from the seed with its positions back at the start
// (tests and benchmarks).
void SeedSharedCaptchaGenerator(uint32_t seed);

}  // namespace qz
