/*
 * Expands a 32-bit seed into a table of words, then steps through that table to yield random
 * numbers. Both public functions take the lock before they ask for the generator, because neither
 * its creation on demand nor its steps lock anything themselves.
 */
#include "controls/rich/captcha/CaptchaGenerator.h"

#include <mutex>

#include "foundation/core/RandomSource.h"

namespace qz {

namespace {

// The C library generator the fill is defined over: its own state, so that no other
// user of rand() in the process disturbs a fill (and a fill disturbs none).
class CClassicRand {
 public:
  explicit CClassicRand(uint32_t seed) : m_state(seed) {}
  uint32_t Next() {
    m_state = m_state * 214013u + 2531011u;
    return (m_state >> 16) & 0x7FFFu;
  }

 private:
  uint32_t m_state;
};

// The lowest bit of a sum depends only on the lowest bits added, so a table of even words would
// yield even numbers forever.
bool NeighboursShareLowestBit(const uint32_t* words, int32_t count) {
  for (int32_t n = 0; n + 1 < count; ++n) {
    if ((words[n] & 1u) != (words[n + 1] & 1u)) return false;
  }
  return true;
}

struct CSharedGenerator {
  std::mutex lock;
  CLaggedGenerator* pGenerator = nullptr;  // made at first use
};

CSharedGenerator& Shared() {
  static CSharedGenerator shared;
  return shared;
}

uint32_t OsSeed() {
  uint32_t seed = 0;
  GetRandomSource().Fill(&seed, sizeof seed);
  return seed;
}

CLaggedGenerator& SharedGeneratorLocked(CSharedGenerator& shared) {
  if (!shared.pGenerator) {
    static CLaggedGenerator generator(OsSeed());
    shared.pGenerator = &generator;
  }
  return *shared.pGenerator;
}

}  // namespace

void CLaggedGenerator::Fill(uint32_t seed) {
  CClassicRand rand(seed);
  m_nFills = 0;
  // A further pass continues from where rand stopped; seeding again would rebuild the same table
  // and never end.
  do {
    for (uint32_t& word : m_tabRandom) {
      const uint32_t r1 = rand.Next();
      const uint32_t r2 = rand.Next();
      const uint32_t r3 = rand.Next();
      // Two 15-bit draws fill bits 2 to 31 and r3 the lowest two: r1 = 1, r2 = 2, r3 = 7 give
      // 32770 * 4 + 3 = 131083.
      word = (r3 & 3u) | ((r2 + r1 * 32768u) << 2);
    }
    ++m_nFills;
  } while (NeighboursShareLowestBit(m_tabRandom, kWords));
}

uint32_t CLaggedGenerator::Next() {
  // The first step adds words 0 and 31 and stores the sum, modulo 2^32, in word 55. The distances
  // of 55 and 24 hold because all three positions advance together, and the mask wraps 63 to 0
  // only while kWords is a power of two.
  const uint32_t v = m_tabRandom[m_i] + m_tabRandom[m_j];
  m_tabRandom[m_k] = v;
  m_k = (m_k + 1) & (kWords - 1);
  m_j = (m_j + 1) & (kWords - 1);
  m_i = (m_i + 1) & (kWords - 1);
  return v;
}

uint32_t NextSharedCaptchaRandom() {
  CSharedGenerator& shared = Shared();
  std::lock_guard<std::mutex> guard(shared.lock);
  return SharedGeneratorLocked(shared).Next();
}

void SeedSharedCaptchaGenerator(uint32_t seed) {
  CSharedGenerator& shared = Shared();
  std::lock_guard<std::mutex> guard(shared.lock);
  CLaggedGenerator& generator = SharedGeneratorLocked(shared);
  // Assigning in place keeps the shared pointer valid.
  generator = CLaggedGenerator(seed);
}

}  // namespace qz
