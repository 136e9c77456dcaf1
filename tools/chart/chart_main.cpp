// vorn-chart: draws a finder chart of one cone or box answer of vorn, read
// from a listing on standard input, as SVG on standard output.
//
// Exit statuses: 0 done; 1 command-line error; 2 the input is not a
// listing with such a target; 3 the output cannot be written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "tools/chart/chart_data.h"
#include "tools/chart/chart_options.h"
#include "tools/chart/svg_chart.h"
#include "tools/table/listing.h"

using namespace vorn;

namespace {

constexpr int kStatusUsage = 1;
constexpr int kStatusOutput = 3;

}  // namespace

int main(int argc, char** argv) {
  listing_tool_name = "vorn-chart";
  std::ios::sync_with_stdio(false);
  ChartOptions options;
  int status = read_chart_options(argc, argv, &options);
  if (status >= 0) return status;
  ChartData data;
  status = read_chart_data(std::cin, options.target, &data);
  if (status != 0) return status;
  if (options.labels && !data.has_numbers) {
    std::fprintf(stderr,
                 "****%s: --labels needs star numbers, and this listing has none "
                 "(run vorn with the edit flag i)\n",
                 listing_tool_name);
    return kStatusUsage;
  }
  long labels_left_out = 0;
  std::string svg = render_chart(data, options, &labels_left_out);
  if (std::fwrite(svg.data(), 1, svg.size(), stdout) != svg.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "****%s: cannot write the output: %s\n", listing_tool_name,
                 std::strerror(errno));
    return kStatusOutput;
  }
  // Said once more where a script or a user at a terminal sees it: the chart
  // shows less than what vorn found or than what was asked for.
  if (data.truncated) {
    std::fprintf(stderr,
                 "%s: the listing was truncated to %ld out of %ld matches (%ld tested); the chart "
                 "shows %zu star%s (run vorn with a larger -m to see them all)\n",
                 listing_tool_name, data.kept, data.matches, data.tested, data.stars.size(),
                 data.stars.size() == 1 ? "" : "s");
  }
  if (labels_left_out > 0) {
    std::fprintf(stderr,
                 "%s: %ld of %zu labels left out, where they would have covered a star or "
                 "another label\n",
                 listing_tool_name, labels_left_out, data.stars.size());
  }
  return 0;
}
