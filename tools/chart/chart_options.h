// The command line of vorn-chart.
#pragma once

namespace vorn {

// vorn searches a radius of 7.5 arcminutes when given neither a radius nor a box.
constexpr double kDefaultRadiusDeg = 0.125;
// vorn refuses targets wider than this.
constexpr double kWidestTargetDeg = 45.0;

struct ChartOptions {
  bool has_radius = false;
  double radius_min = 0.0;  // degrees; an inner circle when above 0
  double radius = 0.0;      // degrees
  bool has_box = false;
  double box_width = 0.0;   // degrees, along East
  double box_height = 0.0;  // degrees, along North
  bool labels = false;      // star numbers beside the discs
  long target = 1;          // which target of the listing, from 1
  int size = 640;           // width and height of the drawing in pixels
};

// Returns -1 when the chart is to be drawn, else the exit status (0 after
// --help, 1 after a message about a bad option).
int read_chart_options(int argc, char** argv, ChartOptions* options);

}  // namespace vorn
