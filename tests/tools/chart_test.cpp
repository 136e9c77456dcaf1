// vorn-chart: the centre text, and the drawing checked by what it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tools/tool_run.h"
#include "tools/chart/center_text.h"
#include "tools/chart/svg_chart.h"
#include "tools/listing_samples.h"

namespace vorn {

namespace {

using samples::kHeaderNumberXY;
using samples::lines;

// Each case pairs a text with the RA and Dec, in degrees, that read_center_text must return. Hour
// forms are multiplied by 15: "12:30:00" is 12.5 h × 15 = 187.5, and "0 42 44.3" is 2564.3 s /
// 3600 × 15 = 10.6845833. The expected values show two readings. "12.5 +30" stays 12.5 degrees.
// "187.5 45.5" has no sign before its second number, so it becomes 187.5 h and 45.5 min: 2812.5 +
// 11.375 = 2823.875, with Dec 0. A leading sign, as in "-12.5+3", yields only a Dec.
TEST(CenterText, ReadsPositionsTheWayVornReadsTargets) {
  struct Case {
    const char* text;
    double ra, dec;
  } cases[] = {
      {"185.25+12.5", 185.25, 12.5},
      {"185.25, -12.5", 185.25, -12.5},
      {"12:30:00 -45:30:00", 187.5, -45.5},
      {"12 30 00 -45 30 00", 187.5, -45.5},
      {"0 42 44.3 +41 16 9", 10.684583333333332, 41.26916666666666},
      {"12,30 +45", 187.5, 45},
      {"12", 180, 0},
      {"12.5 +30", 12.5, 30},
      {"187.5 45.5", 2823.875, 0},
      {"-12.5+3", 0, -12.5},
      {"12h30m", 180, 0},
      {"", 0, 0},
      {"1e1 -5", 150, 0},   // the exponent counts, but reading stops at the "e"
      {"0x10 -5", 0, 0},     // no hexadecimal: the "x" ends the reading
  };
  // The tolerance is 1e-9 because hour-to-degree arithmetic gives inexact values such as
  // 10.684583333333332. Streaming the text names the failing case.
  for (const Case& c : cases) {
    SkyPosition p = read_center_text(c.text);
    EXPECT_NEAR(p.ra, c.ra, 1e-9) << c.text;
    EXPECT_NEAR(p.dec, c.dec, 1e-9) << c.text;
  }
}

TEST(ScaleBar, TakesTheLongestRoundLengthWithinAQuarterOfTheField) {
  struct Case {
    double half_width, length;
  } cases[] = {{486.0, 120.0}, {1000.0, 300.0}, {30.0, 10.0}, {0.1, 0.05}, {0.0108, 0.005}, {1e7, 162000.0}};
  for (const Case& c : cases) EXPECT_EQ(scale_bar_length(c.half_width), c.length) << c.half_width;
}

// Runs vorn-chart with these arguments and the listing as standard input. The result's status, out
// and err are what the tests below inspect.
RunResult run_chart(std::vector<std::string> args, const std::string& input) {
  return run_tool("vorn-chart", std::move(args), input);
}

// Three stars about the centre: 2' east, 4' north, and 1' south-west.
const std::string kThreeStars = lines({
    "#Center: 10 -30 <cluster>",
    kHeaderNumberXY,
    "00000001 010.0384900-30.0000000  15  20 10.00  3 1998.123    -12.3     +4.5  5.6   .7  5 ;"
    "    120.00      0.00",
    "00000002 010.0000000-29.9333333  15  20 15.00  3 1998.123    -12.3     +4.5  5.6   .7  5 ;"
    "      0.00    240.00",
    "00000003 009.9807550-30.0166667  15  20 12.50  3 1998.123    -12.3     +4.5  5.6   .7  5 ;"
    "    -60.00    -60.00",
    "#--- 3 matches (40 tested)",
});

// A circle as read back from the SVG: centre x, centre y and radius r, all in the drawing's own
// units.
struct Disc {
  double x, y, r;
};

// The star discs of a chart by the number in their tooltip.
std::map<std::string, Disc> star_discs(const std::string& svg) {
  // The map is keyed by the tooltip's star number, so a number drawn twice keeps only its last
  // disc. The size checks in the tests would show that as a shortfall.
  std::map<std::string, Disc> discs;
  // The pattern needs the circle to open a <title> that starts with digits and " mag". Self-closed
  // search-area circles therefore never match. Centres may be negative; radii may not.
  std::regex circle(R"re(<circle cx="([-0-9.]+)" cy="([-0-9.]+)" r="([0-9.]+)"><title>(\d+) mag)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), circle); it != std::sregex_iterator();
       ++it) {
    // Groups 1 to 3 are cx, cy and r, and group 4 is the star number.
    discs[(*it)[4]] = {std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])};
  }
  return discs;
}

