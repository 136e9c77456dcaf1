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
  std::string svg = render_chart(data, options);
  if (std::fwrite(svg.data(), 1, svg.size(), stdout) != svg.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "****%s: cannot write the output: %s\n", listing_tool_name,
                 std::strerror(errno));
    return kStatusOutput;
  }
  return 0;
}
