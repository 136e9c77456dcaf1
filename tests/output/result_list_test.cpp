#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "output/format.h"
#include "output/fresh_state.h"
#include "core/console.h"
#include "core/run_state.h"
#include "output/result_list.h"
#include "support/test_support.h"

namespace vorn {

namespace {

// A run with the number column first, so that printed lines name their star.
class ResultListTest : public ::testing::Test, public TestEngine {
 protected:
  void SetUp() override { reset_test_state(*this); }
  void TearDown() override { reset_test_state(*this); }

  // Sorted mode on `keys`, max_records `max`, and the pool reserved.
  void sorted(const char* keys, int32_t max) {
    ASSERT_EQ(set_sort_keys(run, keys), 0);
    start(max);
    ASSERT_EQ(reserve_result_pool(out, max), 0);
  }
  void start(int32_t max) {
    settings.max_records = max;
    settings.edit_flags = kEditNumber | kEditMas;
    build_active_rows(run);
    reset_counters(out);
  }

  static StarRecord star(int32_t number, int16_t mag, int32_t spd = 300000000) {
    StarRecord r = example_star();
    r.number = number;
    r.mag = mag;
    r.spd = spd;
    r.dist = -1;
    return r;
  }

  // Offers the records in order, as a walk would, until one asks to stop;
  // returns how many were offered.
  int offer(std::vector<StarRecord> recs) {
    int offered = 0;
    for (StarRecord& r : recs) {
      ++offered;
      if (accept_record(out, &r) < 0) break;
    }
    return offered;
  }

  // The star numbers of the lines written since the last call.
  static std::vector<int32_t> printed_numbers() {
    std::vector<int32_t> numbers;
    std::istringstream lines(out_take_buffered());
    for (std::string line; std::getline(lines, line);) numbers.push_back(std::stoi(line.substr(0, 8)));
    return numbers;
  }

