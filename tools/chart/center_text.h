// The sky position of a "#Center:" line, read the way vorn read it from the
// target line: decimal degrees when a signed declination follows the first
// number directly, otherwise hours (sexagesimal components after it).
#pragma once

#include <string_view>

namespace vorn {

struct SkyPosition {
  double ra = 0.0;   // degrees, not reduced into 0 to 360
  double dec = 0.0;  // degrees
};

// Every text gives a position; what cannot be read counts as 0.
SkyPosition read_center_text(std::string_view text);

}  // namespace vorn
