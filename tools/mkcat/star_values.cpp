/*
 * Draws the value fields of synthetic stars from one Rng in a fixed order per star, so a given
 * seed always gives the same values, while any change in the order of draws changes every later
 * star. make_palettes draws a zone's small sets of large motions, draw_pm picks from them rarely,
 * and plant_extremes then overwrites fields of eight distinct stars with boundary values. Most
 * values are drawn as exponential, near-normal or uniform numbers and then clamped or rounded onto
 * codable values.
 */
#include "tools/mkcat/star_values.h"

#include <algorithm>
#include <cmath>

#include "store/zone_format.h"

namespace vorn {

// Ascending, so draw_nobs can search down from the top for the largest step not above a value.
const int16_t kNobsLadder[kNobsLadderSize] = {18, 19, 20, 21, 22, 23, 24, 26, 28, 30, 33, 36, 40, 45, 50, 60};

namespace {

// Magnitudes in 0.01 mag. The direct range is 750..1699; brighter stars are
// rounded down to 0.1 mag from 3.00 (45 values), fainter ones take one of 29
// values from 17.00 to 18.40 in steps of 0.05: 74 escape values in all.
constexpr int32_t kDirectMagMax = kMagBase + kMagEscapeFirst - 1;   // 16.99
constexpr int32_t kBrightestMag = 300;
constexpr int32_t kBrightStep = 10;
constexpr int32_t kFaintFirst = 1700;
constexpr int32_t kFaintStep = 5;
constexpr uint32_t kFaintValues = 29;
constexpr double kFaintShare = 0.004;
constexpr double kMagScale = 160.0;   // star counts fall by e every 1.6 mag brighter

constexpr int32_t kDirectPmMin = -kPmBias;       // -204.8 mas/yr
constexpr int32_t kDirectPmMax = kPmBias - 1;    // +204.7 mas/yr
constexpr double kPmSigma = 60.0;                // 6 mas/yr
constexpr double kFastShare = 0.02;              // stars with ten times the spread
constexpr double kPm16Share = 0.001;             // per component
constexpr double kPm32Share = 1.0 / 300000.0;
constexpr int kPm16Palette = 200;
constexpr int kPm32Palette = 8;

constexpr int32_t kEpochCodeMax = 2047;          // 2000.047
constexpr int kExtremeStars = 8;

// 1 - u lies in (0, 1], so the log stays finite; e.g. mean 5 and u = 0.5 give 3 after truncation.
int32_t exponential(Rng& rng, double mean) { return static_cast<int32_t>(-mean * std::log(1.0 - rng.uniform())); }

// Roughly normal: the sum of four uniforms, scaled to unit spread.
double near_normal(Rng& rng) {
  // Four uniforms have mean 2 and variance 1/3, so the shifted sum times sqrt(3) has unit variance
  // and stays within about ±3.46.
  return (rng.uniform() + rng.uniform() + rng.uniform() + rng.uniform() - 2.0) * std::sqrt(3.0);
}

int32_t clamp_to(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }

int32_t draw_mag(Rng& rng) {
  // Faint escapes are 1700 plus 5 times 0..28, so at most 1840.
  if (rng.uniform() < kFaintShare) return kFaintFirst + kFaintStep * static_cast<int32_t>(rng.below(kFaintValues));
  int32_t mag = kDirectMagMax - exponential(rng, kMagScale);
  // Values brighter than the direct range are rounded down to a multiple of 10 and floored at 300;
  // e.g. 743 gives 740.
  if (mag < kMagBase) mag = std::max(kBrightestMag, mag / kBrightStep * kBrightStep);
  return mag;
}

int32_t draw_pm(Rng& rng, const ZonePalettes& palettes) {
  double u = rng.uniform();
  // u picks the kind of motion: about one in 300000 from pm32, the next 0.1% from pm16, the rest
  // direct.
  if (u < kPm32Share) return palettes.pm32[rng.below(static_cast<uint32_t>(palettes.pm32.size()))];
  if (u < kPm32Share + kPm16Share) return palettes.pm16[rng.below(static_cast<uint32_t>(palettes.pm16.size()))];
  double sigma = rng.uniform() < kFastShare ? 10 * kPmSigma : kPmSigma;
  // Units are 0.1 mas/yr, so sigma 60 is 6 mas/yr and 2% of stars use 60 mas/yr; results are
  // clamped to the direct range.
  return clamp_to(static_cast<int32_t>(std::lround(sigma * near_normal(rng))), kDirectPmMin, kDirectPmMax);
}

int32_t draw_nobs(Rng& rng) {
  int32_t nobs = kNobsBase + exponential(rng, 5.0);
  // Values below the first step stay as drawn; larger ones round down to a step, e.g. 27 gives 26
  // and 70 gives 60.
  if (nobs < kNobsLadder[0]) return nobs;
  int i = kNobsLadderSize - 1;
  while (kNobsLadder[i] > nobs) --i;
  return kNobsLadder[i];
}

// A mean error that grows with the magnitude, with some scatter.
int32_t draw_error(Rng& rng, int32_t mag, double base, double per_mag, int32_t max) {
  // E.g. base 30 and 9 per magnitude, five magnitudes past kMagBase, give 75, which the scatter
  // scales to 52..97 before the clamp to 1..max.
  double typical = base + per_mag * (mag - kMagBase) / 100.0;
  return clamp_to(static_cast<int32_t>(typical * (0.7 + 0.6 * rng.uniform())), 1, max);
}

}  // namespace

ZonePalettes make_palettes(Rng& rng) {
  ZonePalettes p;
  for (int i = 0; i < kPm16Palette; ++i) {
    // Sizes 2100..28099, all beyond the direct maximum 2047, with a random sign.
    int32_t size = 2100 + static_cast<int32_t>(rng.below(26000));
    p.pm16.push_back(rng.below(2) ? size : -size);
  }
  for (int i = 0; i < kPm32Palette; ++i) {
    // Sizes 40000..99999, with a random sign.
    int32_t size = 40000 + static_cast<int32_t>(rng.below(60000));
    p.pm32.push_back(rng.below(2) ? size : -size);
  }
  return p;
}

void fill_star_values(StarRecord& s, Rng& rng, const ZonePalettes& palettes) {
  int32_t mag = draw_mag(rng);
  s.mag = static_cast<int16_t>(mag);
  s.sig_ra = static_cast<int16_t>(draw_error(rng, mag, 30.0, 9.0, 255));
  s.sig_dec = static_cast<int16_t>(draw_error(rng, mag, 30.0, 9.0, 255));
  // The sum of two uniforms gives a triangular spread from 150 to 1849 above kEpochBase, peaked
  // near 1000.
  s.epoch = kEpochBase + 150 + static_cast<int32_t>(850.0 * (rng.uniform() + rng.uniform()));
  s.nobs = static_cast<uint8_t>(draw_nobs(rng));
  s.ncat = static_cast<uint8_t>(std::min(kNcatBase + exponential(rng, 2.5), kNcatBase + 31));
  s.pm_ra = draw_pm(rng, palettes);
  s.pm_dec = draw_pm(rng, palettes);
  s.sig_pm_ra = static_cast<int16_t>(draw_error(rng, mag, 25.0, 14.0, 511));
  s.sig_pm_dec = static_cast<int16_t>(draw_error(rng, mag, 25.0, 14.0, 511));
  s.pm_total = -1;
  s.dist = -1;
  s.x = kNotProjected;
  s.y = kNotProjected;
}

void plant_extremes(std::vector<StarRecord>& stars, Rng& rng, const ZonePalettes& palettes) {
  // Zones with fewer than 16 stars get no planted values.
  if (stars.size() < 2 * kExtremeStars) return;
  size_t chosen[kExtremeStars];
  for (int i = 0; i < kExtremeStars; ++i) {
    size_t pick;
    do {
      pick = rng.below(static_cast<uint32_t>(stars.size()));
    } while (std::find(chosen, chosen + i, pick) != chosen + i);
    chosen[i] = pick;
  }
  stars[chosen[0]].pm_ra = palettes.pm32[0];
  stars[chosen[1]].pm_dec = palettes.pm16[0];
  // 500 is a bright escape value: a multiple of 10 at or above 300.
  stars[chosen[2]].mag = 500;
  // The last faint value, 1840, together with the top Nobs step.
  stars[chosen[3]].mag = kFaintFirst + kFaintStep * static_cast<int32_t>(kFaintValues - 1);
  stars[chosen[3]].nobs = static_cast<uint8_t>(kNobsLadder[kNobsLadderSize - 1]);
  stars[chosen[4]].ncat = kNcatBase + 31;
  stars[chosen[4]].mag = kDirectMagMax;
  stars[chosen[5]].pm_ra = kDirectPmMin;
  stars[chosen[5]].pm_dec = kDirectPmMax;
  stars[chosen[6]].epoch = kEpochBase;
  stars[chosen[7]].epoch = kEpochBase + kEpochCodeMax;
}

}  // namespace vorn
