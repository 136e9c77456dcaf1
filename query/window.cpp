#include "query/window.h"

#include <cmath>

#include "core/convert.h"
#include "core/settings.h"
#include "core/console.h"
#include "core/run_state.h"
#include "query/engine_context.h"
#include "query/epoch_window.h"
#include "search/geometry.h"
#include "query/traversal.h"
#include "store/store.h"

namespace vorn {

namespace {

constexpr double kDefaultRadius = 0.125;  // degrees (7.5 arcmin)
constexpr double kMaxRadius = 45.0;       // degrees; wider targets are refused
constexpr double kDegreesInCircle = 360.0;

}  // namespace

int32_t vorn_center(Engine& engine, double ra_deg, double dec_deg) {
  RunState& run = engine.run_state;
  RunSettings& settings = run.settings;
  // A right ascension outside 0..360 degrees names the same point as its
  // reduction; reducing first keeps every bound inside 32 bits.
  if (std::isfinite(ra_deg) && (ra_deg < 0.0 || ra_deg >= kDegreesInCircle)) {
    ra_deg = std::fmod(ra_deg, kDegreesInCircle);
    if (ra_deg < 0.0) ra_deg += kDegreesInCircle;
  }
  MasRange ra_window = {0, kRaLimit - 1};

  if (settings.search_radius == 0.0 && settings.box_y == 0.0) settings.search_radius = kDefaultRadius;
  double max_radius = 180.0;
  if (settings.search_radius > 0.0) max_radius = settings.search_radius;
  if (settings.box_y > 0.0) max_radius = std::sqrt(settings.box_x * settings.box_x + settings.box_y * settings.box_y);
  // The negated test also refuses a radius that is not a number.
  if (!(max_radius <= kMaxRadius)) {
    err_printf("****\aRadius [%.5f]deg or Box [%.5fx%.5f] too large\n", max_radius, settings.box_x, settings.box_y);
    run_fault(run, Status::kRefused);
    return 0;
  }

  // At another epoch the window holds every star that can have moved into
  // the target; the distance test below stays that of the target itself.
  double window_radius = max_radius;
  if (settings.at_epoch && std::isfinite(ra_deg) && std::isfinite(dec_deg)) {
    window_radius += epoch_margin(engine) / kMasPerDegree;
  }
  const double spd_lo_mas = (dec_deg - window_radius + 90.0) * kMasPerDegree;
  const double spd_hi_mas = (dec_deg + window_radius + 90.0) * kMasPerDegree;
  MasRange spd_band = {spd_lo_mas < 0.0 ? 0 : trunc_to_int32(spd_lo_mas),
                       spd_hi_mas > kSpdLimit ? kSpdLimit : trunc_to_int32(spd_hi_mas)};

  // A window of 90 degrees or more reaches a pole from anywhere.
  const double m = window_radius >= 90.0 ? 1.0 : std::sin(window_radius * kDegToRad);
  const double k = std::cos(dec_deg * kDegToRad);
  if (m < k) {
    // The largest difference in RA between the centre and a point within
    // the radius; where the circle reaches a pole the window stays whole.
    const double half_width = std::asin(m / k) * kRadToDeg;
    ra_window.lo = trunc_to_int32((ra_deg - half_width) * kMasPerDegree);
    if (ra_window.lo < 0) ra_window.lo += kRaLimit;
    ra_window.hi = trunc_to_int32((ra_deg + half_width) * kMasPerDegree) % kRaLimit;
  }

  GeometryState& geometry = engine.geometry_state;
  geometry.rotation = center_rotation(ra_deg, dec_deg);
  geometry.center_ra = ra_deg;
  geometry.center_dec = dec_deg;
  geometry.max_radius = max_radius;
  if (settings.at_epoch) set_epoch_reach(engine, max_radius);
  const double chord = 2.0 * std::sin(max_radius / 2.0 * kDegToRad);
  geometry.distance_threshold = chord * chord;

  if (settings.run_flags & kRunVerbose) {
    trace_printf("#....vorn_center(%.5f, %.5f) maxrad=%.5f, limits_10mas:\n", ra_deg, dec_deg, max_radius);
    trace_printf("#....       ra=[%ld,%ld] sd=[%ld,%ld]\n", static_cast<long>(ra_window.lo),
                 static_cast<long>(ra_window.hi), static_cast<long>(spd_band.lo), static_cast<long>(spd_band.hi));
  }
  // A centre that is no sky position (a declination far beyond a pole, or
  // not a number) leaves a band that holds no star: nothing to search.
  if (!std::isfinite(ra_deg) || !std::isfinite(dec_deg) || spd_band.lo > spd_band.hi) return 0;
  return search_window(engine, &ra_window, &spd_band);
}

}  // namespace vorn
