// vorn-chart: what the chart says it leaves out (a truncated listing,
// labels with no free place), and a well-formed document for odd inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tools/chart/label_layout.h"
#include "tools/listing_samples.h"
#include "tools/tool_run.h"

namespace vorn {

namespace {

using samples::kHeaderNumberXY;
using samples::lines;

// A record line with x and y (arcsec); RA and Dec are not read from it.
std::string star_xy(int number, double mag, double x, double y) {
  char line[160];
  // The fixed text fills the fields that the chart does not read; x and y follow the ';' as two
  // 10-character fields with two decimals, so 99999.99 still fits in its field.
  std::snprintf(line, sizeof line,
                "%08d 010.0000000-30.0000000  15  20 %5.2f  3 1998.123    -12.3     +4.5  5.6   .7"
                "  5 ;%10.2f%10.2f",
                number, mag, x, y);
  return line;
}

// A crowded field: `count` stars scattered over a circle of 60" radius.
std::string dense_field(int count) {
  std::string l = lines({"#Center: 10 -30", kHeaderNumberXY});
  // A linear congruential generator with a fixed seed makes the same field on every run. Bits 8 to
  // 23 of the state, divided by 65535, give a value from 0 to 1.
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xffff) / 65535.0;
  };
  for (int i = 1; i <= count; ++i) {
    // Taking the square root spreads the stars evenly over the area of the disc instead of
    // crowding them at the centre; magnitudes run from 8 to 17.
    double angle = 2 * M_PI * next(), reach = 60 * std::sqrt(next());
    l += star_xy(i, 8 + 9 * next(), reach * std::cos(angle), reach * std::sin(angle)) + "\n";
  }
  // The closing summary says that every star matched, so the field is not taken as truncated.
  return l + "#--- " + std::to_string(count) + " matches (" + std::to_string(count) + " tested)\n";
}

