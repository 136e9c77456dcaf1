// Star numbers, zones and the whole sky through the real executable.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/query_loop.h"
#include "e2e/catalogue_fixture.h"
#include "output/format.h"
#include "store/store.h"

namespace vorn {

namespace {

// The same flags as `-e mi` in the tests, so `edit_record` produces the exact lines vorn prints.
constexpr int kMasWithNumber = kEditMas | kEditNumber;

// The record lines vorn must print for these stars with the flags "mi".
std::vector<std::string> expected_lines(const std::vector<StarRecord>& stars) {
  std::vector<std::string> lines;
  for (const StarRecord& s : stars) lines.push_back(edit_record(s, kMasWithNumber));
  return lines;
}

// Zone z holds stars `zone_start[z-1]` through `zone_start[z]-1`. A zone is skipped when that span
// cannot meet `[first, last]`. For `900..920`, zone 1 (up to 908) and zone 2 (from 909) both
// contribute. Only fixture zones are read, so stars in absent zones never appear.
std::vector<StarRecord> stars_numbered(int32_t first, int32_t last) {
  std::vector<StarRecord> out;
  for (int zone : kFixtureZones) {
    if (zone_start[zone - 1] > last || zone_start[zone] <= first) continue;
    for (const StarRecord& s : fixture_zone(zone)) {
      if (s.number >= first && s.number <= last) out.push_back(s);
    }
  }
  return out;
}

// Records a failure unless there is exactly one answer. It returns an empty answer when there are
// none, so later checks fail instead of indexing past the end.
TargetAnswer single_target(const RunResult& r) {
  std::vector<TargetAnswer> a = split_targets(r.out);
  EXPECT_EQ(a.size(), 1u) << r.out;
  return a.empty() ? TargetAnswer{} : a[0];
}

// The scan reads one record past the range before stopping, so tested is always matches + 1. Star
// 27425433 is the last, so nothing follows it and only 1 record is tested. The ident repeats the
// value as typed, comma form included.
TEST(NumberTargets, NumbersAndRangesFromTheCommandLineStopPastTheRange) {
  struct Case {
    std::string value;
    int32_t first, last;
    std::string summary;
  } cases[] = {
      {"1", 1, 1, "#--- 1 matches (2 tested)"},
      {"908", 908, 908, "#--- 1 matches (2 tested)"},       // last of zone 1
      {"909", 909, 909, "#--- 1 matches (2 tested)"},       // first of zone 2
      {"100-105", 100, 105, "#--- 6 matches (7 tested)"},
      {"900,920", 900, 920, "#--- 21 matches (22 tested)"},  // across a zone border
      {"27425433", 27425433, 27425433, "#--- 1 matches (1 tested)"},
  };
  for (const Case& c : cases) {
    RunResult r = run_vorn({"-e", "mi", "-i", c.value});
    ASSERT_EQ(r.status, 0) << c.value << r.err;
    TargetAnswer a = single_target(r);
    EXPECT_EQ(a.ident, "#VORN " + c.value);
    EXPECT_EQ(a.records, expected_lines(stars_numbered(c.first, c.last))) << c.value;
    EXPECT_EQ(a.summary, c.summary) << c.value;
  }
}

TEST(NumberTargets, NumbersFromTheInputAreOnlyRejectedPastTheRange) {
  // Without a value after -i the scan runs on through the catalogue: here it
  // reads to the end of zone 4 and stops at the absent zone 5.
  RunResult r = run_vorn({"-e", "mi", "-i"}, "100-105\n");
  ASSERT_EQ(r.status, kExitCatalogueFault);
  TargetAnswer a = single_target(r);
  EXPECT_EQ(a.records, expected_lines(stars_numbered(100, 105)));
  // For example, starting at 100 the tested stars run through zone 4's last star,
  // `zone_start[4]-1`. That is `zone_start[4] - 100` records.
  EXPECT_EQ(a.summary, "#--- 6 matches (" + std::to_string(zone_start[4] - 100) + " tested)");
  EXPECT_NE(r.err.find("z005.bin"), std::string::npos) << r.err;
}

TEST(NumberTargets, BadAndUnreachableNumbersAreReportedAndTheRunGoesOn) {
  RunResult r = run_vorn({"-e", "mi", "-i"}, "0\n27425434\n5000000\n909\n");
  // Only the absent zone 58 is a catalogue fault; numbers outside the
  // catalogue are the user's.
  ASSERT_EQ(r.status, kExitCatalogueFault);
  std::vector<TargetAnswer> a = split_targets(r.out);
  ASSERT_EQ(a.size(), 4u);
  // Targets 0, 27425434 and the star in zone 58 each give an empty answer with nothing tested.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(a[i].records.empty());
    EXPECT_EQ(a[i].summary, "#--- 0 matches (0 tested)");
  }
  EXPECT_EQ(a[3].records.size(), 1u);
  // The bad number is printed as eight zero-padded digits.
  EXPECT_NE(r.err.find("++++Bad VORN1 number 00000000, should be <27425434\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("++++Bad VORN1 number 27425434, should be <27425434\n"), std::string::npos);
  EXPECT_NE(r.err.find("z058.bin"), std::string::npos) << "star 5000000 lies in the absent zone 58";
}

// With the zone given after `-z`, matches equal tested equal the zone's size. The listing does not
// run on into the next zone, unlike a zone read from input.
TEST(ZoneTargets, AZoneGivenWithZIsListedWholeAndAlone) {
  for (int zone : {1, 12, 13}) {
    const std::vector<StarRecord> stars = fixture_zone(zone);
    RunResult r = run_vorn({"-e", "mi", "-m", "1000000", "-z", std::to_string(zone)});
    ASSERT_EQ(r.status, 0) << r.err;
    TargetAnswer a = single_target(r);
    EXPECT_EQ(a.ident, "#VORN Zone " + std::to_string(zone));
    EXPECT_EQ(a.records, expected_lines(stars)) << "zone " << zone;
    EXPECT_EQ(a.summary, "#--- " + std::to_string(stars.size()) + " matches (" + std::to_string(stars.size()) +
                             " tested)");
  }
}

// Zone 3 runs on into zone 4. It then fails at the absent zone 5, which sets the catalogue-fault
// status.
TEST(ZoneTargets, AZoneFromTheInputRunsOnIntoTheFollowingZones) {
  RunResult r = run_vorn({"-e", "mi", "-m", "1000000", "-z"}, "3\n");
  ASSERT_EQ(r.status, kExitCatalogueFault);
  TargetAnswer a = single_target(r);
  std::vector<StarRecord> stars = fixture_zone(3);
  std::vector<StarRecord> z4 = fixture_zone(4);
  stars.insert(stars.end(), z4.begin(), z4.end());
  EXPECT_EQ(a.records, expected_lines(stars));
  EXPECT_NE(r.err.find("z005.bin"), std::string::npos);
}

// Under `-m 5`, each zone 3 answer restarts at the zone's first star. Each stops after testing the
// sixth match. Target 2, zone 2, is not checked.
TEST(ZoneTargets, TheSameZoneTwiceIsListedFromItsStartBothTimes) {
  RunResult r = run_vorn({"-e", "mi", "-m", "5", "-z"}, "3\n3\n2\n3\n");
  ASSERT_EQ(r.status, 0);
  std::vector<TargetAnswer> a = split_targets(r.out);
  ASSERT_EQ(a.size(), 4u);
  const std::vector<std::string> first_five = expected_lines(stars_numbered(zone_start[2], zone_start[2] + 4));
  for (int i : {0, 1, 3}) {
    EXPECT_EQ(a[i].records, first_five) << "target " << i;
    EXPECT_EQ(a[i].summary, "#+++Truncated to 5 out of 6 matches (6 tested)");
  }
}

// Zones 7 and 0 are both reported by their file names and answered with nothing tested. Zone 1
// then still gives its 2 records.
TEST(ZoneTargets, AnAbsentZoneIsReportedAndTheRunGoesOn) {
  RunResult r = run_vorn({"-e", "mi", "-m", "2", "-z"}, "7\n0\n1\n");
  ASSERT_EQ(r.status, kExitCatalogueFault);
  std::vector<TargetAnswer> a = split_targets(r.out);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].summary, "#--- 0 matches (0 tested)");
  EXPECT_EQ(a[1].summary, "#--- 0 matches (0 tested)");
  EXPECT_EQ(a[2].records.size(), 2u);
  EXPECT_NE(r.err.find("z007.bin"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("z000.bin"), std::string::npos) << r.err;
}

// `-whole` reads no targets, so the input line yields no answer of its own.
TEST(WholeSky, TheWalkStartsAtStarOneAndStopsAfterTheLimit) {
  RunResult r = run_vorn({"-whole", "-e", "mi", "-m", "5"}, "ignored input\n");
  ASSERT_EQ(r.status, 0);
  TargetAnswer a = single_target(r);
  EXPECT_EQ(a.ident, "#VORN (whole)");
  EXPECT_EQ(a.records, expected_lines(stars_numbered(1, 5)));
  EXPECT_EQ(a.summary, "#+++Truncated to 5 out of 6 matches (6 tested)");
}

TEST(WholeSky, DeclinationLimitsSearchOnlyTheirBand) {
  RunResult r = run_vorn({"-whole", "-e", "mi", "-m", "1000000", "-ld", "-89.9,-89.5"});
  ASSERT_EQ(r.status, 0) << r.err;
  TargetAnswer a = single_target(r);
  std::vector<std::string> want;
  std::vector<StarRecord> polar = fixture_zone(1);
  for (const StarRecord& s : fixture_zone(2)) polar.push_back(s);
  for (const StarRecord& s : polar) {
    if (s.spd >= 360000 && s.spd <= 1800000) want.push_back(edit_record(s, kMasWithNumber));
  }
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(std::multiset<std::string>(a.records.begin(), a.records.end()),
            std::multiset<std::string>(want.begin(), want.end()));
}

// The lines of `text` that begin with `prefix`.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // `rfind(prefix, 0) == 0` is a starts-with test.
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  }
  return out;
}

