#include "tools/chart/center_text.h"

#include <string>

#include "core/parse.h"

namespace vorn {

SkyPosition read_center_text(std::string_view text) {
  // The very reader vorn applied to the target line, so that the chart is
  // centred where vorn searched, whatever notation the line used. The text
  // of a "#Center:" line is what vorn read up to its end, so a copy ended by
  // a NUL is the same text.
  std::string line(text);
  SkyPosition p;
  parse_position(line.c_str(), &p.ra, &p.dec);
  return p;
}

}  // namespace vorn
