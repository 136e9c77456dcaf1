#include "query/epoch_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "astrometry/astrometry.h"
#include "core/convert.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "query/engine_context.h"
#include "search/geometry.h"
#include "store/motion_bound.h"
#include "store/store.h"

namespace vorn {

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

int32_t epoch_margin(Engine& engine) {
  const int32_t t = engine.run_state.settings.epoch;
  const double years = std::max(std::abs(t - kEpochBase), std::abs(t - kLastMeanEpoch)) * 0.001;
  // Every zone counts, however far: a star of a distant zone may be fast
  // enough to come in, and only its zone's tables tell.
  int32_t bound = kDirectPmBound;
  for (int zone = 1; zone <= kZoneCount; ++zone) bound = std::max(bound, zone_motion_bound(engine.store_state, zone));
  return ceil_mas(margin_for(bound, years));
}

void set_epoch_reach(Engine& engine, double radius_deg) {
  GeometryState& geometry = engine.geometry_state;
  const int32_t t = engine.run_state.settings.epoch;
  const double years = std::max(std::abs(t - kEpochBase), std::abs(t - kLastMeanEpoch)) * 0.001;
  // motion_margin is linear in the motion: its value at 0 and its slope.
  const double at_zero = motion_margin(0.0, years);
  geometry.reach_base = radius_deg * kMasPerDegree + at_zero;
  geometry.reach_per_pm = motion_margin(kPmUnit, years) - at_zero;
}

bool narrow_to_slot_reach(Engine& engine, int32_t zone_first_spd, MasRange* slice, int32_t* spd_lo, int32_t* spd_hi) {
  const GeometryState& geometry = engine.geometry_state;
  const int zone = zone_first_spd / kZoneHeight + 1;
  const int slot = slice->lo / kChunkWidth;
  const int32_t t = engine.run_state.settings.epoch;
  const double years = std::max(std::abs(t - kEpochBase), std::abs(t - kLastMeanEpoch)) * 0.001;
  const int32_t slot_bound = slot_motion_bound(engine.store_state, zone, slot);
  const double reach = geometry.max_radius + ceil_mas(margin_for(slot_bound, years)) / kMasPerDegree;
  const double dec = geometry.center_dec;
  const double lo = (dec - reach + 90.0) * kMasPerDegree;
  const double hi = (dec + reach + 90.0) * kMasPerDegree;
  if (lo > 0.0) *spd_lo = std::max(*spd_lo, trunc_to_int32(lo));
  if (hi < kSpdLimit) *spd_hi = std::min(*spd_hi, trunc_to_int32(hi) + 1);
  if (*spd_lo > *spd_hi || *spd_hi < zone_first_spd || *spd_lo >= zone_first_spd + kZoneHeight) return false;
  // The RA half-width of the reach, as the window of the target is made;
  // where the reach takes in a pole every RA stays.
  const double m = reach >= 90.0 ? 1.0 : std::sin(reach * kDegToRad);
  const double k = std::cos(dec * kDegToRad);
  if (!(m < k)) return true;
  const double half_width = std::asin(m / k) * kRadToDeg;
  int32_t w_lo = trunc_to_int32((geometry.center_ra - half_width) * kMasPerDegree);
  int32_t w_hi = trunc_to_int32((geometry.center_ra + half_width) * kMasPerDegree) + 1;
  if (w_lo < 0) w_lo += kRaLimit;
  if (w_hi >= kRaLimit) w_hi -= kRaLimit;
  if (w_lo <= w_hi) {
    slice->lo = std::max(slice->lo, w_lo);
    slice->hi = std::min(slice->hi, w_hi);
    return slice->lo <= slice->hi;
  }
  // The reach runs through RA 0: [w_lo, 360) and [0, w_hi]. A slice that
  // meets both keeps all of itself.
  const bool meets_upper = slice->hi >= w_lo;
  const bool meets_lower = slice->lo <= w_hi;
  if (meets_upper && meets_lower) return true;
  if (meets_upper) slice->lo = std::max(slice->lo, w_lo);
  if (meets_lower) slice->hi = std::min(slice->hi, w_hi);
  return meets_upper || meets_lower;
}

}  // namespace vorn
