// Drawing a finder chart as SVG: north up and east left, stars as discs
// whose size grows with brightness, the search circle or box, the centre,
// a scale bar, a compass and a magnitude key.
#pragma once

#include <string>

#include "tools/chart/chart_data.h"
#include "tools/chart/chart_options.h"

namespace vorn {

// Sets *labels_left_out (when given) to the count of star numbers that
// --labels left out because no place beside their star was free.
std::string render_chart(const ChartData& data, const ChartOptions& options,
                         long* labels_left_out = nullptr);

// The length of the scale bar, in arcsec: the longest round length not
// above half the given half-width of the field.
double scale_bar_length(double half_width_arcsec);

}  // namespace vorn
