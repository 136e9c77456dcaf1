// vorn-table and vorn-chart on what vorn itself writes: a small generated
// catalogue, real vorn runs in every layout and with every kind of target,
// and their output piped through the companions, checked against the stars
// the generator wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "astrometry/astrometry.h"
#include "driver/query_loop.h"
#include "store/store.h"
#include "support/test_support.h"
#include "tools/mkcat/generator.h"
#include "tools/tool_run.h"

namespace vorn {

namespace {

constexpr double kMasPerDegree = 3600000.0;

class VornPipe : public testing::Test {
 protected:
  // Zones 1 and 2 (18-byte records, near the pole), 12, and 40 and 41
  // around declination -70; the stars of each by number.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    GenConfig cfg;
    cfg.zones = {1, 2, 12, 40, 41};
    ASSERT_EQ(write_catalogue(cfg, dir_->path), 0);
    stars_ = new std::map<int32_t, StarRecord>;
    for (int zone : cfg.zones) {
      for (const StarRecord& s : zone_stars(cfg, zone)) (*stars_)[s.number] = s;
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete stars_;
  }
  // A run that meets a missing zone file says so by its status.
  static std::string vorn(std::vector<std::string> args, const std::string& input = "", int status = 0) {
    args.insert(args.begin(), VORN_EXE);
    RunResult r = run_program(args, input, {"VORNroot=" + dir_->path});
    EXPECT_EQ(r.status, status) << r.err;
    return r.out;
  }
  static TempDir* dir_;
  static std::map<int32_t, StarRecord>* stars_;
};

TempDir* VornPipe::dir_ = nullptr;
std::map<int32_t, StarRecord>* VornPipe::stars_ = nullptr;

// The rows of a CSV table as cells, the row of names first; comment lines
// are left out. Quoted cells (RFC 4180) are unquoted.
std::vector<std::vector<std::string>> csv_rows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(csv);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        cells.emplace_back();
      } else {
        cells.back() += c;
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

// The star numbers of a listing with the number column, in listing order.
std::vector<int32_t> listed_numbers(const std::string& listing) {
  std::vector<int32_t> numbers;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') numbers.push_back(std::atoi(line.substr(0, 8).c_str()));
  }
  return numbers;
}

TEST_F(VornPipe, TableRowsCarryTheCataloguesValuesInEveryLayout) {
  const std::vector<std::string> query = {"-m", "40", "-r", "10", "-c", "00:40:10.5", "-70:12:30"};
  std::vector<std::string> numbered = query;
  numbered.insert(numbered.begin(), {"-e", "i"});
  std::vector<int32_t> numbers = listed_numbers(vorn(numbered));
  ASSERT_EQ(numbers.size(), 40u);
  // After the cone, three stars by number, which carry no distance.
  const std::vector<std::string> by_number = {"-i", "905-907"};
  const size_t cone_rows = numbers.size();
  numbers.insert(numbers.end(), {905, 906, 907});

  struct Layout {
    const char* flags;
    double tolerance_deg;   // how far the printed position may lie from the star
  } layouts[] = {{"i", 3e-7},  {"", 3e-7},   {"is", 5e-7}, {"s", 5e-7},  {"im", 1e-9},  {"m", 1e-9},
                 {"ix", 3e-7}, {"x", 3e-7},  {"isx", 5e-7}, {"mx", 1e-9}, {"imx", 1e-9}};
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(std::string("-e '") + layout.flags + "'");
    std::vector<std::string> args = query;
    args.insert(args.begin(), {"-e", layout.flags});
    std::vector<std::string> number_args = by_number;
    number_args.insert(number_args.begin(), {"-e", layout.flags});
    RunResult t = run_tool("vorn-table", {"--original"}, vorn(args) + vorn(number_args));
    ASSERT_EQ(t.status, 0) << t.err;
    std::vector<std::vector<std::string>> rows = csv_rows(t.out);
    ASSERT_EQ(rows.size(), numbers.size() + 1);
    std::map<std::string, size_t> col;
    for (size_t i = 0; i < rows[0].size(); ++i) col[rows[0][i]] = i;
    std::string style = layout.flags;
    EXPECT_EQ(col.count("number"), style.find('i') != std::string::npos ? 1u : 0u);
    EXPECT_EQ(col.count("x"), style.find('x') != std::string::npos ? 1u : 0u);
    EXPECT_EQ(col.count("dist"), style.find('x') != std::string::npos ? 0u : 1u);
    for (size_t i = 1; i < rows.size(); ++i) {
      const std::vector<std::string>& row = rows[i];
      const StarRecord& s = stars_->at(numbers[i - 1]);
      auto num = [&](const char* name) { return std::stod(row.at(col.at(name))); };
      bool cone = i <= cone_rows;
      EXPECT_EQ(row[col.at("target_kind")], cone ? "center" : "number");
      EXPECT_EQ(row[col.at("target")], cone ? "00:40:10.5 -70:12:30" : "905-907");
      if (col.count("number")) {
        EXPECT_EQ(row[col.at("number")], std::to_string(s.number));
      }
      EXPECT_NEAR(num("ra"), s.ra / kMasPerDegree, layout.tolerance_deg) << s.number;
      EXPECT_NEAR(num("dec"), (s.spd - 324000000) / kMasPerDegree, layout.tolerance_deg) << s.number;
      if (col.count("ra_mas")) {
        EXPECT_EQ(row[col.at("ra_mas")], std::to_string(s.ra));
        EXPECT_EQ(row[col.at("spd_mas")], std::to_string(s.spd));
      }
      EXPECT_EQ(col.count("ra_hms"), style.find('s') != std::string::npos ? 1u : 0u);
      EXPECT_EQ(num("sig_ra"), s.sig_ra);
      EXPECT_EQ(num("sig_dec"), s.sig_dec);
      EXPECT_EQ(std::lround(num("mag") * 100), s.mag);
      EXPECT_EQ(num("nobs"), s.nobs);
      EXPECT_EQ(std::lround(num("epoch") * 1000), s.epoch);
      EXPECT_EQ(std::lround(num("pm_ra") * 10), s.pm_ra);
      EXPECT_EQ(std::lround(num("pm_dec") * 10), s.pm_dec);
      EXPECT_EQ(std::lround(num("sig_pm_ra") * 10), s.sig_pm_ra);
      EXPECT_EQ(std::lround(num("sig_pm_dec") * 10), s.sig_pm_dec);
      EXPECT_EQ(num("ncat"), s.ncat);
      // Every star of a 10' cone lies within 600".
      if (!cone) {
        EXPECT_EQ(row.back(), "");
        EXPECT_EQ(row[row.size() - 2], col.count("x") ? "" : row[col.at("ncat")]);
      } else if (col.count("dist")) {
        EXPECT_LE(num("dist"), 600.0);
      } else {
        EXPECT_LE(std::hypot(num("x"), num("y")), 600.01);
      }
    }
  }
}