// The circles of the search area: centre and radius.
std::vector<Disc> search_circles(const std::string& svg) {
  std::vector<Disc> circles;
  // Only the text from the search-area group's opening tag to the first "</g>" after it is
  // searched, so star discs elsewhere are left out.
  size_t start = svg.find("<g id=\"search-area\"");
  size_t end = svg.find("</g>", start);
  std::string area = svg.substr(start, end - start);
  // Here circles must be self-closing with no title, which is the opposite of what star_discs
  // accepts.
  std::regex circle(R"re(<circle cx="([-0-9.]+)" cy="([-0-9.]+)" r="([0-9.]+)"/>)re");
  for (auto it = std::sregex_iterator(area.begin(), area.end(), circle);
       it != std::sregex_iterator(); ++it) {
    circles.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
  }
  return circles;
}

TEST(Chart, DrawsNorthUpEastLeftToScaleWithDiscsByMagnitude) {
  RunResult r = run_chart({}, kThreeStars);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string& svg = r.out;
  std::vector<Disc> area = search_circles(svg);
  ASSERT_EQ(area.size(), 1u) << svg;
  std::map<std::string, Disc> stars = star_discs(svg);
  ASSERT_EQ(stars.size(), 3u) << svg;
  // The search circle's centre is the chart centre. In the listing, star 1 lies 120 east, star 2
  // lies 240 north, and star 3 lies 60 west and 60 south.
  const Disc& center = area[0];
  const Disc& east = stars["00000001"];
  const Disc& north = stars["00000002"];
  const Disc& south_west = stars["00000003"];

  // SVG y grows downward. With north up and east left, east means a smaller x, north a smaller y,
  // and south-west a larger x and a larger y.
  EXPECT_LT(east.x, center.x);
  EXPECT_NEAR(east.y, center.y, 0.01);
  EXPECT_LT(north.y, center.y);
  EXPECT_NEAR(north.x, center.x, 0.01);
  EXPECT_GT(south_west.x, center.x);
  EXPECT_GT(south_west.y, center.y);
  // vorn's default search radius, 7.5', and the stars on one scale.
  double default_radius = std::tan(0.125 * M_PI / 180) * 206264.80624709636;
  // Star 1's 120 over the drawn radius must equal 120 / default_radius, so the stars and the
  // search circle share one scale.
  EXPECT_NEAR((center.x - east.x) / center.r, 120.0 / default_radius, 1e-3);
  // Star 2 at 240 north against star 1 at 120 east gives 2, which means the same scale holds on
  // both axes.
  EXPECT_NEAR((center.y - north.y) / (center.x - east.x), 2.0, 1e-3);
  // Brighter stars get larger discs.
  EXPECT_GT(east.r, south_west.r);
  EXPECT_GT(south_west.r, north.r);

  EXPECT_NE(svg.find("<g id=\"center\""), std::string::npos);
  // SVG text is XML-escaped, so the arcminute sign appears as &apos; and the centre's <cluster> as
  // &lt;cluster&gt;.
  EXPECT_NE(svg.find(">2&apos;</text>"), std::string::npos) << "scale bar of 2 arcmin";
  EXPECT_NE(svg.find(">N</text>"), std::string::npos);
  EXPECT_NE(svg.find(">E</text>"), std::string::npos);
  EXPECT_NE(svg.find("Center: 10 -30 &lt;cluster&gt;</text>"), std::string::npos);
  EXPECT_NE(svg.find("3 stars; radius 7.5'; north up, east left"), std::string::npos);
  // Without --labels the labels group is absent altogether.
  EXPECT_EQ(svg.find("<g id=\"labels\""), std::string::npos);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

TEST(Chart, LabelsStarsWithTheirNumbersWhenAsked) {
  RunResult r = run_chart({"--labels"}, kThreeStars);
  ASSERT_EQ(r.status, 0) << r.err;
  // Each label is the bare star number, forming the whole content of its text element.
  for (const char* number : {"00000001", "00000002", "00000003"}) {
    EXPECT_NE(r.out.find(std::string(">") + number + "</text>"), std::string::npos) << number;
  }
}

TEST(Chart, DrawsTheBoxAndTheRingThatWereSearched) {
  RunResult box = run_chart({"-b", "12,8"}, kThreeStars);
  ASSERT_EQ(box.status, 0) << box.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      box.out, m, std::regex(R"re(<rect x="[-0-9.]+" y="[-0-9.]+" width="([0-9.]+)" height="([0-9.]+)"/>)re")));
  // The width-to-height ratio must equal tan(6')/tan(4'). The half-sides 12'/2 and 8'/2 go through
  // the tangent projection, so the ratio is close to 1.5 but not exactly 1.5.
  EXPECT_NEAR(std::stod(m[1]) / std::stod(m[2]),
              std::tan(6.0 / 60 * M_PI / 180) / std::tan(4.0 / 60 * M_PI / 180), 1e-3);
  // A box search draws its rectangle and no search circle.
  EXPECT_TRUE(search_circles(box.out).empty());
  EXPECT_NE(box.out.find("box 12' x 8'"), std::string::npos);

  // A minimum and a radius, 60 and 300s, give two circles with the outer one first. Their ratio of
  // 5 matches 5' over 1'.
  RunResult ring = run_chart({"--radius", "60,300s"}, kThreeStars);
  ASSERT_EQ(ring.status, 0) << ring.err;
  std::vector<Disc> circles = search_circles(ring.out);
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_NEAR(circles[0].r / circles[1].r, 5.0, 1e-3);
  EXPECT_NE(ring.out.find("radius 1' to 5'"), std::string::npos);
}

