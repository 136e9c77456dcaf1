// Stars moved to another epoch, and the epoch readers.
#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "astrometry/astrometry.h"

namespace {

constexpr double kDegPerRad = ERFA_DR2D;
constexpr double kMasPerRad = 1.0 / ERFA_DMAS2R;

// A star without parallax is given a stand-in one, since eraStarpm moves
// stars through space. Its position at another epoch would not depend on
// that distance if the routine's light-time and relativistic terms vanished;
// they shrink with the star's speed, so the stand-in puts every star at a
// transverse speed of some 30 m/s: kSpeedFactor times its motion in radians
// per year, in arcsec, and never below kMinParallax. eraPmsafe's own choice
// (326 times the motion) gives 1% of the speed of light, at which those terms
// reach tens of mas for a star of 10"/yr over a century and the relativistic
// factor that eraStarpm iterates stops at an erratic point, so that a change
// in the last bit of the input moves such a star by up to 0.1"; close to a
// pole eraPmsafe also measures the motion far too small. At 30 m/s the terms
// stay below 0.01 mas over two centuries.
constexpr double kSpeedFactor = 3.26e7;
constexpr double kMinParallax = 5e-7;

double stand_in_parallax(double pm_ra_cosdec, double pm_dec) {
  double pm = std::hypot(pm_ra_cosdec, pm_dec) / kMasPerRad;
  return std::max(kSpeedFactor * pm, kMinParallax);
}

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
  if (errno != 0 || !(year * 1000.0 <= kEpochMax + 0.5)) return -1;
  *epoch_milliyear = static_cast<int32_t>(std::floor(year * 1000.0 + 0.5));
  if (*epoch_milliyear > kEpochMax) return -1;
  return 0;
}

int move_to_epoch(double ra, double dec, double pm_ra_cosdec, double pm_dec, double from_year,
                  double to_year, double* ra_out, double* dec_out) {
  double a = ra / kDegPerRad;
  double d = dec / kDegPerRad;
  // eraStarpm wants the rate of RA itself. At a pole, where cos(Dec) is 0,
  // no RA rate is defined; the floor keeps the division finite.
  double cosd = std::cos(d);
  if (std::fabs(cosd) < 1e-15) cosd = 1e-15;
  double pmr = pm_ra_cosdec / kMasPerRad / cosd;
  double pmd = pm_dec / kMasPerRad;
  double ep1a = 0.0;
  double ep1b = 0.0;
  double ep2a = 0.0;
  double ep2b = 0.0;
  eraEpj2jd(from_year, &ep1a, &ep1b);
  eraEpj2jd(to_year, &ep2a, &ep2b);
  double a2 = a;
  double d2 = d;
  double pmr2 = 0.0;
  double pmd2 = 0.0;
  double px2 = 0.0;
  double rv2 = 0.0;
  int status = eraStarpm(a, d, pmr, pmd, stand_in_parallax(pm_ra_cosdec, pm_dec), 0.0, ep1a, ep1b,
                         ep2a, ep2b, &a2, &d2, &pmr2, &pmd2, &px2, &rv2);
  // Status 1 and 2 only say that eraStarpm adjusted the speed; the position
  // is sound. A failed iteration (4) or a negative status leaves none.
  if (status < 0 || (status & 4) != 0) {
    *ra_out = ra;
    *dec_out = dec;
    return -1;
  }
  *ra_out = eraAnp(a2) * kDegPerRad;
  *dec_out = d2 * kDegPerRad;
  return 0;
}

double error_at_epoch(double sigma, double sigma_pm, double years) {
  double moved = years * sigma_pm;
  return std::sqrt(sigma * sigma + moved * moved);
}

double motion_margin(double max_pm, double years) {
  // A star without radial velocity moves on a straight line perpendicular to
  // its direction, so it turns by atan(pm * t) <= pm * t; the light-time
  // terms change t by a fraction of order v/c, below 1% for the speed eraPmsafe allows. The slack
  // covers both and the rounding of positions to the mas.
  double travel = std::fabs(max_pm * years);
  return travel * 1.01 + 2.0;
}
