// The stars of one cone or box answer, read from a listing and placed on
// the tangent plane about the target centre.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace vorn {

struct ChartStar {
  double x = 0.0;  // arcsec towards East
  double y = 0.0;  // arcsec towards North
  double mag = 0.0;
  int64_t number = 0;
};

struct ChartData {
  std::string target_text;   // the centre as vorn printed it
  std::string epoch;         // "J2016.000" when vorn moved the stars to an epoch, else empty
  bool has_numbers = false;  // the listing has the number column
  std::vector<ChartStar> stars;
  // The target's summary line said "#+++Truncated to <kept> out of
  // <matches> matches (<tested> tested)": vorn listed only part of them.
  bool truncated = false;
  long kept = 0;
  long matches = 0;
  long tested = 0;
};

// Reads the target-th target (from 1) of the listing on `in`, which must be
// a centre target. Takes the listing's x and y when it has them, and
// otherwise projects RA and Dec about the centre of the "#Center:" line, or
// about the ICRS centre vorn printed after it ("#ICRS Center: ...") when the
// centre was given in another frame. Notes the epoch of an "#Epoch:" line.
// Returns 0, or an exit status (2) after a message naming the line.
int read_chart_data(std::istream& in, long target, ChartData* data);

// Gnomonic projection of (ra, dec) about (ra0, dec0), all in degrees, in
// arcsec towards East and North; returns false for a point 90 degrees or
// more from the centre.
bool project_tangent(double ra0, double dec0, double ra, double dec, double* x, double* y);

}  // namespace vorn
