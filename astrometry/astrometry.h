// Positions at another epoch and centres in other sky frames. Every
// transformation is done by the IAU's standard routines (ERFA); this layer
// only fixes the conventions: units, the frames' equinoxes and epochs, and
// how a star without parallax or radial velocity is moved.
//
// Angles in and out are degrees (RA 0 to 360, Dec -90 to +90); proper
// motions are mas/yr with the RA motion along the great circle, i.e.
// multiplied by cos(Dec), as the catalogue holds them; epochs are Julian
// years.
#pragma once

#include <cstdint>

namespace vorn {

// The frames a centre can be given in, and that vorn-table can add columns
// for. kIcrs is the catalogue's own.
enum class SkyFrame : uint8_t {
  kIcrs,      // ICRS
  kFk5,       // FK5, mean equator and equinox J2000
  kFk4,       // FK4, mean equator and equinox B1950, epoch B1950
  kGalactic,  // galactic, defined in FK5 J2000 as by the IAU's 1958 system
  kEcliptic,  // mean ecliptic and equinox of J2000 (IAU 2006 precession)
};

// Reads a frame name ("icrs", "fk5", "fk4", "galactic", "ecliptic", in any
// case). Returns 0, or -1 for any other text; the caller reports it.
int parse_sky_frame(const char* text, SkyFrame* frame);

// The frame's name as parse_sky_frame reads it, in lower case.
const char* sky_frame_name(SkyFrame frame);

// True for the frames whose first coordinate is a right ascension (hours
// in sexagesimal notation); galactic and ecliptic longitudes are degrees.
bool sky_frame_has_ra(SkyFrame frame);

// Turns (lon, lat) given in `frame` into ICRS RA and Dec.
void frame_to_icrs(SkyFrame frame, double lon, double lat, double* ra, double* dec);

// Turns ICRS RA and Dec into (lon, lat) of `frame`: the inverse of
// frame_to_icrs.
void icrs_to_frame(SkyFrame frame, double ra, double dec, double* lon, double* lat);

// Epochs are kept in the catalogue's epoch unit, 0.001 Julian year, so that
// the epoch shown in a listing is exactly the one the positions were moved to.
constexpr int32_t kEpochMin = 0;        // J0.000
constexpr int32_t kEpochMax = 9999999;  // J9999.999: keeps the epoch column 8 wide

// Reads a Julian epoch: an optional "J" (or "j") and a decimal year such as
// 2016, 2016.0 or J2016.5, nothing before or after it. The year is rounded
// to the nearest 0.001. Returns 0, or -1 when the text is not such a year or
// lies outside kEpochMin..kEpochMax; the caller reports it.
int parse_epoch(const char* text, int32_t* epoch_milliyear);

// A Julian year as a number, rounded to the nearest 0.001 as parse_epoch
// rounds it. Returns 0, or -1 when it is not finite or lies outside
// kEpochMin..kEpochMax.
int epoch_from_year(double year, int32_t* epoch_milliyear);

// The position at Julian epoch `to_year` of a star at (ra, dec) at Julian
// epoch `from_year` with proper motions (pm_ra_cosdec, pm_dec) in mas/yr:
// rigorous space motion along a straight line in space, with zero parallax
// and zero radial velocity (ERFA's eraPmpx, seen from the barycentre): the
// star turns by atan(pm * t) along the great circle of its motion. Returns
// 0, or -1 when the inputs give no position (not finite; it is then unmoved).
int move_to_epoch(double ra, double dec, double pm_ra_cosdec, double pm_dec, double from_year,
                  double to_year, double* ra_out, double* dec_out);

// move_to_epoch in radians: (ra, dec) and the motions in radians and
// radians per year, `years` the interval; RA out in 0..2pi. The form the
// search uses for every star, without conversions through degrees.
int move_to_epoch_rad(double ra, double dec, double pm_ra_cosdec, double pm_dec, double years, double* ra_out,
                      double* dec_out);

// A position error carried to another epoch: sqrt(sigma^2 + (years *
// sigma_pm)^2), with sigma in mas, sigma_pm in mas/yr and years the interval.
double error_at_epoch(double sigma, double sigma_pm, double years);

// The widest angle, in mas, that a star moving at most `max_pm` mas/yr (total
// proper motion) can travel in `years` (absolute) by move_to_epoch. A search
// widened by it on every side misses no star that is inside at the other
// epoch. The bound is max_pm * years plus a slack for rounding.
double motion_margin(double max_pm, double years);

}  // namespace vorn