  void expect_counters(int32_t matches, int32_t truncated, int32_t kept) {
    EXPECT_EQ(counters.matches, matches);
    EXPECT_EQ(counters.truncated, truncated);
    EXPECT_EQ(counters.kept, kept);
  }
};

using Numbers = std::vector<int32_t>;

TEST_F(ResultListTest, UnsortedPrintsAtOnceAndStopsAtTheFirstMatchBeyondMax) {
  start(3);
  const int offered = offer({star(1, 500), star(2, 400), star(3, 300), star(4, 200), star(5, 100)});
  EXPECT_EQ(offered, 4);
  EXPECT_EQ(printed_numbers(), (Numbers{1, 2, 3}));
  expect_counters(4, 1, 3);
}

TEST_F(ResultListTest, SortedKeepsTheLowestInEitherDirection) {
  struct Case {
    const char* keys;
    int32_t max;
    Numbers printed;
    int32_t truncated;
  } cases[] = {
      {"m", 3, {5, 4, 3}, 2},
      {"+m", 3, {5, 4, 3}, 2},
      {"-m", 3, {1, 2, 3}, 2},
      {"m", 1, {5}, 4},
      {"-m", 1, {1}, 4},
      {"m", 10, {5, 4, 3, 2, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " max " + std::to_string(c.max));
    reset_test_state(*this);
    sorted(c.keys, c.max);
    // Magnitudes fall with the number: star 5 is the brightest.
    EXPECT_EQ(offer({star(3, 300), star(1, 500), star(5, 100), star(2, 400), star(4, 200)}), 5);
    EXPECT_TRUE(out_take_buffered().empty()) << "sorted mode prints nothing before print_results";
    deliver_results(out);
    EXPECT_EQ(printed_numbers(), c.printed);
    expect_counters(5, c.truncated, std::min<int32_t>(5, c.max));
  }
}

TEST_F(ResultListTest, FullListDropsARecordEqualToTheGreatestKept) {
  sorted("m", 2);
  offer({star(1, 100), star(2, 200)});
  StarRecord equal = star(3, 200);
  EXPECT_EQ(insert_result(out, equal), 0);
  expect_counters(2, 1, 2);
  deliver_results(out);
  EXPECT_EQ(printed_numbers(), (Numbers{1, 2}));
}

// Equal records: the walk puts a new record before the equal ones it meets
// (printed after them), the shortcut through the last-inserted node right
// after that node (printed just before it). Later sort keys never break ties.
TEST_F(ResultListTest, TiesFollowTheInsertionSteps) {
  struct Case {
    const char* keys;
    std::vector<StarRecord> arrivals;
    int32_t max;
    Numbers printed;
  } cases[] = {
      // Every record ties with the last-inserted tail: reverse arrival.
      {"md", {star(1, 5, 3), star(2, 5, 1), star(3, 5, 2)}, 10, {3, 2, 1}},
      // All equal and full: the first max matches, the last of them first.
      {"m", {star(1, 5), star(2, 5), star(3, 5), star(4, 5)}, 2, {2, 1}},
      // 3 is walked in from 2 and lands before the equal 1; 4 ties with 3.
      {"m", {star(1, 1), star(2, 2), star(3, 1), star(4, 1)}, 10, {1, 4, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    reset_test_state(*this);
    sorted(c.keys, c.max);
    offer(c.arrivals);
    deliver_results(out);
    EXPECT_EQ(printed_numbers(), c.printed);
  }
}

TEST_F(ResultListTest, EmptyTargetPrintsNothing) {
  sorted("m", 5);
  deliver_results(out);
  EXPECT_TRUE(out_take_buffered().empty());
  expect_counters(0, 0, 0);
}

TEST_F(ResultListTest, ListIsReusedFromTheStartForTheNextTarget) {
  sorted("m", 2);
  offer({star(1, 100), star(2, 200), star(3, 300)});
  deliver_results(out);
  EXPECT_EQ(printed_numbers(), (Numbers{1, 2}));
  reset_counters(out);
  offer({star(7, 700), star(6, 600)});
  deliver_results(out);
  EXPECT_EQ(printed_numbers(), (Numbers{6, 7}));
  expect_counters(2, 0, 2);
}

TEST_F(ResultListTest, KeyPComputesTheTotalMotionOnceAndCarriesIt) {
  ASSERT_EQ(set_sort_keys(run, "p"), 0);
  StarRecord a = star(1, 0), b = star(2, 0), c = star(3, 0);
  a.pm_ra = 30, a.pm_dec = 40;  // 50
  b.pm_ra = -50, b.pm_dec = 0;  // 50
  c.pm_ra = 3, c.pm_dec = 3;    // 4 (4.24 plus one half, truncated)
  EXPECT_EQ(compare_records(run, &a, &b), 0);
  EXPECT_EQ(a.pm_total, 50);
  EXPECT_EQ(b.pm_total, 50);
  EXPECT_EQ(compare_records(run, &c, &a), -46);
  // A value already computed is taken as it stands.
  c.pm_total = 60;
  EXPECT_EQ(compare_records(run, &c, &a), 10);
  ASSERT_EQ(set_sort_keys(run, "-p"), 0);
  EXPECT_EQ(compare_records(run, &c, &a), -10);
}

TEST_F(ResultListTest, CompareUsesTheWholeFieldRange) {
  struct Case {
    const char* keys;
    void (*set)(StarRecord*, int32_t);
    int32_t lo, hi;
  } cases[] = {
      {"o", [](StarRecord* r, int32_t v) { r->nobs = static_cast<uint8_t>(v); }, 1, 200},
      {"c", [](StarRecord* r, int32_t v) { r->ncat = static_cast<uint8_t>(v); }, 2, 250},
      {"m", [](StarRecord* r, int32_t v) { r->mag = static_cast<int16_t>(v); }, -500, 2000},
      {"a", [](StarRecord* r, int32_t v) { r->ra = v; }, 0, 1295999999},
      {"d", [](StarRecord* r, int32_t v) { r->spd = v; }, 0, 648000000},
      {"e", [](StarRecord* r, int32_t v) { r->epoch = v; }, 1990000, 2010000},
      {"i", [](StarRecord* r, int32_t v) { r->number = v; }, 1, 27425433},
      {"r", [](StarRecord* r, int32_t v) { r->dist = v; }, -1, 162000000},
      {"x", [](StarRecord* r, int32_t v) { r->x = v; }, kNotProjected, 206264806},
      {"y", [](StarRecord* r, int32_t v) { r->y = v; }, -206264806, 206264806},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_EQ(set_sort_keys(run, c.keys), 0);
    StarRecord lo = star(1, 0), hi = star(2, 0);
    c.set(&lo, c.lo);
    c.set(&hi, c.hi);
    EXPECT_EQ(compare_records(run, &lo, &hi), c.lo - c.hi);
    EXPECT_EQ(compare_records(run, &hi, &lo), c.hi - c.lo);
    EXPECT_EQ(compare_records(run, &lo, &lo), 0);
  }
}

TEST_F(ResultListTest, CompareDoesNotWrapOnDifferencesBeyond32Bits) {
  ASSERT_EQ(set_sort_keys(run, "e"), 0);
  StarRecord lo = star(1, 0), hi = star(2, 0);
  lo.epoch = INT32_MIN;
  hi.epoch = INT32_MAX;
  EXPECT_LT(compare_records(run, &lo, &hi), 0);
  EXPECT_GT(compare_records(run, &hi, &lo), 0);
  ASSERT_EQ(set_sort_keys(run, "-e"), 0);
  EXPECT_GT(compare_records(run, &lo, &hi), 0);
}

// The list against a full sort of every match: thousands of records on a few
// distinct keys, in both directions, with lists below, at and above the size
// where random probes start, and a pool that has to grow.
TEST_F(ResultListTest, MatchesAFullSortOfAllMatches) {
  struct Case {
    const char* keys;
    int32_t max;
    int distinct_keys;
    bool grow_pool;
  } cases[] = {
      {"m", 1, 40, false},    {"m", 255, 40, false},  {"-m", 256, 40, false}, {"m", 700, 40, false},
      {"-m", 700, 5, false},  {"m", 3000, 300, false}, {"m", 6000, 40, false}, {"-m", 2500, 3000, true},
      {"m", 999999999, 7, true},
  };
  std::mt19937 rng(99);
  const int kRecords = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " max " + std::to_string(c.max));
    reset_test_state(*this);
    ASSERT_EQ(set_sort_keys(run, c.keys), 0);
    start(c.max);
    if (c.grow_pool) {
      release_result_pool(out);
    } else {
      ASSERT_EQ(reserve_result_pool(out, c.max), 0);
    }
    std::vector<StarRecord> recs;
    std::vector<int> key_of(kRecords + 1);
    for (int32_t i = 1; i <= kRecords; ++i) {
      const int16_t mag = static_cast<int16_t>(rng() % static_cast<unsigned>(c.distinct_keys));
      // Runs in and against sort order, as the shortcut expects, between random stretches.
      recs.push_back(star(i, (i / 500) % 3 == 0 ? mag : static_cast<int16_t>((i / 500) % 3 == 1 ? i % 97 : -i % 97)));
      key_of[i] = recs.back().mag;
    }
    EXPECT_EQ(offer(recs), kRecords);
    deliver_results(out);
    const Numbers printed = printed_numbers();

    std::vector<int> want;
    for (const StarRecord& r : recs) want.push_back(r.mag);
    if (c.keys[0] == '-') {
      std::sort(want.begin(), want.end(), std::greater<int>());
    } else {
      std::sort(want.begin(), want.end());
    }
    want.resize(std::min<size_t>(want.size(), static_cast<size_t>(c.max)));
    std::vector<int> got;
    for (int32_t n : printed) got.push_back(key_of[n]);
    EXPECT_EQ(got, want);
    Numbers distinct = printed;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "a record printed twice";
    const int32_t kept = std::min<int32_t>(kRecords, c.max);
    expect_counters(kRecords, kRecords - kept, kept);
  }
}

// With a -whole sized limit the pool grows as records arrive; when memory is
// refused the insertion fails with a message and the no-memory fault instead
// of crashing or ending the process.
TEST_F(ResultListTest, RefusedMemoryFailsTheInsertionWithAMessage) {
#ifdef VORN_TEST_UNDER_ASAN
  GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
#else
  EXPECT_EXIT(
      {
        sorted("i", 999999999);
        release_result_pool(out);
        // Room for about a million more nodes than the process holds now.
        hold_address_space(32ul << 20);
        StarRecord r = star(1, 0);
        for (int32_t i = 1; i < 100000000; ++i) {
          r.number = i;
          if (insert_result(out, r) < 0) exit(run.fault == Status::kNoMemory ? 1 : 3);
        }
        exit(0);
      },
      ::testing::ExitedWithCode(1), "\\*\\*\\*\\*Not enough memory to keep [0-9]+ sorted records");
#endif
}

}  // namespace

}  // namespace vorn
