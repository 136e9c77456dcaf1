#include <gtest/gtest.h>

#include <cmath>

#include "output/format.h"
#include "output/fresh_state.h"
#include "support/test_engine.h"
#include "search/filter.h"
#include "search/geometry.h"
#include "core/run_state.h"

namespace vorn {

namespace {

constexpr int32_t kMasPerDeg = 3600000;

class FilterTest : public ::testing::Test, public TestEngine {
 protected:
  // A centre and a search radius, both in degrees, as a position target sets them.
  void centre(double ra, double dec, double radius) {
    const double chord = chord_of_angle(radius * kDegToRad);
    geometry.distance_threshold = chord * chord;
    geometry.rotation = center_rotation(ra, dec);
  }

  void limit(FieldRow row, int32_t min, int32_t max) {
    field_table[row].active = 1;
    field_table[row].min = min;
    field_table[row].max = max;
    build_active_rows(run);
  }

  // A record as the store hands it over: nothing derived yet.
  static StarRecord star(int32_t ra, int32_t spd) {
    StarRecord r = example_star();
    r.ra = ra;
    r.spd = spd;
    r.dist = -1;
    r.pm_total = -1;
    r.x = 12345;  // left over from an earlier record
    r.y = 12345;
    return r;
  }
};

TEST_F(FilterTest, MeasuresDistanceAndProjectionsFromTheCentre) {
  centre(10, -30, 0.5);
  settings.edit_flags = 6 | kEditXY;
  struct Case {
    int32_t ra, spd, dist, x, y;
  } cases[] = {
      {36360000, 216000000, 311769, 311769, -136},
      {35640000, 215640000, 476132, -311455, -360136},
      {36000000, 216000000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    StarRecord r = star(c.ra, c.spd);
    ASSERT_EQ(filter_record(run, geometry, &r), 1) << c.ra;
    EXPECT_EQ(r.dist, c.dist) << c.ra;
    EXPECT_EQ(r.x, c.x) << c.ra;
    EXPECT_EQ(r.y, c.y) << c.ra;
  }
}

TEST_F(FilterTest, ProjectsOnlyWhenTheOutputOrALimitNeedsIt) {
  centre(10, -30, 0.5);
  StarRecord r = star(36360000, 216000000);
  ASSERT_EQ(filter_record(run, geometry, &r), 1);
  EXPECT_EQ(r.dist, 311769);
  EXPECT_EQ(r.x, kNotProjected);
  EXPECT_EQ(r.y, kNotProjected);

  limit(kRowY, -200, 0);
  r = star(36360000, 216000000);
  ASSERT_EQ(filter_record(run, geometry, &r), 1);
  EXPECT_EQ(r.x, 311769);
  EXPECT_EQ(r.y, -136);

  limit(kRowX, 0, 311768);
  r = star(36360000, 216000000);
  EXPECT_EQ(filter_record(run, geometry, &r), 0);
}

// The threshold is inclusive, and a star beyond it is rejected before its
// distance is computed.
TEST_F(FilterTest, SquaredChordAtTheThresholdPasses) {
  centre(10, -30, 0.5);
  StarRecord r = star(36360000, 216000000);
  const Vec3 v = unit_vector(r.ra / kMasPerDegree, r.spd / kMasPerDegree - 90.0);
  double d2 = 0;
  for (int i = 0; i < 3; ++i) d2 += (v.v[i] - geometry.rotation.m[0][i]) * (v.v[i] - geometry.rotation.m[0][i]);

  geometry.distance_threshold = d2;
  EXPECT_EQ(filter_record(run, geometry, &r), 1);
  EXPECT_EQ(r.dist, 311769);

  r = star(36360000, 216000000);
  geometry.distance_threshold = std::nextafter(d2, 0.0);
  EXPECT_EQ(filter_record(run, geometry, &r), 0);
  EXPECT_EQ(r.dist, -1);
}

TEST_F(FilterTest, WithoutACentreThereIsNoDistanceAndNoProjection) {
  settings.edit_flags = kEditXY;
  StarRecord r = star(36360000, 216000000);
  r.dist = 99;
  ASSERT_EQ(filter_record(run, geometry, &r), 1);
  EXPECT_EQ(r.dist, -1);
  EXPECT_EQ(r.x, kNotProjected);
  EXPECT_EQ(r.y, kNotProjected);

  struct Case {
    FieldRow row;
    int32_t min, max;
  } rejecting[] = {{kRowR, 0, 1000000}, {kRowX, -300000, 300000}, {kRowY, -300000, 300000}};
  for (const Case& c : rejecting) {
    reset_field_table(run);
    limit(c.row, c.min, c.max);
    r = star(36360000, 216000000);
    EXPECT_EQ(filter_record(run, geometry, &r), 0) << c.row;
  }
}

// The placeholder of an unprojected star is no offset: a limit that happens
// to hold -999999999 (an open lower end) must not let the star through.
TEST_F(FilterTest, UnprojectedStarFailsEvenAnOpenXOrYLimit) {
  for (FieldRow row : {kRowX, kRowY}) {
    reset_field_table(run);
    limit(row, INT32_MIN, 206264);
    StarRecord r = star(36360000, 216000000);
    EXPECT_EQ(filter_record(run, geometry, &r), 0) << row;
    EXPECT_EQ(r.x, kNotProjected);
  }
}

TEST_F(FilterTest, FieldLimitsAreInclusive) {
  struct Case {
    FieldRow row;
    int32_t min, max;
    void (*set)(StarRecord*, int32_t);
    int32_t value;
    int want;
  } cases[] = {
      // A range through RA 0, from 350 to 10 degrees.
      {kRowA, 350 * kMasPerDeg, 10 * kMasPerDeg, [](StarRecord* r, int32_t v) { r->ra = v; }, 355 * kMasPerDeg, 1},
      {kRowA, 350 * kMasPerDeg, 10 * kMasPerDeg, [](StarRecord* r, int32_t v) { r->ra = v; }, 5 * kMasPerDeg, 1},
      {kRowA, 350 * kMasPerDeg, 10 * kMasPerDeg, [](StarRecord* r, int32_t v) { r->ra = v; }, 350 * kMasPerDeg, 1},
      {kRowA, 350 * kMasPerDeg, 10 * kMasPerDeg, [](StarRecord* r, int32_t v) { r->ra = v; }, 180 * kMasPerDeg, 0},
      {kRowA, 10 * kMasPerDeg, 20 * kMasPerDeg, [](StarRecord* r, int32_t v) { r->ra = v; }, 5 * kMasPerDeg, 0},
      {kRowA, 10 * kMasPerDeg, 20 * kMasPerDeg, [](StarRecord* r, int32_t v) { r->ra = v; }, 20 * kMasPerDeg, 1},
      {kRowD, 216000000, 252000000, [](StarRecord* r, int32_t v) { r->spd = v; }, 252000000, 1},
      {kRowD, 216000000, 252000000, [](StarRecord* r, int32_t v) { r->spd = v; }, 252000001, 0},
      {kRowM, -100, 0, [](StarRecord* r, int32_t v) { r->mag = static_cast<int16_t>(v); }, -50, 1},
      {kRowM, 1000, 1250, [](StarRecord* r, int32_t v) { r->mag = static_cast<int16_t>(v); }, 999, 0},
      {kRowE, 1998000, 1999000, [](StarRecord* r, int32_t v) { r->epoch = v; }, 1999000, 1},
      {kRowE, 1998000, 1999000, [](StarRecord* r, int32_t v) { r->epoch = v; }, 1999001, 0},
      // Counts are unsigned bytes: 200 lies above 100, not below 0.
      {kRowO, 2, 5, [](StarRecord* r, int32_t v) { r->nobs = static_cast<uint8_t>(v); }, 2, 1},
      {kRowO, 2, 5, [](StarRecord* r, int32_t v) { r->nobs = static_cast<uint8_t>(v); }, 6, 0},
      {kRowO, 100, 255, [](StarRecord* r, int32_t v) { r->nobs = static_cast<uint8_t>(v); }, 200, 1},
      {kRowC, 100, 255, [](StarRecord* r, int32_t v) { r->ncat = static_cast<uint8_t>(v); }, 250, 1},
      {kRowC, 2, 33, [](StarRecord* r, int32_t v) { r->ncat = static_cast<uint8_t>(v); }, 34, 0},
  };
  for (const Case& c : cases) {
    reset_field_table(run);
    limit(c.row, c.min, c.max);
    StarRecord r = star(36000000, 216000000);
    c.set(&r, c.value);
    EXPECT_EQ(filter_record(run, geometry, &r), c.want) << "row " << c.row << " value " << c.value;
  }
}

TEST_F(FilterTest, NumberAboveTheRangeGivesTheOverrunVerdict) {
  limit(kRowI, 1000, 2000);
  struct Case {
    int32_t number, verdict, want;
  } cases[] = {
      {999, -1, 0}, {1000, -1, 1}, {1500, -1, 1}, {2000, -1, 1}, {2001, -1, -1}, {2001, 0, 0}, {999, 0, 0},
  };
  for (const Case& c : cases) {
    settings.overrun_verdict = c.verdict;
    StarRecord r = star(36000000, 216000000);
    r.number = c.number;
    EXPECT_EQ(filter_record(run, geometry, &r), c.want) << c.number << " verdict " << c.verdict;
  }
}

// Listings test the star-number row inline (filter_record_inline); with a
// centre or another limit as well it must leave the record to filter_record.
// Either way the verdict and what it writes into the record are the same.
TEST_F(FilterTest, InlineTestAgreesWithTheFullTest) {
  struct Setup {
    const char* name;
    bool centre;
    bool magnitude_limit;
  } setups[] = {{"number row alone", false, false}, {"with a centre", true, false}, {"with a magnitude limit", false, true}};
  const int32_t numbers[] = {999, 1000, 2000, 2001};
  for (const Setup& setup : setups) {
    reset_field_table(run);
    geometry.distance_threshold = -1.0;
    if (setup.centre) centre(10, -30, 0.5);
    if (setup.magnitude_limit) limit(kRowM, 1500, 1600);
    limit(kRowI, 1000, 2000);
    for (const int32_t verdict : {0, -1}) {
      settings.overrun_verdict = verdict;
      for (const int32_t number : numbers) {
        StarRecord full = star(36360000, 216000000);
        full.number = number;
        StarRecord in_line = full;
        const int want = filter_record(run, geometry, &full);
        EXPECT_EQ(filter_record_inline(run, geometry, &in_line), want) << setup.name << ", " << number;
        EXPECT_EQ(in_line.dist, full.dist) << setup.name << ", " << number;
        EXPECT_EQ(in_line.x, full.x) << setup.name << ", " << number;
        EXPECT_EQ(in_line.y, full.y) << setup.name << ", " << number;
      }
    }
  }
}

TEST_F(FilterTest, TotalMotionIsComputedOnceAndRoundedHalfUp) {
  limit(kRowP, 0, 1000);
  struct Case {
    int32_t pm_ra, pm_dec, arrived, want;
  } cases[] = {
      {30, 40, -1, 50}, {1, 1, -1, 1}, {1, 2, -1, 2}, {3, 3, -1, 4}, {-7, 24, -1, 25},
      {30, 40, 7, 7},  // already computed: kept as it stands
  };
  for (const Case& c : cases) {
    StarRecord r = star(36000000, 216000000);
    r.pm_ra = c.pm_ra;
    r.pm_dec = c.pm_dec;
    r.pm_total = c.arrived;
    EXPECT_EQ(filter_record(run, geometry, &r), 1);
    EXPECT_EQ(r.pm_total, c.want) << c.pm_ra << "," << c.pm_dec;
  }
  limit(kRowP, 50, 50);
  StarRecord r = star(36000000, 216000000);
  r.pm_ra = 3, r.pm_dec = 3;
  EXPECT_EQ(filter_record(run, geometry, &r), 0);
}

// Rows are tested in table order whatever order the limits were given in: a
// star beyond the distance limit never has its total motion computed.
TEST_F(FilterTest, RowsRunInTableOrder) {
  centre(10, -30, 0.5);
  limit(kRowP, 0, 1000);
  limit(kRowR, 0, 300000);
  StarRecord r = star(36360000, 216000000);
  EXPECT_EQ(filter_record(run, geometry, &r), 0);
  EXPECT_EQ(r.dist, 311769);
  EXPECT_EQ(r.pm_total, -1);

  // The i row comes before the m row: an overrun stops even a star the
  // magnitude limit would reject.
  reset_field_table(run);
  settings.overrun_verdict = -1;
  limit(kRowM, 0, 0);
  limit(kRowI, 1, 10);
  r = star(36360000, 216000000);
  EXPECT_EQ(filter_record(run, geometry, &r), -1);
}

}  // namespace

}  // namespace vorn