TEST(Chart, ProjectsPositionsLikeTheXYThatVornPrints) {
  // The same two stars, once with x/y and once with the distance only; the
  // second chart projects their RA and Dec about a centre given in hours.
  const std::string rest1 = "  18  29 16.65  4 2000.197     -4.2     +5.5  7.7  4.6 17 ; ";
  const std::string rest2 = "  13  28 15.71  3 1998.085    +16.2    +27.1   .6  8.0  2 ; ";
  RunResult with_xy = run_chart(
      {}, lines({"#Center: 10 -30", kHeaderNumberXY,
                 "11000000 009.8806289-30.0100945" + rest1 + "  -372.12    -36.53",
                 "11001628 010.1243742-30.0390225" + rest2 + "   387.61   -140.69"}));
  // "0 40 00" read as hours is 10 degrees, the same centre as the first listing's. These rows
  // carry only a distance, so the chart must project RA and Dec itself.
  RunResult projected = run_chart(
      {}, lines({"#Center: 0 40 00 -30", samples::kHeaderDegrees,
                 "11000000 009.8806289-30.0100945" + rest1 + "   373.91",
                 "11001628 010.1243742-30.0390225" + rest2 + "   412.35"}));
  ASSERT_EQ(with_xy.status, 0) << with_xy.err;
  ASSERT_EQ(projected.status, 0) << projected.err;
  std::map<std::string, Disc> a = star_discs(with_xy.out);
  std::map<std::string, Disc> b = star_discs(projected.out);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  // Each star must land within 0.05 drawing units in both charts. That ties the projection to the
  // x/y vorn printed, for example -372.12 and -36.53 for star 11000000.
  for (const auto& [number, disc] : a) {
    EXPECT_NEAR(disc.x, b[number].x, 0.05) << number;
    EXPECT_NEAR(disc.y, b[number].y, 0.05) << number;
  }
}

