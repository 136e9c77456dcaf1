// A small deterministic pseudo-random generator: the same seed gives the
// same catalogue on every run.
#pragma once

#include <cstdint>

namespace vorn {

// One step of the splitmix64 sequence; also used to derive seeds.
inline uint64_t splitmix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// xoshiro256**: fast, with a long period and good low bits.
struct Rng {
  uint64_t s[4];

  explicit Rng(uint64_t seed) {
    for (uint64_t& word : s) word = splitmix64(seed);
  }
  uint64_t next() {
    const uint64_t result = rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
  }
  // Uniform in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // Uniform in [0, n) for n > 0.
  uint32_t below(uint32_t n) { return static_cast<uint32_t>((next() >> 32) * n >> 32); }

 private:
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
};

// The seed of one zone's stream, so that every zone can be generated alone.
inline uint64_t zone_seed(uint64_t seed, int zone) {
  uint64_t state = seed ^ (0xA0761D6478BD642Full * static_cast<uint64_t>(zone));
  return splitmix64(state);
}

}  // namespace vorn
