// The catalogue the end-to-end tests query, and the reference answers they
// compare the real executable with.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/record.h"
#include "support/test_support.h"

namespace vorn {

// Zones written by the generator (default configuration): 1-4 hold 18-byte
// records near the pole, 12 begins and 13 ends with empty chunks, 59-63 are
// dense mid-sky zones, 169 holds the last stars. Other zone files are absent.
extern const std::vector<int> kFixtureZones;

// The folder holding the fixture catalogue, written once per test program.
const std::string& fixture_root();
// Every star of the fixture, in catalogue order, as the store decodes it.
const std::vector<StarRecord>& fixture_stars();
// Every star of the fixture moved to `epoch` (0.001 yr) as vorn --epoch
// moves it; computed once per epoch.
const std::vector<StarRecord>& fixture_stars_at(int32_t epoch);
// The stars of one fixture zone.
std::vector<StarRecord> fixture_zone(int zone);

// Runs vorn with args and input, VORNroot set to the fixture root.
RunResult run_vorn(const std::vector<std::string>& args, const std::string& input = "");

// One target of a listing: its identification line, the comment lines of
// --epoch and --frame, its header line, record lines and summary line.
struct TargetAnswer {
  std::string ident;
  std::vector<std::string> notes;  // "#Epoch: ..." and "#ICRS Center: ..." lines
  std::string header;
  std::vector<std::string> records;
  std::string summary;
};
// Splits standard output into targets; lines that belong to no target
// (echoed comments) are collected in `other` when given.
std::vector<TargetAnswer> split_targets(const std::string& out, std::vector<std::string>* other = nullptr);

// What a record line written with the number column in the mas style shows:
// star number -> the text after " ; " (distance, or "x y"), empty when none.
std::map<int32_t, std::string> lines_by_number(const std::vector<std::string>& records);

// The answer a brute-force scan of every fixture star gives for a centre
// (a target line, read as vorn reads it), with the command line `args` read into the settings of an engine
// of its own the way vorn reads them: star number -> the distance (or x and y with -e x)
// text that vorn must print.
std::map<int32_t, std::string> reference_cone(const std::vector<std::string>& args, const std::string& centre);

// A cone centre in degrees, and its text as a target line ("%.7f %+.7f").
struct Centre {
  double ra, dec;
};
std::string position_text(Centre c);

// The stars that differ between two answers (number -> text after " ; "),
// or "" when they agree.
std::string describe_difference(const std::map<int32_t, std::string>& got,
                                const std::map<int32_t, std::string>& want);

// Runs every centre as one line of standard input with `args` (and no
// record limit) and compares each answer with reference_cone for the same
// options.
void expect_cones_match_reference(const std::vector<std::string>& args, const std::vector<Centre>& centres,
                                  const char* what);

}  // namespace vorn