// The target of each row, as "kind:target".
std::vector<std::string> row_targets(const std::string& csv) {
  std::vector<std::string> out;
  std::vector<std::vector<std::string>> rows = csv_rows(csv);
  for (size_t i = 1; i < rows.size(); ++i) out.push_back(rows[i][0] + ":" + rows[i][1]);
  return out;
}

TEST_F(VornPipe, OneTableHoldsEveryTargetOfAStreamWithItsSummaries) {
  // Centres read from the input: a comment, a truncated target, one in
  // sexagesimal with trailing blanks, one with no star; then number
  // targets, a zone and the whole catalogue, all in the default layout.
  // The number targets test on past their last star, and they and the
  // whole-catalogue walk end at zone 3, which this catalogue lacks.
  std::string listing =
      vorn({"-m", "3", "-r", "2"}, "# my fields\n10 -70.2\n00 40 00 -70 12 00  \n45.5 -70.1\n") +
      vorn({"-m", "5", "-i"}, "905-912\n1000,1001\n", kExitCatalogueFault) + vorn({"-z", "12", "-m", "2"}) +
      vorn({"-whole", "-lm", "5,9"}, "", kExitCatalogueFault);
  RunResult t = run_tool("vorn-table", {"--comments"}, listing);
  ASSERT_EQ(t.status, 0) << t.err;

  std::vector<std::string> targets = row_targets(t.out);
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) expected.push_back("center:10 -70.2");
  for (int i = 0; i < 3; ++i) expected.push_back("center:00 40 00 -70 12 00  ");
  for (int i = 0; i < 5; ++i) expected.push_back("number:905-912");
  for (int i = 0; i < 2; ++i) expected.push_back("number:1000,1001");
  for (int i = 0; i < 2; ++i) expected.push_back("zone:12");
  // The whole-catalogue walk ends at zone 3, which this catalogue lacks.
  size_t whole = 0;
  for (const auto& [number, s] : *stars_) whole += s.zone <= 2 && s.mag >= 500 && s.mag <= 900 ? 1 : 0;
  ASSERT_GT(whole, 0u);
  for (size_t i = 0; i < whole; ++i) expected.push_back("whole:(whole)");
  EXPECT_EQ(targets, expected);

  // Comments and summary lines stay in their places among the rows.
  std::vector<std::string> kept;
  std::istringstream in(t.out);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') kept.push_back(line);
  }
  ASSERT_GE(kept.size(), 8u);
  EXPECT_EQ(kept[0], "# my fields");
  EXPECT_EQ(kept[1].rfind("#+++Truncated to 3 out of ", 0), 0u) << kept[1];
  EXPECT_EQ(kept[2].rfind("#+++Truncated to 3 out of ", 0), 0u) << kept[2];
  EXPECT_EQ(kept[3], "#--- 0 matches (5 tested)");
  EXPECT_EQ(kept[4], "#+++Truncated to 5 out of 6 matches (6 tested)");
  // A range read from the input does not stop the scan above it.
  EXPECT_EQ(kept[5], "#--- 2 matches (" + std::to_string(zone_start[2] - 1000) + " tested)");
  EXPECT_EQ(kept[6].rfind("#+++Truncated to 2 out of ", 0), 0u) << kept[6];
  EXPECT_EQ(kept[7], "#--- " + std::to_string(whole) + " matches (" +
                         std::to_string(zone_start[2] - zone_start[0]) + " tested)");
}

