// Cones and boxes through the real executable, compared with a brute-force
// scan of every fixture star.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "e2e/catalogue_fixture.h"

namespace vorn {

namespace {

// Centres up to 0.1 degree away from random stars of the dense zones 60-62,
// whose neighbours 59 and 63 are in the fixture too.
std::vector<Centre> centres_near_stars(int count, unsigned seed) {
  // The pool holds the stars of zones 60 to 62, so a centre up to 0.1 degree away still has its
  // neighbouring zones 59 and 63 in the fixture.
  std::vector<StarRecord> pool;
  for (int z : {60, 61, 62}) {
    std::vector<StarRecord> zs = fixture_zone(z);
    pool.insert(pool.end(), zs.begin(), zs.end());
  }
  std::mt19937 rng(seed);
  // The fixture zones must hold stars; the upper bound pool.size() - 1 assumes a non-empty pool.
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
  // Each axis moves by at most 0.07 degree, so the diagonal reaches at most about 0.099 degree,
  // within the promised 0.1.
  std::uniform_real_distribution<double> offset(-0.07, 0.07);
  std::vector<Centre> out;
  for (int i = 0; i < count; ++i) {
    const StarRecord& s = pool[pick(rng)];
    // ra and spd are in milliarcseconds (3600000 per degree), and spd counts from the south pole.
    // For example, spd 108000000 gives 30 degrees, which is dec -60.
    double ra = s.ra / 3600000.0 + offset(rng), dec = s.spd / 3600000.0 - 90.0 + offset(rng);
    // The offset is below 0.07, so one addition or subtraction brings RA back into [0, 360).
    if (ra < 0) ra += 360.0;
    if (ra >= 360.0) ra -= 360.0;
    out.push_back({ra, dec});
  }
  return out;
}

constexpr double kChunkDegrees = 16777216 / 3600000.0;

// Fixed seeds make the centres the same on every run, so any failure can be repeated.
TEST(Cones, RandomCentresNearStarsMatchABruteForceScan) {
  expect_cones_match_reference({"-e", "mi"}, centres_near_stars(40, 7), "default radius");
  expect_cones_match_reference({"-e", "mi", "-r", "9"}, centres_near_stars(10, 8), "9 arcmin");
}

TEST(Cones, CentresOnTheBordersOfTheCatalogueLayout) {
  const std::vector<Centre> centres = {
      {0.0, -60.0},                         // on RA 0: the window wraps
      {0.02, -59.7},                        // just after RA 0
      {359.98, -60.2},                      // just before RA 360
      {5 * kChunkDegrees, -60.0},           // on a chunk border
      {77 * kChunkDegrees + 0.01, -60.0},   // in the short last chunk
      {30.0, -59.5},                        // on the border of zones 61 and 62
      {45.0, -60.5},                        // on the border of zones 60 and 61
      {200.0, -89.95},                      // near the pole: the whole RA circle
      {10.0, -89.2},                        // the pole zones of 18-byte records
  };
  expect_cones_match_reference({"-e", "mi"}, centres, "default radius");
  expect_cones_match_reference({"-e", "mi", "-rd", "0.3"}, centres, "0.3 degree");
}

// 370.5, 730.5 and 1090.5 reduce modulo 360 to 10.5. The last one also uses a comma between RA and
// Dec. The limit of 100000 keeps the answer from being truncated.
TEST(Cones, RightAscensionOutsideTheCircleFindsTheStarsOfItsReduction) {
  const Centre reduced = {10.5, -60.0};
  std::map<int32_t, std::string> want = reference_cone({"-e", "mi"}, position_text(reduced));
  // An empty reference would let an empty listing pass, so the check needs at least one star.
  ASSERT_FALSE(want.empty());
  for (const char* text : {"370.5 -60", "730.5 -60", "1090.5, -60"}) {
    RunResult r = run_vorn({"-e", "mi", "-m", "100000"}, std::string(text) + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<TargetAnswer> a = split_targets(r.out);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(describe_difference(lines_by_number(a[0].records), want), "") << text;
  }
}

TEST(Cones, BoxesRingsAndFieldLimitsMatchTheReference) {
  const std::vector<Centre> centres = centres_near_stars(6, 11);
  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"box 10x6 arcmin, x and y printed", {"-e", "mix", "-b", "10,6"}},
      {"box given with a radius", {"-e", "mi", "-r", "20", "-b", "8"}},
      {"ring from 2 to 5 arcmin", {"-e", "mi", "-lr", "0", "-r", "2,5"}},
      {"magnitude", {"-e", "mi", "-r", "8", "-lm", "12,14"}},
      {"epoch", {"-e", "mi", "-r", "8", "-le", "1998.5,1999.2"}},
      {"observations and catalogues", {"-e", "mi", "-r", "8", "-lo", "4,9", "-lc", "3,6"}},
      {"total proper motion", {"-e", "mi", "-r", "8", "-lp", "2,8"}},
      {"declination", {"-e", "mi", "-r", "8", "-ld", "-60.2,-59.9"}},
      {"right ascension", {"-e", "mi", "-r", "8", "-la", "30,200"}},
      {"star numbers", {"-e", "mi", "-r", "8", "-li", "10500000,10900000"}},
  };
  // Every case uses the same six centres, so only the options differ between the cases.
  for (const Case& c : cases) expect_cones_match_reference(c.args, centres, c.name);
}

TEST(Cones, RightAscensionLimitThroughZeroAndAWindowThroughZero) {
  expect_cones_match_reference({"-e", "mi", "-rd", "0.4", "-la", "359.8,0.1"}, {{0.0, -60.0}, {359.9, -60.3}},
                               "a limits through RA 0");
}

// The reference is an unsorted, unlimited cone. Its distances are sorted by numeric value and cut
// to the first 10, then compared with vorn's -s r -m 10 listing. Each centre therefore needs at
// least 10 stars within the default radius.
TEST(Cones, SortedOutputKeepsTheNearestInOrder) {
  const std::vector<Centre> centres = centres_near_stars(5, 21);
  std::string input;
  for (Centre c : centres) input += position_text(c) + "\n";
  RunResult r = run_vorn({"-e", "mi", "-s", "r", "-m", "10"}, input);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<TargetAnswer> answers = split_targets(r.out);
  ASSERT_EQ(answers.size(), centres.size());
  for (size_t i = 0; i < centres.size(); ++i) {
    std::vector<std::string> want;
    for (const auto& [number, dist] : reference_cone({"-e", "mi"}, position_text(centres[i]))) {
      want.push_back(dist);
    }
    std::vector<std::string> got;
    // The text after " ; " on a record line is the distance, which is the value compared here.
    for (const auto& line : answers[i].records) got.push_back(line.substr(line.find(" ; ") + 3));
    auto by_value = [](const std::string& a, const std::string& b) { return std::stod(a) < std::stod(b); };
    std::sort(want.begin(), want.end(), by_value);
    ASSERT_GE(want.size(), 10u);
    want.resize(10);
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), by_value));
    EXPECT_EQ(got, want);
  }
}

