#include "search/epoch_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "astrometry/astrometry.h"
#include "driver/settings.h"
#include "store/motion_bound.h"
#include "store/store.h"

namespace {

// A record's mean epoch is 1998.000 plus an 11-bit code in 0.001 yr.
constexpr int32_t kLastMeanEpoch = kEpochBase + 2047;
constexpr double kPmUnit = 0.1;  // mas/yr per unit of a motion component

// The margin for a largest motion component `bound` (0.1 mas/yr): the total
// motion is at most sqrt(2) times its largest component.
double margin_for(int32_t bound, double years) {
  return motion_margin(std::sqrt(2.0) * bound * kPmUnit, years);
}

int32_t ceil_mas(double mas) { return static_cast<int32_t>(std::min(std::ceil(mas), double{kSpdLimit})); }

}  // namespace

int32_t epoch_margin(int32_t spd_lo, int32_t spd_hi) {
  const int32_t t = settings.epoch;
  const double years = std::max(std::abs(t - kEpochBase), std::abs(t - kLastMeanEpoch)) * 0.001;
  int32_t margin = ceil_mas(margin_for(kDirectPmBound, years));
  // A zone with faster stars widens the band, which may take in another
  // zone with faster ones still; the margin only grows, and there are 169
  // zones, so this ends.
  for (;;) {
    const int32_t lo = std::max(0, spd_lo - margin);
    const int32_t hi = std::min(kSpdLimit, spd_hi > kSpdLimit - margin ? kSpdLimit : spd_hi + margin);
    int32_t bound = kDirectPmBound;
    const int last_zone = std::min(kZoneCount, hi / kZoneHeight + 1);
    for (int zone = lo / kZoneHeight + 1; zone <= last_zone; ++zone) {
      bound = std::max(bound, zone_motion_bound(zone));
    }
    const int32_t wider = ceil_mas(margin_for(bound, years));
    if (wider <= margin) return margin;
    margin = wider;
  }
}
