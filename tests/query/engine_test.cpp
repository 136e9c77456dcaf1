// The engine in-process: a collecting sink against the command line's text,
// two contexts on two catalogues interleaved, and failures that come back
// as statuses.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "output/format.h"
#include "query/engine.h"
#include "support/test_support.h"

namespace vorn {
namespace {

// The record lines and figures a target hands to the sink.
struct Collected {
  // Each record formatted as the text writer would print it, one string per record.
  std::vector<std::string> lines;
  std::vector<std::string> messages;
  // Overwritten at each target end, so it holds the last target's figures.
  TargetSummary summary;
  // Counts target_begin calls; one target should give exactly one.
  int begins = 0;
};

// The sink keeps a pointer to c, so c must outlive every run_target call that uses it.
Sink collecting_sink(Collected& c) {
  Sink sink;
  sink.user = &c;
  sink.target_begin = [](void* u, TargetKind, const char*) {
    ++static_cast<Collected*>(u)->begins;
    return 0;
  };
  sink.record = [](void* u, const StarRecord& rec) {
    char line[kRecordLineMax];
    // format_record returns the length written, and the string is built from that length rather
    // than from a terminator.
    const int n = format_record(line, rec, 6);
    static_cast<Collected*>(u)->lines.emplace_back(line, static_cast<size_t>(n));
    // Returning 0 lets the engine go on to the next record; the stopping sink below shows a
    // nonzero return ends the target.
    return 0;
  };
  sink.target_end = [](void* u, const TargetSummary& s) {
    static_cast<Collected*>(u)->summary = s;
    return 0;
  };
  sink.message = [](void* u, MessageChannel, const char* text, size_t n) {
    static_cast<Collected*>(u)->messages.emplace_back(text, n);
  };
  return sink;
}

// The record lines of a listing (every line that is no comment).
std::vector<std::string> record_lines(const std::string& listing) {
  std::vector<std::string> lines;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    // Empty lines and lines starting with '#' (the header and summary) are dropped, leaving only
    // what the sink sees as records.
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

// Two small catalogues (zone 1 only) made with different seeds.
struct TwoCatalogues : ::testing::Test {
  // Builds both catalogues once for the suite with seeds 7 and 8, so the two hold different stars.
  static void SetUpTestSuite() {
    dirs = new TempDir[2];
    for (int i = 0; i < 2; ++i) {
      RunResult r = run_program({VORN_MKCAT_EXE, "-q", "-z", "1", "-s", std::to_string(7 + i), dirs[i].path});
      ASSERT_EQ(r.status, 0) << r.err;
    }
  }
  static void TearDownTestSuite() { delete[] dirs; }
  static TempDir* dirs;
};
TempDir* TwoCatalogues::dirs = nullptr;

struct Case {
  const char* name;
  std::vector<std::string> args;  // vorn's options and target
  // The same query as args, built directly for the engine, so both paths can be checked against
  // each other.
  Target target;
  const char* sort;
  int32_t max_records;
  double radius_deg;
  double box_deg;
  double epoch_year = 0;  // > 0: --epoch
};

const Case kCases[] = {
    {"centre", {"-rd", "0.2", "-c", "0 -89.8"}, center_target(0, -89.8), "", 100, 0.2, 0},
    {"box", {"-bd", "0.3", "-c", "40 -89.8"}, center_target(40, -89.8), "", 100, 0, 0.3},
    {"number", {"-i", "25"}, number_target(25), "", 100, 0, 0},
    {"range", {"-i", "20-60"}, range_target(20, 60), "", 100, 0, 0},
    {"zone", {"-z", "1", "-m", "300"}, zone_target(1), "", 300, 0, 0},
    {"whole sky", {"-whole", "-m", "50"}, whole_sky_target(), "", 50, 0, 0},
    {"sorted", {"-rd", "0.3", "-s", "m", "-m", "20", "-c", "100 -89.7"}, center_target(100, -89.7), "m", 20, 0.3, 0},
    {"truncated", {"-rd", "0.4", "-m", "5", "-c", "200 -89.6"}, center_target(200, -89.6), "", 5, 0.4, 0},
    {"centre at an epoch", {"--epoch", "2016", "-rd", "0.3", "-c", "100 -89.7"}, center_target(100, -89.7), "", 100,
     0.3, 0, 2016.0},
    {"range at an epoch", {"--epoch", "J1900.5", "-i", "20-60"}, range_target(20, 60), "", 100, 0, 0, 1900.5},
};

// Radius and box are set only when positive, and sort always, even when empty; callers reset the
// engine first so a prior case's radius or box does not carry over.
void configure(Engine& e, const Case& c) {
  if (c.radius_deg > 0) engine_set_radius(e, 0, c.radius_deg);
  if (c.box_deg > 0) engine_set_box(e, c.box_deg, c.box_deg);
  ASSERT_EQ(engine_set_sort(e, c.sort), 0);
  engine_set_max_records(e, c.max_records);
  if (c.epoch_year > 0) {
    ASSERT_EQ(engine_set_epoch(e, true, c.epoch_year), 0);
  }
}

TEST(EngineEpoch, YearsAreRoundedAndCheckedAsTheCommandLineReadsThem) {
  const struct {
    bool on;
    double year;
    int status;
    bool at_epoch;
    int32_t epoch;  // 0.001 yr
  } cases[] = {
      {true, 2016.0, 0, true, 2016000},    {true, 2016.0004, 0, true, 2016000}, {true, 2016.0006, 0, true, 2016001},
      {true, 0.0, 0, true, 0},             {true, 9999.999, 0, true, 9999999},  {true, 10000.0, -1, false, 0},
      {true, -0.001, -1, false, 0},        {true, std::nan(""), -1, false, 0},     {false, 2016.0, 0, false, 0},
  };
  Engine* e = engine_create(nullptr);
  ASSERT_NE(e, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    // Each case starts from a reset engine, so a refused year is checked against the unset epoch.
    engine_reset(*e);
    EXPECT_EQ(engine_set_epoch(*e, c.on, c.year), c.status);
    EXPECT_EQ(engine_settings(*e).at_epoch, c.at_epoch);
    EXPECT_EQ(engine_settings(*e).epoch, c.epoch);
  }
  // A refused year leaves the epoch set before it.
  ASSERT_EQ(engine_set_epoch(*e, true, 1991.25), 0);
  // 1e300 is out of range and refused; the 1991.25 set just before stays as 1991250.
  EXPECT_EQ(engine_set_epoch(*e, true, 1e300), -1);
  EXPECT_TRUE(engine_settings(*e).at_epoch);
  EXPECT_EQ(engine_settings(*e).epoch, 1991250);
  engine_destroy(e);
}

TEST_F(TwoCatalogues, CollectingSinkMatchesTheTextWriterForEveryTargetKind) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {VORN_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The command-line program is pointed at catalogue 0 through the VORNroot variable, the same
    // directory the engine opens.
    RunResult r = run_program(argv, "", {"VORNroot=" + dirs[0].path});
    Engine* e = engine_create(dirs[0].path.c_str());
    ASSERT_NE(e, nullptr);
    configure(*e, c);
    Collected got;
    EXPECT_EQ(run_target(*e, c.target, collecting_sink(got)), Status::kOk);
    engine_destroy(e);
    EXPECT_EQ(got.begins, 1);
    EXPECT_FALSE(got.lines.empty());
    EXPECT_EQ(got.lines, record_lines(r.out));
    // A truncated answer ends its listing with "#+++Truncated to ", any other with "#--- ".
    const std::string summary = got.summary.truncated ? "#+++Truncated to " : "#--- ";
    EXPECT_NE(r.out.find(summary), std::string::npos) << r.out;
  }
}

// Both engines stay open and alternate case by case; matching separate program runs shows neither
// context's state leaks into the other.
TEST_F(TwoCatalogues, TwoContextsInterleavedAnswerAsTwoSeparateRuns) {
  Engine* engines[2] = {engine_create(dirs[0].path.c_str()), engine_create(dirs[1].path.c_str())};
  std::vector<std::string> interleaved[2];
  for (const Case& c : kCases) {
    for (int i = 0; i < 2; ++i) {
      // Without the reset, the box or radius of an earlier case would remain, since configure sets
      // them only when positive.
      engine_reset(*engines[i]);
      configure(*engines[i], c);
      Collected got;
      ASSERT_EQ(run_target(*engines[i], c.target, collecting_sink(got)), Status::kOk);
      interleaved[i].insert(interleaved[i].end(), got.lines.begin(), got.lines.end());
    }
  }
  for (Engine* e : engines) engine_destroy(e);
  for (int i = 0; i < 2; ++i) {
    std::vector<std::string> separate;
    for (const Case& c : kCases) {
      std::vector<std::string> argv = {VORN_EXE};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      RunResult r = run_program(argv, "", {"VORNroot=" + dirs[i].path});
      const std::vector<std::string> lines = record_lines(r.out);
      separate.insert(separate.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(interleaved[i], separate) << "catalogue " << i;
  }
  // The differing seeds make the catalogues differ; equal output would mean both engines read one
  // catalogue.
  EXPECT_NE(interleaved[0], interleaved[1]) << "the two catalogues should differ";
}

TEST_F(TwoCatalogues, FailuresComeBackToTheCallerAsStatuses) {
  Engine* e = engine_create(dirs[0].path.c_str());
  ASSERT_NE(e, nullptr);
  // A radius wider than 45 degrees refuses the target, with its message.
  engine_set_radius(*e, 0, 50);
  Collected refused;
  // The refusal comes back as a status and one message to the sink, not as an exit.
  EXPECT_EQ(run_target(*e, center_target(0, -89.8), collecting_sink(refused)), Status::kRefused);
  ASSERT_EQ(refused.messages.size(), 1u);
  EXPECT_NE(refused.messages[0].find("too large"), std::string::npos);
  // The context goes on: a sink that refuses its first record stops the target.
  engine_set_radius(*e, 0, 0.2);
  Sink stopping;
  stopping.record = [](void*, const StarRecord&) { return -1; };
  // The record callback's -1 on the first record ends the target with kSinkStopped.
  EXPECT_EQ(run_target(*e, center_target(0, -89.8), stopping), Status::kSinkStopped);
  Collected after;
  // After both the refusal and the stop, the same context still answers a target normally.
  EXPECT_EQ(run_target(*e, center_target(0, -89.8), collecting_sink(after)), Status::kOk);
  EXPECT_FALSE(after.lines.empty());
  engine_destroy(e);
}

}  // namespace
}  // namespace vorn
