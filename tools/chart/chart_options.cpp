/*
 * Parses the vorn-chart command line into ChartOptions, one option at a time through the shared
 * option cursor, until the options run out. Each value reader returns -1 to go on, or exit status
 * 1 after printing a bad-value message, which ends parsing at once. Help ends with 0, or 3 when it
 * cannot be written. Angles are read as one or two numbers with an optional unit letter and stored
 * in degrees. A repeated option overwrites the earlier value, so the last one given wins.
 */
#include "tools/chart/chart_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/table/listing.h"
#include "tools/common/options.h"

namespace vorn {

namespace {

constexpr int kStatusUsage = 1;
constexpr int kStatusOutput = 3;
// Below this the magnitude key and the scale bar under the plot run into
// each other.
constexpr int kMinSize = 300;
constexpr int kMaxSize = 16384;

constexpr char kSynopsis[] = "vorn-chart [options] < listing > chart.svg";

enum OptionRow { kOptRadius, kOptBox, kOptLabels, kOptTarget, kOptSize, kOptionRows };

constexpr tools::OptionSpec kOptions[kOptionRows] = {
    {"--radius", "-r", "[min,]radius",
     "search radius in arcmin (default 7.5); suffix s or d: arcsec, degrees"},
    {"--box", "-b", "width[,height]", "search box in arcmin; suffix s or d as for --radius"},
    {"--labels", "-l", nullptr, "write the star numbers beside the stars"},
    {"--target", "-t", "n", "draw the n-th target of the listing (default 1)"},
    {"--size", "-s", "pixels", "width and height of the drawing (default 640)"},
};

// One number that fills the whole text.
bool read_number(const std::string& text, double* value) {
  // Empty text must be refused here, since strtod would read nothing, leave end at the terminator
  // and pass the check below.
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  // strtod sets errno on overflow; the end test refuses trailing text such as "5x"; isfinite
  // refuses "inf" and "nan", which strtod accepts.
  return errno == 0 && *end == '\0' && std::isfinite(*value);
}

// "a[,b]" with an optional unit letter at the end (s arcsec, d degrees,
// nothing or m arcmin); both values are returned in degrees. Returns the
// count of values read (1 or 2), or 0 when the text is not of that form.
int read_angle_pair(const char* text, double* a, double* b) {
  std::string s(text);
  double per_degree = 60.0;
  // The unit letter sets the divisor: "30s" gives 30/3600 ≈ 0.00833 degrees, "2d" gives 2, and
  // "7.5" or "7.5m" gives 0.125.
  if (!s.empty() && (s.back() == 's' || s.back() == 'd' || s.back() == 'm')) {
    per_degree = s.back() == 's' ? 3600.0 : s.back() == 'd' ? 1.0 : 60.0;
    s.pop_back();
  }
  // Only the first comma splits; in "1,2,3" the second part "2,3" fails read_number, so the whole
  // text is refused.
  size_t comma = s.find(',');
  if (comma == std::string::npos) {
    if (!read_number(s, a)) return 0;
    *a /= per_degree;
    return 1;
  }
  if (!read_number(s.substr(0, comma), a) || !read_number(s.substr(comma + 1), b)) return 0;
  *a /= per_degree;
  *b /= per_degree;
  return 2;
}

int bad_value(const char* option, const char* value, const char* expected) {
  std::fprintf(stderr, "****%s: bad value for %s: '%s' (%s)\n", listing_tool_name, option, value,
               expected);
  return kStatusUsage;
}

// The finest step in which vorn prints distances and x/y; a search area
// smaller than this cannot be drawn to any scale the listing supports.
constexpr double kSmallestAngleDeg = 0.01 / 3600;

int read_radius(const char* value, ChartOptions* o) {
  double a = 0.0, b = 0.0;
  int count = read_angle_pair(value, &a, &b);
  // A lone value is the outer radius with no inner circle: "-r 5" gives radius_min 0 and radius
  // 5/60 degrees.
  if (count == 1) {
    b = a;
    a = 0.0;
  }
  // b <= a also refuses a minimum equal to the radius, which would leave an empty ring.
  if (count == 0 || a < 0.0 || b <= a || b < kSmallestAngleDeg || b > kWidestTargetDeg) {
    return bad_value("--radius", value,
                     "a radius of 0.01 arcsec to 45 degrees, after an optional smaller minimum");
  }
  o->has_radius = true;
  o->radius_min = a;
  o->radius = b;
  return -1;
}

int read_box(const char* value, ChartOptions* o) {
  double w = 0.0, h = 0.0;
  int count = read_angle_pair(value, &w, &h);
  // A lone side makes a square box.
  if (count == 1) h = w;
  if (count == 0 || w < kSmallestAngleDeg || h < kSmallestAngleDeg ||
      std::hypot(w / 2, h / 2) > kWidestTargetDeg) {
    return bad_value("--box", value,
                     "sides of at least 0.01 arcsec whose half-diagonal is at most 45 degrees");
  }
  o->has_box = true;
  o->box_width = w;
  o->box_height = h;
  return -1;
}

int read_whole(const char* option, const char* value, long low, long high, long* out) {
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(value, &end, 10);
  // end == value catches empty or non-numeric text, and strtol sets errno when the number
  // overflows a long.
  if (errno != 0 || end == value || *end != '\0' || v < low || v > high) {
    std::string expected = "a whole number from " + std::to_string(low) + " to " +
                           std::to_string(high);
    return bad_value(option, value, expected.c_str());
  }
  *out = v;
  return -1;
}

}  // namespace

int read_chart_options(int argc, char** argv, ChartOptions* o) {
  const tools::OptionTable table{listing_tool_name, kSynopsis, kOptions, kOptionRows};
  tools::ArgCursor cursor{argc, argv};
  while (true) {
    const char* value = nullptr;
    int row = tools::next_option(cursor, table, &value);
    int status = -1;
    long whole = 0;
    switch (row) {
      case tools::kOptionsEnd:
        return -1;
      case kOptRadius:
        status = read_radius(value, o);
        break;
      case kOptBox:
        status = read_box(value, o);
        break;
      case kOptLabels:
        o->labels = true;
        break;
      case kOptTarget:
        status = read_whole("--target", value, 1, 2147483647L, &o->target);
        break;
      case kOptSize:
        status = read_whole("--size", value, kMinSize, kMaxSize, &whole);
        // The size changes only on success, so a refused --size never writes a partly read value.
        if (status < 0) o->size = static_cast<int>(whole);
        break;
      case tools::kOptionsHelp:
        return 0;
      case tools::kOptionsHelpUnwritten:
        return kStatusOutput;
      default:
        return kStatusUsage;
    }
    // A non-negative status from a reader stops parsing; -1 reads the next option.
    if (status >= 0) return status;
  }
}

}  // namespace vorn