// With -m 3 and no sort, the summary must say "out of 4": the scan stops at the first match beyond
// the limit instead of counting every match. The centre needs at least four stars inside the cone.
TEST(Cones, UnsortedOutputStopsAtTheFirstMatchBeyondTheLimit) {
  const Centre c = centres_near_stars(1, 5)[0];
  RunResult r = run_vorn({"-e", "mi", "-m", "3"}, position_text(c) + "\n");
  ASSERT_EQ(r.status, 0);
  std::vector<TargetAnswer> a = split_targets(r.out);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].records.size(), 3u);
  EXPECT_EQ(a[0].summary.rfind("#+++Truncated to 3 out of 4 matches (", 0), 0u) << a[0].summary;
}

// Only the printed position style changes, so the summary lines, with their match and test counts,
// must be the same for every style.
TEST(Cones, ThePositionStylesShowTheSameStars) {
  const Centre c = centres_near_stars(1, 3)[0];
  std::vector<std::string> summaries;
  for (const char* flags : {"m", "s", "d", "mi", "si", "i", "x"}) {
    RunResult r = run_vorn({"-e", flags}, position_text(c) + "\n");
    ASSERT_EQ(r.status, 0);
    std::vector<TargetAnswer> a = split_targets(r.out);
    ASSERT_EQ(a.size(), 1u);
    summaries.push_back(a[0].summary);
  }
  for (const std::string& s : summaries) EXPECT_EQ(s, summaries[0]);
}

}  // namespace

}  // namespace vorn