// Star discs of a chart: number -> (x, y) in pixels; and the search circle.
struct Drawing {
  std::map<std::string, std::pair<double, double>> stars;
  double cx = 0, cy = 0, r = 0;
};

Drawing read_chart(const std::string& svg) {
  Drawing d;
  std::regex disc(R"re(<circle cx="([-0-9.]+)" cy="([-0-9.]+)" r="[0-9.]+"><title>(\d+) )re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), disc); it != std::sregex_iterator(); ++it) {
    d.stars[(*it)[3]] = {std::stod((*it)[1]), std::stod((*it)[2])};
  }
  std::smatch area;
  if (std::regex_search(svg, area, std::regex(R"re(id="search-area"[^>]*>\n<circle cx="([0-9.]+)" cy="([0-9.]+)" r="([0-9.]+)"/>)re"))) {
    d.cx = std::stod(area[1]);
    d.cy = std::stod(area[2]);
    d.r = std::stod(area[3]);
  }
  return d;
}

TEST_F(VornPipe, ChartsPlaceEveryStarWhereVornMeasuredIt) {
  // Fields near the pole (where RA lines converge), across RA 0, and at -70.
  struct Field {
    const char* center;
    const char* radius;
  } fields[] = {{"0.05 -89.8", "20"}, {"359.95 -89.4", "20"}, {"00:40:10.5 -70:12:30", "5"}};
  for (const Field& f : fields) {
    SCOPED_TRACE(f.center);
    auto chart_of = [&](const char* flags) {
      std::string listing = vorn({"-e", flags, "-m", "5000", "-r", f.radius, "-c", f.center});
      RunResult c = run_tool("vorn-chart", {"-r", f.radius, "-s", "1000"}, listing);
      EXPECT_EQ(c.status, 0) << c.err;
      return read_chart(c.out);
    };
    // The x and y that vorn computed, against RA and Dec projected by the
    // chart about the centre it read from the "#Center:" line.
    Drawing measured = chart_of("ix");
    ASSERT_GT(measured.stars.size(), 10u);
    ASSERT_GT(measured.r, 0.0);
    for (const char* flags : {"i", "is", "im"}) {
      SCOPED_TRACE(flags);
      Drawing projected = chart_of(flags);
      ASSERT_EQ(projected.stars.size(), measured.stars.size());
      for (const auto& [number, at] : measured.stars) {
        ASSERT_EQ(projected.stars.count(number), 1u) << number;
        // x and y are printed to 0.01", the positions to 1.5 mas at most.
        EXPECT_NEAR(projected.stars[number].first, at.first, 0.02) << number;
        EXPECT_NEAR(projected.stars[number].second, at.second, 0.02) << number;
      }
    }
    for (const auto& [number, at] : measured.stars) {
      EXPECT_LE(std::hypot(at.first - measured.cx, at.second - measured.cy), measured.r + 0.02) << number;
    }
  }
}

