// The companions on listings of vorn --epoch and --frame: the epoch goes
// into the table's head and onto the chart, --add-frame adds the position in
// another frame, and a centre given in another frame is charted about the
// ICRS centre vorn searched.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "astrometry/astrometry.h"
#include "tools/listing_samples.h"
#include "tools/tool_run.h"

namespace vorn {
namespace {

using samples::lines;

// A single cone listing at epoch J2016.000. Its five elements make each copy span five lines when
// lines are counted in messages.
const std::string kAtEpoch = lines({"#Center: 10 -30", "#Epoch: J2016.000",
                                    samples::kHeaderDegrees, samples::kRecordDegrees,
                                    "#--- 1 matches (7 tested)"});

TEST(TableEpoch, CsvLeadsWithTheEpochLineOnceAndVotableCarriesItInItsHead) {
  // Two copies are passed with --comments, yet the epoch is written only once, before the column
  // names.
  RunResult csv = run_tool("vorn-table", {"--comments"}, kAtEpoch + kAtEpoch);
  ASSERT_EQ(csv.status, 0) << csv.err;
  // rfind at position 0 checks that the output begins with this text.
  EXPECT_EQ(csv.out.rfind("#Epoch: J2016.000\ntarget_kind,", 0), 0u) << csv.out;
  // Searching from position 1 skips the leading epoch line.
  EXPECT_EQ(csv.out.find("#Epoch", 1), std::string::npos) << "the epoch is no comment among rows";

  // In VOTable output the epoch goes into COOSYS and into every column description, replacing the
  // "mean epoch" wording.
  RunResult vot = run_tool("vorn-table", {"-f", "votable"}, kAtEpoch);
  ASSERT_EQ(vot.status, 0) << vot.err;
  EXPECT_NE(vot.out.find("<COOSYS ID=\"icrs\" system=\"ICRS\" epoch=\"J2016.000\"/>"),
            std::string::npos);
  EXPECT_NE(vot.out.find("<DESCRIPTION>Right ascension (ICRS) at epoch J2016.000</DESCRIPTION>"),
            std::string::npos);
  EXPECT_NE(vot.out.find("<DESCRIPTION>Mean error of Dec at epoch J2016.000</DESCRIPTION>"),
            std::string::npos);
  EXPECT_EQ(vot.out.find("at the mean epoch"), std::string::npos);
}

// Counting one line per element, each message names the second listing's header line: 5 + 2 = 7, 3
// + 3 = 6 and 5 + 3 = 8. A listing without an epoch next to one with an epoch, in either order, is
// refused just like two different epochs.
TEST(TableEpoch, RefusesListingsOfTwoEpochsInOneTable) {
  const std::string plain = lines({"#Center: 10 -30", samples::kHeaderDegrees,
                                   samples::kRecordDegrees});
  const std::string other = lines({"#Center: 10 -30", "#Epoch: J2025.000",
                                   samples::kHeaderDegrees, samples::kRecordDegrees});
  expect_refusals("vorn-table",
                  {
                      {"epoch, then none", {}, kAtEpoch + plain, 2, "****vorn-table: line 7: the epoch"},
                      {"none, then an epoch", {}, plain + kAtEpoch, 2, "****vorn-table: line 6: the epoch"},
                      {"two epochs", {}, kAtEpoch + other, 2, "****vorn-table: line 8: the epoch"},
                      {"unknown frame", {"--add-frame", "nowhere"}, kAtEpoch, 1,
                       "****vorn-table: unknown frame 'nowhere'"},
                      {"icrs is the table's own", {"-a", "icrs"}, kAtEpoch, 1,
                       "****vorn-table: unknown frame 'icrs'"},
                  });
}

// getline yields no empty cell after a trailing separator, so "a,b," splits into two cells.
std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, sep)) cells.push_back(cell);
  return cells;
}

