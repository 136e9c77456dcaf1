// The engine's setters seen by a front end: a box, and zone and number
// targets bounded as the command line bounds "-z N" and "-i N".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/catalogue_fixture.h"
#include "query/engine.h"

namespace vorn {

namespace {

struct Collected {
  std::vector<int32_t> numbers;
};

int keep_number(void* user, const StarRecord& rec) {
  static_cast<Collected*>(user)->numbers.push_back(rec.number);
  return 0;
}

struct Answer {
  std::vector<int32_t> numbers;
  TargetSummary summary;
  Status status = Status::kOk;
};

template <typename Setup>
Answer run_engine(const Target& target, Setup setup) {
  Engine* engine = engine_create(fixture_root().c_str());
  EXPECT_NE(engine, nullptr);
  engine_set_max_records(*engine, 10000000);
  setup(*engine);
  Collected collected;
  Sink sink;
  sink.user = &collected;
  sink.record = keep_number;
  Answer a;
  a.status = run_target(*engine, target, sink, &a.summary);
  a.numbers = collected.numbers;
  engine_destroy(engine);
  return a;
}

std::vector<int32_t> numbers_of(const std::vector<std::string>& records) {
  std::vector<int32_t> out;
  for (const std::string& line : records) out.push_back(static_cast<int32_t>(strtol(line.c_str(), nullptr, 10)));
  return out;
}

}  // namespace

TEST(EngineSetters, BoxRowsAreTestedWithoutAnyOtherLimit) {
  // A box set through engine_set_box alone was searched as a circle: its x
  // and y rows were made active but never entered the rows the filter tests.
  const Answer a = run_engine(center_target(187.5, -59.75), [](Engine& e) { engine_set_box(e, 0.2, 0.1); });
  const RunResult r = run_vorn({"-e", "mi", "-bd", "0.2,0.1", "-m", "10000000", "-c", "187.5", "-59.75"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<TargetAnswer> t = split_targets(r.out);
  ASSERT_EQ(t.size(), 1u);
  ASSERT_FALSE(t[0].records.empty());
  EXPECT_EQ(a.numbers, numbers_of(t[0].records));
}

TEST(EngineSetters, ZoneOnlyListsItsZoneAndStopsThere) {
  std::vector<int32_t> zone;
  for (const StarRecord& rec : fixture_zone(60)) zone.push_back(rec.number);
  const Answer alone = run_engine(zone_target(60), [](Engine& e) { engine_set_zone_only(e, true); });
  EXPECT_EQ(alone.numbers, zone);
  EXPECT_EQ(alone.summary.tested, static_cast<int32_t>(zone.size()));
  // Without it a zone target lists on into the next zone, as zone targets
  // read from the input do.
  const Answer on = run_engine(zone_target(60), [](Engine&) {});
  EXPECT_GT(on.numbers.size(), zone.size());
}

TEST(EngineSetters, NumberStopEndsTheWalkAfterTheRange) {
  const int32_t first = fixture_zone(61).front().number;
  const Target range = range_target(first, first + 9);
  const Answer stop = run_engine(range, [](Engine& e) { engine_set_number_stop(e, true); });
  const Answer on = run_engine(range, [](Engine&) {});
  EXPECT_EQ(stop.numbers.size(), 10u);
  EXPECT_EQ(stop.numbers, on.numbers);
  // The stop reads one star past the range; without it the walk counts the
  // rest of the catalogue as tested.
  EXPECT_EQ(stop.summary.tested, 11);
  EXPECT_GT(on.summary.tested, stop.summary.tested);
}

}  // namespace vorn