TEST(Chart, DrawsTheTargetChosenFromSeveral) {
  // A second target is appended after kThreeStars. Targets are numbered from 1 in the order of
  // their #Center lines.
  std::string two = kThreeStars + lines({"#Center: 11 -31", kHeaderNumberXY,
                                         "00000009 011.0000000-31.0000000  15  20 10.00  3"
                                         " 1998.123    -12.3     +4.5  5.6   .7  5 ;      1.00"
                                         "      1.00"});
  RunResult r = run_chart({"--target", "2"}, two);
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, Disc> stars = star_discs(r.out);
  // Only the chosen target's one star is drawn, under that target's own centre line.
  ASSERT_EQ(stars.size(), 1u);
  EXPECT_EQ(stars.count("00000009"), 1u);
  EXPECT_NE(r.out.find("Center: 11 -31</text>"), std::string::npos);
}

// Listing faults exit with status 2 and option faults with status 1. A zero radius, a minimum
// above the radius, a radius or box past 45 degrees, and target 0 are all bad values. --size must
// be a whole number from 300 to 16384. An option without its value also prints the usage.
TEST(Chart, RefusesWhatItCannotDrawWithAClearMessage) {
  expect_refusals("vorn-chart", {
      {"number target",
       {},
       lines({"#VORN 12345678", samples::kHeaderDegrees, samples::kRecordDegreesNoDistance}), 2,
       "****vorn-chart: line 1: this target is no cone or box search"},
      {"missing target", {"-t", "2"}, kThreeStars, 2,
       "****vorn-chart: the listing holds 1 target, so there is no target 2\n"},
      {"empty input", {}, "", 2,
       "****vorn-chart: the listing holds 0 targets, so there is no target 1\n"},
      {"damaged record",
       {},
       lines({"#Center: 10 -30", kHeaderNumberXY, "00000001 010.0384900-30.0000000  15  20"}), 2,
       "****vorn-chart: line 3: expected 10 columns"},
      {"labels without numbers",
       {"--labels"},
       lines({"#Center: 10 -30", samples::kHeaderXY, samples::kRecordXY}), 1,
       "****vorn-chart: --labels needs star numbers"},
      {"zero radius", {"-r", "0"}, kThreeStars, 1, "****vorn-chart: bad value for --radius: '0'"},
      {"minimum above radius", {"-r", "5,2"}, kThreeStars, 1,
       "****vorn-chart: bad value for --radius: '5,2'"},
      {"radius past 45 degrees", {"-r", "46d"}, kThreeStars, 1,
       "****vorn-chart: bad value for --radius: '46d'"},
      {"radius not a number", {"-r", "five"}, kThreeStars, 1,
       "****vorn-chart: bad value for --radius: 'five'"},
      {"box half-diagonal past 45 degrees", {"-b", "70d"}, kThreeStars, 1,
       "****vorn-chart: bad value for --box: '70d'"},
      {"size too small", {"--size", "10"}, kThreeStars, 1,
       "****vorn-chart: bad value for --size: '10' (a whole number from 300 to 16384)\n"},
      {"target zero", {"--target", "0"}, kThreeStars, 1,
       "****vorn-chart: bad value for --target: '0'"},
      {"radius without value", {"-r"}, kThreeStars, 1,
       "****vorn-chart: option needs a value: -r\nUsage: vorn-chart"},
  });
}

}  // namespace

}  // namespace vorn
