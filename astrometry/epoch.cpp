// Stars moved to another epoch, and the epoch readers.
#include <erfa.h>
#include <erfam.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "astrometry/astrometry.h"

namespace vorn {

namespace {

constexpr double kDegPerRad = ERFA_DR2D;
constexpr double kMasPerRad = 1.0 / ERFA_DMAS2R;

}  // namespace

int parse_epoch(const char* text, int32_t* epoch_milliyear) {
  const char* p = text;
  if (*p == 'J' || *p == 'j') ++p;
  // strtod alone would take blanks, hexadecimal, "inf" and "nan"; a year is
  // digits with at most one point.
  int digits = 0;
  int points = 0;
  for (const char* q = p; *q; ++q) {
    if (*q >= '0' && *q <= '9') {
      ++digits;
    } else if (*q == '.' && points == 0) {
      ++points;
    } else {
      return -1;
    }
  }
  if (digits == 0) return -1;
  errno = 0;
  double year = std::strtod(p, nullptr);
  if (errno != 0) return -1;
  return epoch_from_year(year, epoch_milliyear);
}

int epoch_from_year(double year, int32_t* epoch_milliyear) {
  if (!(year * 1000.0 >= kEpochMin - 0.5 && year * 1000.0 <= kEpochMax + 0.5)) return -1;
  const int32_t milliyear = static_cast<int32_t>(std::floor(year * 1000.0 + 0.5));
  if (milliyear < kEpochMin || milliyear > kEpochMax) return -1;
  *epoch_milliyear = milliyear;
  return 0;
}

int move_to_epoch_rad(double ra, double dec, double pm_ra_cosdec, double pm_dec, double years, double* ra_out,
                      double* dec_out) {
  // eraPmpx wants the rate of RA itself; it multiplies it by cos(Dec) again,
  // so the quotient only has to stay finite. cos(Dec) is never 0 for a
  // declination held in a double, but a declination of exactly +-pi/2 is
  // allowed for.
  double cosd = std::cos(dec);
  if (cosd == 0.0) cosd = 1e-300;
  // Without parallax the star is seen from the barycentre; with no parallax
  // and no radial velocity eraPmpx moves it along the straight line of its
  // space motion: the direction p + t*v, v the tangential velocity.
  double observer[3] = {0.0, 0.0, 0.0};
  double p[3];
  eraPmpx(ra, dec, pm_ra_cosdec / cosd, pm_dec, 0.0, 0.0, years, observer, p);
  double a2 = 0.0;
  double d2 = 0.0;
  eraC2s(p, &a2, &d2);
  if (!std::isfinite(a2) || !std::isfinite(d2)) {
    *ra_out = ra;
    *dec_out = dec;
    return -1;
  }
  // eraC2s gives the RA in -pi..pi.
  *ra_out = a2 < 0.0 ? a2 + ERFA_D2PI : a2;
  *dec_out = d2;
  return 0;
}

int move_to_epoch(double ra, double dec, double pm_ra_cosdec, double pm_dec, double from_year,
                  double to_year, double* ra_out, double* dec_out) {
  double a2 = 0.0;
  double d2 = 0.0;
  const int status = move_to_epoch_rad(ra / kDegPerRad, dec / kDegPerRad, pm_ra_cosdec / kMasPerRad,
                                       pm_dec / kMasPerRad, to_year - from_year, &a2, &d2);
  *ra_out = status == 0 ? a2 * kDegPerRad : ra;
  *dec_out = status == 0 ? d2 * kDegPerRad : dec;
  return status;
}

double error_at_epoch(double sigma, double sigma_pm, double years) {
  double moved = years * sigma_pm;
  return std::sqrt(sigma * sigma + moved * moved);
}

double motion_margin(double max_pm, double years) {
  // A star turns by atan(pm * t) <= pm * t (move_to_epoch). The slack covers
  // the rounding of positions to the mas many times over.
  const double travel = std::fabs(max_pm * years);
  return travel * 1.01 + 2.0;
}

}  // namespace vorn