TEST(TableAddFrame, AddsTwoColumnsPerFrameWithThePositionInThatFrame) {
  // FK5 given in capitals is accepted and still produces the lower-case columns ra_fk5 and
  // dec_fk5.
  RunResult r = run_tool("vorn-table", {"--add-frame", "galactic", "-a", "fk4", "-a", "ecliptic",
                                        "-a", "galactic", "-a", "FK5"},
                         kAtEpoch);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> rows = split(r.out, '\n');
  // The three rows are the leading epoch line, the column names and the one star.
  ASSERT_EQ(rows.size(), 3u) << r.out;
  std::vector<std::string> names = split(rows[1], ',');
  std::vector<std::string> cells = split(rows[2], ',');
  ASSERT_EQ(names.size(), cells.size());
  std::map<std::string, std::string> text;
  for (size_t i = 0; i < names.size(); ++i) text[names[i]] = cells[i];
  // Each value is parsed back from its CSV text, so the 1e-9 agreement also needs enough printed
  // digits.
  auto value = [&](const char* name) { return std::stod(text[name]); };
  // A repeated frame is added once, in the order first given.
  const std::vector<std::string> tail = {"dist", "glon", "glat", "ra_fk4", "dec_fk4",
                                         "elon", "elat", "ra_fk5", "dec_fk5"};
  ASSERT_GE(names.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(names.end() - tail.size(), names.end()), tail);

  struct Frame {
    SkyFrame frame;
    const char* lon;
    const char* lat;
  };
  for (Frame f : {Frame{SkyFrame::kGalactic, "glon", "glat"}, Frame{SkyFrame::kFk4, "ra_fk4", "dec_fk4"},
                  Frame{SkyFrame::kEcliptic, "elon", "elat"}, Frame{SkyFrame::kFk5, "ra_fk5", "dec_fk5"}}) {
    double lon = 0.0;
    double lat = 0.0;
    // Each added pair must equal icrs_to_frame applied to the row's own ra and dec.
    icrs_to_frame(f.frame, value("ra"), value("dec"), &lon, &lat);
    EXPECT_NEAR(value(f.lon), lon, 1e-9) << f.lon;
    EXPECT_NEAR(value(f.lat), lat, 1e-9) << f.lat;
  }

  RunResult vot = run_tool("vorn-table", {"-f", "votable", "-a", "fk4"}, kAtEpoch);
  ASSERT_EQ(vot.status, 0) << vot.err;
  // FK4 gets its own COOSYS, with equinox B1950 and the listing's epoch, and its columns point to
  // it through ref="fk4".
  EXPECT_NE(vot.out.find("<COOSYS ID=\"fk4\" system=\"eq_FK4\" equinox=\"B1950\" epoch=\"J2016.000\"/>"),
            std::string::npos);
  EXPECT_NE(vot.out.find("ucd=\"pos.eq.ra\" precision=\"9\" ref=\"fk4\""), std::string::npos);
}

// Star discs by number, from the tooltips.
std::map<std::string, std::pair<double, double>> disc_centres(const std::string& svg) {
  std::map<std::string, std::pair<double, double>> discs;
  std::regex circle(R"re(<circle cx="([-0-9.]+)" cy="([-0-9.]+)" r="[0-9.]+"><title>(\d+) mag)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), circle); it != std::sregex_iterator();
       ++it) {
    discs[(*it)[3]] = {std::stod((*it)[1]), std::stod((*it)[2])};
  }
  return discs;
}

TEST(ChartEpoch, SaysTheEpochAndCentresOnTheIcrsCentreOfAnotherFrame) {
  const std::string rows = lines({
      samples::kHeaderDegrees,
      "00000001 010.0384900-30.0000000  15  20 10.00  3 2016.000    -12.3     +4.5  5.6   .7  5 ;"
      "    120.00",
      "00000002 010.0000000-29.9333333  15  20 15.00  3 2016.000    -12.3     +4.5  5.6   .7  5 ;"
      "    240.00",
  });
  // -r 5 gives both charts the same radius, so their scales agree.
  RunResult icrs = run_tool("vorn-chart", {"-r", "5"}, "#Center: 10 -30\n" + rows);
  // This #Center is in another frame. The #ICRS Center line carries the same ICRS centre the first
  // chart uses.
  RunResult galactic = run_tool(
      "vorn-chart", {"-r", "5"},
      "#Center: 254.2 -82.9\n#Epoch: J2016.000\n#ICRS Center: 10.000000000 -30.000000000\n" + rows);
  ASSERT_EQ(icrs.status, 0) << icrs.err;
  ASSERT_EQ(galactic.status, 0) << galactic.err;
  auto want = disc_centres(icrs.out);
  ASSERT_EQ(want.size(), 2u);
  // The map comparison checks doubles exactly, so every disc must land at the very same
  // coordinates in both charts.
  EXPECT_EQ(disc_centres(galactic.out), want);
  // Only the listing with #Epoch gets the epoch in its footer; the plain chart has no "epoch"
  // anywhere.
  EXPECT_NE(galactic.out.find("north up, east left; positions at epoch J2016.000</text>"),
            std::string::npos);
  EXPECT_EQ(icrs.out.find("epoch"), std::string::npos);
}

}  // namespace
}  // namespace vorn
