// Answers one line per request line on standard input, for
// astropy_compare.py, which holds astropy's answers to the same requests:
//   move RA DEC PMRA PMDEC FROM TO  ->  RA DEC  (the star moved to TO)
//   toicrs FRAME LON LAT            ->  RA DEC
//   fromicrs FRAME RA DEC           ->  LON LAT
// Degrees, mas/yr and Julian years; 17 significant digits.
#include <cstdio>
#include <cstring>

#include "astrometry/astrometry.h"

using namespace vorn;

int main() {
  char line[512];
  while (std::fgets(line, sizeof line, stdin)) {
    char op[16] = "";
    char frame_text[16] = "";
    double v[6] = {};
    double a = 0.0;
    double b = 0.0;
    SkyFrame frame = SkyFrame::kIcrs;
    if (std::sscanf(line, "move %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5]) == 6) {
      if (move_to_epoch(v[0], v[1], v[2], v[3], v[4], v[5], &a, &b) != 0) return 3;
    } else if (std::sscanf(line, "%15s %15s %lf %lf", op, frame_text, &v[0], &v[1]) == 4 &&
               parse_sky_frame(frame_text, &frame) == 0) {
      if (std::strcmp(op, "toicrs") == 0) {
        frame_to_icrs(frame, v[0], v[1], &a, &b);
      } else if (std::strcmp(op, "fromicrs") == 0) {
        icrs_to_frame(frame, v[0], v[1], &a, &b);
      } else {
        return 2;
      }
    } else {
      return 2;
    }
    std::printf("%.17g %.17g\n", a, b);
  }
  return 0;
}