TEST(ChartNotes, TruncatedListingIsSaidOnTheChartAndOnStandardError) {
  const std::string first = lines({"#Center: 10 -30", kHeaderNumberXY, star_xy(1, 10, 5, 5)});
  const std::string second = lines({"#Center: 11 -31", kHeaderNumberXY, star_xy(2, 11, -5, 5)});
  struct Case {
    const char* name;
    std::string listing;
    const char* target;
    bool truncated;
  } cases[] = {
      {"truncated", first + "#+++Truncated to 1 out of 230 matches (2345 tested)\n", "1", true},
      {"complete", first + "#--- 1 matches (40 tested)\n", "1", false},
      {"the next target was truncated",
       first + "#--- 1 matches (40 tested)\n" + second + "#+++Truncated to 1 out of 2 matches (9 tested)\n",
       "1", false},
      {"the chosen target of several",
       first + "#--- 1 matches (40 tested)\n" + second + "#+++Truncated to 1 out of 230 matches (2345 tested)\n",
       "2", true},
      {"an echoed comment that reads like a summary",
       first + "#--- 1 matches (40 tested)\n#+++Truncated to 1 out of 230 matches (2345 tested)\n", "1",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = run_tool("vorn-chart", {"-r", "1", "-t", c.target}, c.listing);
    ASSERT_EQ(r.status, 0) << r.err;
    bool noted = r.out.find(">Listing truncated to 1 out of 230 matches (2345 tested)</tspan>") !=
                 std::string::npos;
    EXPECT_EQ(noted, c.truncated) << r.out;
    EXPECT_EQ(r.err, c.truncated ? "vorn-chart: the listing was truncated to 1 out of 230 matches "
                                   "(2345 tested); the chart shows 1 star (run vorn with a larger "
                                   "-m to see them all)\n"
                                 : "");
  }
}

struct Drawn {
  double x, y, r;
};

// Only circles followed by a <title> are read, so circles drawn without one are not counted as
// star discs.
std::vector<Drawn> drawn_discs(const std::string& svg) {
  std::vector<Drawn> discs;
  std::regex circle(R"re(<circle cx="([-0-9.]+)" cy="([-0-9.]+)" r="([0-9.]+)"><title>)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), circle); it != std::sregex_iterator(); ++it) {
    discs.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
  }
  return discs;
}

struct DrawnLabel {
  LabelBox box;
  int number;
};

// The room each label takes, from its position, anchor and font size; the
// SVG rounds to 0.01 pixel, so each box is narrowed by that much.
std::vector<DrawnLabel> drawn_labels(const std::string& svg) {
  // One font size for all labels is read from the labels group. Each label is eight digits wide,
  // so its box size is the same for every label.
  std::smatch g;
  EXPECT_TRUE(std::regex_search(svg, g, std::regex(R"re(<g id="labels" font-size="([0-9.]+)")re")));
  double font = std::stod(g[1]);
  double w = label_width(8, font), h = label_height(font);
  std::vector<DrawnLabel> labels;
  std::regex text(R"re(<text x="([-0-9.]+)" y="([-0-9.]+)"( text-anchor="(end|middle)")?>(\d{8})</text>)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it) {
    double x = std::stod((*it)[1]), baseline = std::stod((*it)[2]);
    std::string anchor = (*it)[4];
    // An "end" anchor puts the box to the left of x, "middle" centres it on x, and no anchor
    // starts it at x. The top is 0.75 font sizes above the baseline: at font 10 the box starts 7.5
    // pixels above it.
    double left = anchor == "end" ? x - w : anchor == "middle" ? x - w / 2 : x;
    double top = baseline - 0.75 * font;
    // Shrinking each side by 0.01 keeps boxes that only touch after rounding from counting as
    // overlaps.
    labels.push_back({{left + 0.01, top + 0.01, left + w - 0.01, top + h - 0.01}, std::stoi((*it)[5])});
  }
  return labels;
}

TEST(ChartLabels, CoverNoStarAndNoLabelOnADenseFieldAndCountWhatIsLeftOut) {
  struct Case {
    int stars;
    const char* size;
    bool some_left_out;
  } cases[] = {{6, "640", false}, {400, "640", true}, {400, "2000", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stars) + " stars at " + c.size);
    RunResult r = run_tool("vorn-chart", {"-r", "1", "-l", "-s", c.size}, dense_field(c.stars));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<Drawn> discs = drawn_discs(r.out);
    std::vector<DrawnLabel> labels = drawn_labels(r.out);
    ASSERT_EQ(discs.size(), static_cast<size_t>(c.stars));
    // The number left out is stars drawn minus labels drawn, and it must match the count that the
    // chart and standard error report.
    long left_out = c.stars - static_cast<long>(labels.size());
    EXPECT_EQ(left_out > 0, c.some_left_out) << left_out;
    EXPECT_GT(labels.size(), static_cast<size_t>(c.stars) / 4);
    // Each label is checked against every later label for overlap and against every star disc,
    // including its own star's.
    for (size_t i = 0; i < labels.size(); ++i) {
      for (size_t j = i + 1; j < labels.size(); ++j) {
        ASSERT_FALSE(boxes_overlap(labels[i].box, labels[j].box))
            << labels[i].number << " and " << labels[j].number;
      }
      for (const Drawn& d : discs) {
        LabelDisc disc{d.x, d.y, d.r};
        ASSERT_FALSE(box_meets_disc(labels[i].box, disc)) << labels[i].number << " at " << d.x << "," << d.y;
      }
    }
    if (left_out == 0) {
      // When every star is labelled, neither the note nor the message on standard error may
      // appear.
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out.find("labels-left-out"), std::string::npos);
    } else {
      std::string count = std::to_string(left_out);
      EXPECT_NE(r.out.find(">" + count + " labels left out (no free place)</tspan>"), std::string::npos);
      EXPECT_EQ(r.err, "vorn-chart: " + count + " of " + std::to_string(c.stars) +
                           " labels left out, where they would have covered a star or another label\n");
    }
  }
}