// vorn --epoch --frame: the table holds the epoch once, every row at it, and
// the chart is centred on the ICRS centre vorn printed, not on the galactic
// text of the "#Center:" line.
TEST_F(VornPipe, EpochAndFrameListingsPassThroughBothCompanions) {
  double lon = 0.0, lat = 0.0;
  icrs_to_frame(SkyFrame::kGalactic, 0.05, -89.8, &lon, &lat);
  char centre[64];
  std::snprintf(centre, sizeof centre, "%.9f %+.9f", lon, lat);
  auto listing_of = [&](const char* flags) {
    return vorn({"--epoch", "2016", "--frame", "galactic", "-e", flags, "-m", "5000", "-r", "20", "-c", centre});
  };
  const std::string with_xy = listing_of("ix");
  ASSERT_NE(with_xy.find("\n#Epoch: J2016.000\n#ICRS Center: "), std::string::npos) << with_xy;

  RunResult table = run_tool("vorn-table", {"--add-frame", "galactic"}, listing_of("i"));
  ASSERT_EQ(table.status, 0) << table.err;
  ASSERT_EQ(table.out.rfind("#Epoch: J2016.000\n", 0), 0u);
  std::vector<std::vector<std::string>> rows = csv_rows(table.out);
  ASSERT_GT(rows.size(), 10u);
  size_t epoch_column = 0;
  while (epoch_column < rows[0].size() && rows[0][epoch_column] != "epoch") ++epoch_column;
  ASSERT_LT(epoch_column, rows[0].size());
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i][epoch_column], "2016.000");

  RunResult measured = run_tool("vorn-chart", {"-r", "20", "-s", "1000"}, with_xy);
  RunResult projected = run_tool("vorn-chart", {"-r", "20", "-s", "1000"}, listing_of("i"));
  ASSERT_EQ(measured.status, 0) << measured.err;
  ASSERT_EQ(projected.status, 0) << projected.err;
  EXPECT_NE(projected.out.find("positions at epoch J2016.000"), std::string::npos);
  Drawing m = read_chart(measured.out), p = read_chart(projected.out);
  ASSERT_GT(m.stars.size(), 10u);
  ASSERT_EQ(p.stars.size(), m.stars.size());
  for (const auto& [number, at] : m.stars) {
    EXPECT_NEAR(p.stars[number].first, at.first, 0.02) << number;
    EXPECT_NEAR(p.stars[number].second, at.second, 0.02) << number;
  }
}

TEST_F(VornPipe, ChartDrawsTheChosenTargetOfAStreamAndItsBox) {
  std::string listing = vorn({"-b", "6,4"}, "10 -70.2\n00:40:10.5 -70:12:30\n");
  RunResult second = run_tool("vorn-chart", {"-b", "6,4", "-t", "2", "-s", "800"}, listing);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("<title>Finder chart: 00:40:10.5 -70:12:30</title>"), std::string::npos);
  std::smatch box;
  ASSERT_TRUE(std::regex_search(second.out, box,
                                std::regex(R"re(<rect x="([0-9.]+)" y="([0-9.]+)" width="([0-9.]+)" height="([0-9.]+)"/>)re")));
  double x0 = std::stod(box[1]), y0 = std::stod(box[2]);
  double x1 = x0 + std::stod(box[3]), y1 = y0 + std::stod(box[4]);
  Drawing d = read_chart(second.out);
  // The stars of the second target only: its listing lines.
  std::string second_listing = listing.substr(listing.find("#Center: 00:40:10.5"));
  std::vector<int32_t> numbers = listed_numbers(second_listing);
  ASSERT_GT(numbers.size(), 5u);
  EXPECT_EQ(d.stars.size(), numbers.size());
  for (int32_t n : numbers) {
    char key[16];
    snprintf(key, sizeof key, "%08d", n);
    ASSERT_EQ(d.stars.count(key), 1u) << key;
    auto [x, y] = d.stars[key];
    EXPECT_TRUE(x >= x0 - 0.01 && x <= x1 + 0.01 && y >= y0 - 0.01 && y <= y1 + 0.01) << key;
  }
}

// Echoed comments fool the companions: vorn echoes input comments, so a
// comment that reads like a target line or a column header line stands in
// the listing between real targets.
TEST_F(VornPipe, EchoedCommentsFoolNeitherCompanion) {
  std::string listing = vorn({"-r", "3", "-m", "20"},
                             "10 -70.2\n#Center: 0 -89.99\n# sorted by VOmag\n00:40:10.5 -70:12:30\n");
  ASSERT_NE(listing.find("\n#Center: 0 -89.99\n"), std::string::npos) << listing;
  RunResult chart = run_tool("vorn-chart", {"-r", "3", "-t", "2"}, listing);
  ASSERT_EQ(chart.status, 0) << chart.err;
  EXPECT_NE(chart.out.find("<title>Finder chart: 00:40:10.5 -70:12:30</title>"), std::string::npos);
  std::string second_listing = listing.substr(listing.find("#Center: 00:40:10.5"));
  std::vector<int32_t> numbers = listed_numbers(second_listing);
  ASSERT_GT(numbers.size(), 3u);
  EXPECT_EQ(read_chart(chart.out).stars.size(), numbers.size());

  RunResult past = run_tool("vorn-chart", {"-t", "3"}, listing);
  EXPECT_EQ(past.status, 2);
  EXPECT_EQ(past.err, "****vorn-chart: the listing holds 2 targets, so there is no target 3\n");

  RunResult table = run_tool("vorn-table", {"--comments"}, listing);
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("\n#Center: 0 -89.99\n# sorted by VOmag\n"), std::string::npos) << table.out;
  std::vector<std::vector<std::string>> rows = csv_rows(table.out);
  ASSERT_EQ(rows.size(), listed_numbers(listing).size() + 1);
  EXPECT_EQ(rows.back()[1], "00:40:10.5 -70:12:30");
}

}  // namespace

}  // namespace vorn
