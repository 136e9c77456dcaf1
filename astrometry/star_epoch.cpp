#include "astrometry/star_epoch.h"

#include <algorithm>
#include <cmath>

#include "astrometry/astrometry.h"
#include "core/convert.h"

namespace vorn {

namespace {

constexpr int32_t kRaLimitMas = 1296000000;   // 360 degrees
constexpr int32_t kSpdLimitMas = 648000000;   // 180 degrees
constexpr double kPmUnit = 0.1;               // mas/yr per unit of pm_ra, pm_dec and their errors
constexpr double kEpochUnit = 0.001;          // years per unit of epoch
constexpr int32_t kMaxSigma = 32767;          // the sigma fields are 16 bits
constexpr double kRadPerMas = 1.0 / kMasPerRadian;
constexpr double kRadPerPmUnit = kPmUnit / kMasPerRadian;

// Positions and errors at the new epoch are rounded to the nearest mas, not
// truncated like the tool's other conversions: a star that does not move
// comes back from degrees a hair below its own mas, and truncation would
// shift it by one.
int32_t round_to_int32(double v) { return trunc_to_int32(std::floor(v + 0.5)); }

int16_t sigma_at(int16_t sigma, int16_t sigma_pm, double years) {
  const double s = error_at_epoch(sigma, sigma_pm * kPmUnit, years);
  return static_cast<int16_t>(std::min(round_to_int32(s), kMaxSigma));
}

}  // namespace

int star_to_epoch(StarRecord* rec, int32_t epoch) {
  const double years = (epoch - rec->epoch) * kEpochUnit;
  double ra = 0.0;
  double dec = 0.0;
  // Radians throughout: this runs for every star a search at an epoch
  // keeps, and each division through degrees costs.
  if (move_to_epoch_rad(rec->ra * kRadPerMas, (rec->spd - kSpdOfEquator) * kRadPerMas, rec->pm_ra * kRadPerPmUnit,
                        rec->pm_dec * kRadPerPmUnit, years, &ra, &dec) != 0) {
    return -1;
  }
  // A position a hair below 360 degrees rounds to the full circle.
  int32_t ra_mas = round_to_int32(ra * kMasPerRadian);
  if (ra_mas >= kRaLimitMas) ra_mas -= kRaLimitMas;
  rec->ra = std::max(ra_mas, 0);
  rec->spd = std::clamp(round_to_int32(dec * kMasPerRadian) + kSpdOfEquator, 0, kSpdLimitMas);
  rec->sig_ra = sigma_at(rec->sig_ra, rec->sig_pm_ra, years);
  rec->sig_dec = sigma_at(rec->sig_dec, rec->sig_pm_dec, years);
  rec->epoch = epoch;
  return 0;
}

}  // namespace vorn