// The zones in the order the traversal opened them (repeats folded).
std::vector<std::string> zones_visited(const std::string& out) {
  std::vector<std::string> zones;
  for (const std::string& line : lines_starting(out, "#...vorn_zopen(")) {
    // `"#...vorn_zopen("` is 15 characters long, so the next 4 characters are the zone name, such
    // as `z059`.
    zones.push_back(line.substr(15, 4));
  }
  // `std::unique` folds only adjacent repeats, so a zone reopened after another stays listed
  // twice.
  zones.erase(std::unique(zones.begin(), zones.end()), zones.end());
  return zones;
}

// The RA range's lower bound exceeds its upper bound, so it wraps past zero and is searched as
// three slices. Each of zones 59 to 63 searches all three, giving 15 slices. With `-s r` the slice
// order and zone order change: zone 61 comes first, then 60, 62, 59 and 63.
TEST(Traversal, TheWorkedExampleSearchesFifteenSlicesInBothOrders) {
  const std::string s0 = "....Search RA [1290598903,1291845631]";
  const std::string s1 = "....Search RA [1291845632,1308622847]";
  const std::string s2 = "....Search RA [0,9001097]";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> slices;
    std::vector<std::string> zones;
  } cases[] = {
      {{"-v", "-rd", "1", "-m", "1000000"}, {s0, s1, s2}, {"z059", "z060", "z061", "z062", "z063"}},
      {{"-v", "-rd", "1", "-s", "r"}, {s1, s0, s2}, {"z061", "z060", "z062", "z059", "z063"}},
  };
  for (const Case& c : cases) {
    RunResult r = run_vorn(c.args, "0.5 -60\n");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> want;
    // Every zone repeats the same slice order, 5 × 3 = 15 expected lines.
    for (int zone = 0; zone < 5; ++zone) want.insert(want.end(), c.slices.begin(), c.slices.end());
    EXPECT_EQ(lines_starting(r.err, "....Search RA"), want);
    EXPECT_EQ(zones_visited(r.out), c.zones);
    // The one target prints one centre line and one range line, which show the wrapped `ra`
    // bounds.
    EXPECT_EQ(lines_starting(r.out, "#....vorn_center"),
              std::vector<std::string>{"#....vorn_center(0.50000, -60.00000) maxrad=1.00000, limits_10mas:"});
    EXPECT_EQ(lines_starting(r.out, "#....       ra="),
              std::vector<std::string>{"#....       ra=[1290598903,9001097] sd=[104400000,111600000]"});
  }
}

}  // namespace

}  // namespace vorn
