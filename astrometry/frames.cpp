// Centres in other frames. Each frame is taken exactly as astropy defines it
// where ERFA offers the same convention; FK5 and ICRS differ by the FK5
// frame's orientation at J2000 (Hipparcos), without its spin, since a fixed
// centre has no epoch of its own.
#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstring>
#include <strings.h>

#include "astrometry/astrometry.h"

namespace vorn {

namespace {

constexpr double kDegPerRad = ERFA_DR2D;

// J2000.0 as a two-part Julian date (TT), the equinox of FK5 and of the
// ecliptic frame.
constexpr double kJ2000Jd = ERFA_DJ00;

// The 1958 galactic system as defined in FK5 J2000: the north galactic pole
// and the galactic longitude of the north celestial pole. These are the
// IAU's B1950 definition carried to J2000, to more digits than ERFA's own
// ICRS-based galactic routines use (those put the same rounded numbers in
// ICRS directly, some 25 mas away from this definition).
constexpr double kNgpRaJ2000 = 192.8594812065348;
constexpr double kNgpDecJ2000 = 27.12825118085622;
constexpr double kNcpLonJ2000 = 122.9319185680026;

struct FrameName {
  const char* name;
  SkyFrame frame;
};

constexpr FrameName kFrameNames[] = {
    {"icrs", SkyFrame::kIcrs},         {"fk5", SkyFrame::kFk5},
    {"fk4", SkyFrame::kFk4},           {"galactic", SkyFrame::kGalactic},
    {"ecliptic", SkyFrame::kEcliptic},
};

// The rotation from FK5 J2000 equatorial to galactic coordinates.
void fk5_to_galactic_matrix(double m[3][3]) {
  eraIr(m);
  eraRz(kNgpRaJ2000 / kDegPerRad, m);
  eraRy((90.0 - kNgpDecJ2000) / kDegPerRad, m);
  eraRz((180.0 - kNcpLonJ2000) / kDegPerRad, m);
}

void fk5_to_icrs(double r5, double d5, double* rh, double* dh) {
  eraFk5hz(r5, d5, kJ2000Jd, 0.0, rh, dh);
}

void icrs_to_fk5(double rh, double dh, double* r5, double* d5) {
  double dr5 = 0.0;
  double dd5 = 0.0;
  eraHfk5z(rh, dh, kJ2000Jd, 0.0, r5, d5, &dr5, &dd5);
}

}  // namespace

int parse_sky_frame(const char* text, SkyFrame* frame) {
  for (const FrameName& f : kFrameNames) {
    if (strcasecmp(text, f.name) == 0) {
      *frame = f.frame;
      return 0;
    }
  }
  return -1;
}

const char* sky_frame_name(SkyFrame frame) {
  for (const FrameName& f : kFrameNames) {
    if (f.frame == frame) return f.name;
  }
  return "icrs";
}

bool sky_frame_has_ra(SkyFrame frame) {
  return frame == SkyFrame::kIcrs || frame == SkyFrame::kFk5 || frame == SkyFrame::kFk4;
}

void frame_to_icrs(SkyFrame frame, double lon, double lat, double* ra, double* dec) {
  double a = lon / kDegPerRad;
  double b = lat / kDegPerRad;
  double r = a;
  double d = b;
  switch (frame) {
    case SkyFrame::kIcrs:
      break;
    case SkyFrame::kFk5:
      fk5_to_icrs(a, b, &r, &d);
      break;
    case SkyFrame::kFk4: {
      // Epoch B1950 as well as equinox: the star is taken where it stood in
      // 1950, so no fictitious FK4 motion moves it.
      double r5 = 0.0;
      double d5 = 0.0;
      eraFk45z(a, b, 1950.0, &r5, &d5);
      fk5_to_icrs(r5, d5, &r, &d);
      break;
    }
    case SkyFrame::kGalactic: {
      double m[3][3];
      double g[3];
      double e[3];
      fk5_to_galactic_matrix(m);
      eraS2c(a, b, g);
      eraTrxp(m, g, e);
      double r5 = 0.0;
      double d5 = 0.0;
      eraC2s(e, &r5, &d5);
      fk5_to_icrs(r5, d5, &r, &d);
      break;
    }
    case SkyFrame::kEcliptic:
      eraEceq06(kJ2000Jd, 0.0, a, b, &r, &d);
      break;
  }
  *ra = eraAnp(r) * kDegPerRad;
  *dec = d * kDegPerRad;
}

void icrs_to_frame(SkyFrame frame, double ra, double dec, double* lon, double* lat) {
  double a = ra / kDegPerRad;
  double b = dec / kDegPerRad;
  double l = a;
  double t = b;
  switch (frame) {
    case SkyFrame::kIcrs:
      break;
    case SkyFrame::kFk5:
      icrs_to_fk5(a, b, &l, &t);
      break;
    case SkyFrame::kFk4: {
      double r5 = 0.0;
      double d5 = 0.0;
      double dr = 0.0;
      double dd = 0.0;
      icrs_to_fk5(a, b, &r5, &d5);
      eraFk54z(r5, d5, 1950.0, &l, &t, &dr, &dd);
      break;
    }
    case SkyFrame::kGalactic: {
      double m[3][3];
      double e[3];
      double g[3];
      double r5 = 0.0;
      double d5 = 0.0;
      fk5_to_galactic_matrix(m);
      icrs_to_fk5(a, b, &r5, &d5);
      eraS2c(r5, d5, e);
      eraRxp(m, e, g);
      eraC2s(g, &l, &t);
      break;
    }
    case SkyFrame::kEcliptic:
      eraEqec06(kJ2000Jd, 0.0, a, b, &l, &t);
      break;
  }
  *lon = eraAnp(l) * kDegPerRad;
  *lat = t * kDegPerRad;
}

}  // namespace vorn