// Parses the document as XML and checks that every coordinate and length
// is a finite number: a drawing that a browser can show as it stands.
constexpr char kCheckSvg[] = R"py(
import math, sys, xml.etree.ElementTree as ET
root = ET.fromstring(sys.stdin.buffer.read())
assert root.tag == '{http://www.w3.org/2000/svg}svg', root.tag
for e in root.iter():
    for name in ('x', 'y', 'cx', 'cy', 'r', 'width', 'height', 'x1', 'y1', 'x2', 'y2', 'font-size'):
        v = e.get(name)
        if v is not None and not v.endswith('%'):
            assert math.isfinite(float(v)), (e.tag, name, v)
            if name in ('r', 'width', 'height', 'font-size'):
                assert float(v) >= 0, (e.tag, name, v)
print('well-formed')
)py";

// vorn-chart writes broken SVG: a fixed formatting buffer cut elements whose
// numbers ran long, and radii too small to draw gave such numbers.
TEST(ChartSvg, BrokenSvgIsNeverWrittenWhateverTheInput) {
  const std::string no_star = lines({"#Center: 10 -30", kHeaderNumberXY, "#--- 0 matches (0 tested)"});
  // One star is far outside any chart, one is exactly at the centre and one is just beside it.
  const std::string far_stars = lines({"#Center: 10 -30", kHeaderNumberXY, star_xy(1, 9, 99999.99, -99999.99),
                                       star_xy(2, 9, 0, 0), star_xy(3, 9, -0.01, 0.01)});
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string listing;
  } cases[] = {
      {"smallest radius, no star", {"-r", "0.01s"}, no_star},
      {"smallest box, no star", {"-b", "0.01s"}, no_star},
      {"smallest radius, stars far out and at the centre", {"-r", "0.01s", "-l"}, far_stars},
      {"narrow ring", {"-r", "1e-300,0.01s"}, no_star},
      {"widest radius", {"-r", "45d", "-l"}, far_stars},
      {"thin tall box", {"-b", "0.000003,89d", "-l"}, dense_field(50)},
      {"smallest size, dense, labels", {"-s", "300", "-l", "-r", "1"}, dense_field(300)},
      {"largest size", {"-s", "16384", "-l"}, dense_field(30)},
      {"markup and bad bytes in the target",
       {},
       lines({"#Center: <a&b> \"q\" 'x' ]]> \x01\x7f\xff\xfe\xc3", kHeaderNumberXY, star_xy(1, 12, 3, 4)})},
      {"truncated, one magnitude", {"-l"},
       lines({"#Center: 10 -30", kHeaderNumberXY, star_xy(1, 12, 3, 4), star_xy(2, 12, -3, -4),
              "#+++Truncated to 2 out of 2147483647 matches (2147483647 tested)"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult chart = run_tool("vorn-chart", c.args, c.listing);
    ASSERT_EQ(chart.status, 0) << chart.err;
    // The script reaches sh as $0, so it is never quoted into the command line. exec hands over to
    // python3, which reads the SVG on standard input and prints "well-formed" only if every assert
    // passes.
    RunResult check = run_program({"/bin/sh", "-c", "exec python3 -c \"$0\"", kCheckSvg}, chart.out);
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, "well-formed\n");
  }
}

TEST(ChartSvg, RefusesRadiiBoxesAndSizesThatCannotBeDrawn) {
  const std::string listing = lines({"#Center: 10 -30", kHeaderNumberXY, "#--- 0 matches (0 tested)"});
  // The radius without a unit is in arcminutes, so 1e-300 lies far below 0.01 arcsec. Size 299 is
  // one below the smallest size accepted.
  expect_refusals("vorn-chart", {
      {"radius of 1e-300 arcmin", {"-r", "1e-300"}, listing, 1,
       "****vorn-chart: bad value for --radius: '1e-300' (a radius of 0.01 arcsec to 45 degrees"},
      {"radius below 0.01 arcsec", {"-r", "0.009s"}, listing, 1,
       "****vorn-chart: bad value for --radius: '0.009s'"},
      {"box side below 0.01 arcsec", {"-b", "5,0.009s"}, listing, 1,
       "****vorn-chart: bad value for --box: '5,0.009s' (sides of at least 0.01 arcsec"},
      {"size with no room for the key", {"-s", "299"}, listing, 1,
       "****vorn-chart: bad value for --size: '299' (a whole number from 300 to 16384)\n"},
  });
}

}  // namespace

}  // namespace vorn
