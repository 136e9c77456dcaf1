// Hostile command lines and input through the real executable: numbers far
// outside every range, endless centres, lines of megabytes, NUL bytes and
// binary garbage. Each run ends with the status its case calls for, prints
// nothing but its messages on standard error, and frames every target it
// runs; the sanitizer build runs the same cases with every float-to-integer
// conversion checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/query_loop.h"
#include "e2e/hostile_catalogue.h"
#include "support/test_support.h"

namespace vorn {

namespace {

RunResult vorn(const std::vector<std::string>& args, const std::string& input = "") {
  std::vector<std::string> argv = {VORN_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, input, {"VORNroot=" + zone1().root});
}

int count_prefix(const std::string& out, const std::string& prefix) {
  int n = 0;
  for (const std::string& line : lines_of(out)) {
    if (line.rfind(prefix, 0) == 0) ++n;
  }
  return n;
}

const char kNothingRead[] = "#--- 0 matches (0 tested)";

// The summary of a cone at the pole whose radius stays inside zone 1: every
// star of the zone is read, and those within the radius match.
std::string pole_cone_summary(int32_t radius_mas) {
  int matches = 0;
  for (const StarRecord& s : zone1().stars) matches += s.spd <= radius_mas ? 1 : 0;
  return "#--- " + std::to_string(matches) + " matches (908 tested)";
}

// A run that ends normally: status 0 (or `status`, for a run that meets a
// zone file the fixture lacks), every target framed by its summary.
void expect_targets_run(const RunResult& r, int targets, const std::string& what, int status = 0) {
  EXPECT_EQ(r.status, status) << what << "\n" << r.err;
  EXPECT_TRUE(only_messages(r.err)) << what << "\n" << r.err;
  EXPECT_EQ(count_prefix(r.out, "#--- ") + count_prefix(r.out, "#+++"), targets) << what;
}

TEST(HostileCommandLine, HugeAndOddNumbersEndInAKnownWay) {
  const std::string too_large = "****\aRadius [180.00000]deg or Box [0.00000x0.00000] too large\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string summary;  // the last line of standard output, or the message when status is 1
  } cases[] = {
      // A count beyond 32 bits is held at the largest: the whole zone is listed.
      {{"-m", "99999999999", "-z", "1"}, 0, "#--- 908 matches (908 tested)"},
      {{"-m", "99999999999", "-s", "m", "-z", "1"}, 0, "#--- 908 matches (908 tested)"},
      {{"-m", "-99999999999", "-z", "1"}, 0, "#+++Truncated to 1 out of 2 matches (2 tested)"},
      // Limits far outside 32 bits turn into the out-of-range mark, which no
      // star can match.
      {{"-lm", "99999999999", "-z", "1"}, 0, "#--- 0 matches (908 tested)"},
      {{"-lm", "-99999999999,99999999999", "-z", "1"}, 0, "#--- 0 matches (908 tested)"},
      {{"-li", "99999999999", "-z", "1"}, 0, "#--- 0 matches (908 tested)"},
      {{"-lp", "99999999999", "-z", "1"}, 0, "#--- 0 matches (908 tested)"},
      // The exponent weighs in the value but ends the number: 1e400 reads as
      // an infinite minimum, a separator "e" and a maximum of 400.
      {{"-lm", "1e400", "-m", "2000", "-z", "1"}, 0, "#--- 908 matches (908 tested)"},
      {{"-lx", "1e400", "-z", "1"}, 0, "#--- 0 matches (908 tested)"},
      // Declination limits beyond every band: nothing is read at all.
      {{"-ld", "99999999999", "-c", "0 -90"}, 0, kNothingRead},
      {{"-ld", "-99999999999", "-c", "0 -90"}, 0, kNothingRead},
      // An infinite inner radius, a separator "e" and 400 arcseconds.
      {{"-rs", "1e400", "-c", "0 -90"}, 0, pole_cone_summary(400000)},
      {{"-rd", "nan", "-c", "0 -90"}, 0, pole_cone_summary(450000)},
      {{"-r", "-5", "-c", "0 -90"}, 1, too_large},
      {{"-rd", "1e400", "-c", "0 -90"}, 1, "****\aRadius [400.00000]deg or Box [0.00000x0.00000] too large\n"},
      {{"-rd", "99999999999", "-c", "0 -90"}, 1,
       "****\aRadius [99999999999.00000]deg or Box [0.00000x0.00000] too large\n"},
      // A width that underflows to 0 and a height of -400 arcminutes: no
      // box and no radius, so the target is the whole sphere and refused.
      {{"-b", "1e-400", "-c", "0 -90"}, 1, "****\aRadius [180.00000]deg or Box [0.00000x-3.33333] too large\n"},
      {{"-z", "99999999999"}, 0, kNothingRead},
      {{"-i", "99999999999"}, 0, kNothingRead},
      {{"-i", "-5"}, 0, kNothingRead},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    RunResult r = vorn(c.args);
    EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
    EXPECT_TRUE(only_messages(r.err)) << what << "\n" << r.err;
    if (c.status == 0) {
      std::vector<std::string> out = lines_of(r.out);
      ASSERT_FALSE(out.empty()) << what;
      EXPECT_EQ(out.back(), c.summary) << what;
    } else {
      EXPECT_EQ(r.err, c.summary) << what;
    }
  }
}

TEST(HostileCommandLine, ThousandsOfCentreArgumentsMakeOneCentre) {
  // 5000 further components of the declination, each a sixtieth of the one
  // before: the centre stays near the pole, inside zone 1.
  std::vector<std::string> args = {"-c", "0", "-89.9"};
  std::string centre = "0 -89.9";
  for (int i = 0; i < 5000; ++i) {
    args.push_back("1");
    centre += " 1";
  }
  RunResult r = vorn(args);
  expect_targets_run(r, 1, "-c with 5000 arguments");
  EXPECT_EQ(count_prefix(r.out, "#Center: " + centre), 1);
}

TEST(HostileInput, PositionsFarOutsideTheSkyReadNothingOrTheirReducedPlace) {
  struct Case {
    const char* line;
    const char* summary;
  } cases[] = {
      // A right ascension of 1e30 degrees names a real place: its remainder
      // of 360 degrees, near the pole all the same.
      {"1e30 -89.9", nullptr},
      {"1e30, -89.9", nullptr},
      // An infinite right ascension or declination names no place.
      {"1e400 -89.9", kNothingRead},
      {"0 -1e400", kNothingRead},
      // Declinations beyond the poles: no band holds a star.
      {"0 +100", kNothingRead},
      {"0 -1000", kNothingRead},
      {"0 +1e30", kNothingRead},
      {"99999999999:99999999999:99999999999 -89:99999999999", nullptr},
  };
  for (const Case& c : cases) {
    RunResult r = vorn({"-rd", "0.1"}, std::string(c.line) + "\n");
    expect_targets_run(r, 1, c.line);
    if (c.summary != nullptr) {
      EXPECT_EQ(lines_of(r.out).back(), c.summary) << c.line;
    }
  }
}

TEST(HostileInput, LinesOfMegabytesAreTakenInPiecesOfTheLineBuffer) {
  constexpr size_t kPiece = 16383;
  // Two megabytes of digits and then a short line: every piece is a target.
  const std::string long_line(2 * 1024 * 1024, '7');
  const int pieces = static_cast<int>((long_line.size() + kPiece - 1) / kPiece);
  struct Case {
    std::vector<std::string> args;
    const char* frame;
  } cases[] = {
      {{"-rd", "0.1"}, "#Center: "},
      {{"-i"}, "#VORN "},
      {{"-z"}, "#VORN Zone "},
  };
  for (const Case& c : cases) {
    RunResult r = vorn(c.args, long_line + "\n0\n");
    expect_targets_run(r, pieces + 1, c.frame);
    EXPECT_EQ(count_prefix(r.out, std::string(c.frame) + std::string(kPiece, '7')), pieces - 1) << c.frame;
  }
}

TEST(HostileInput, NulBytesAndBinaryGarbageAreTargetsLikeAnyOther) {
  using namespace std::string_literals;
  // Six lines: text after a NUL, bytes above 127, NULs alone, an escape
  // sequence, and all 256 byte values, whose line end splits them in two.
  std::string garbage = "0 -89.9\0 after a NUL\n"s + "\xff\xfe\x01\x02\x80 -89.9\r\n"s + "\0\0\0\n"s +
                        "\x1b[2J\t\x7f\n"s;
  for (int b = 0; b < 256; ++b) garbage += static_cast<char>(b);
  garbage += "\n";
  struct Case {
    std::vector<std::string> args;
    int targets;
  } cases[] = {
      {{"-rd", "0.1"}, 6},
      {{"-m", "3", "-i"}, 6},
      {{"-m", "3", "-z"}, 6},
  };
  for (const Case& c : cases) {
    RunResult r = vorn(c.args, garbage);
    expect_targets_run(r, c.targets, c.args.back());
  }
}

TEST(HostileInput, ALastLineWithoutLineEndIsStillATarget) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int targets;
    int status = 0;
  } cases[] = {
      {{"-rd", "0.1"}, "0 -89.9", 1},
      {{"-rd", "0.1"}, "0 -89.9\n0 -89.8", 2},
      // The number walk tests on past star 12, into zone 2, which is absent.
      {{"-i"}, "12", 1, kExitCatalogueFault},
      {{"-m", "3", "-z"}, "1", 1},
      {{"-rd", "0.1"}, "0 -89.9\nquit", 1},
      {{"-rd", "0.1"}, "# a comment at the end", 0},
  };
  for (const Case& c : cases) {
    RunResult r = vorn(c.args, c.input);
    expect_targets_run(r, c.targets, c.input, c.status);
  }
}

}  // namespace

}  // namespace vorn
