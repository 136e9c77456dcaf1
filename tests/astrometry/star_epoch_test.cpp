// A decoded star moved to another epoch: the record fields that change, the
// ones that do not, and the edges of the RA and SPD ranges.
#include <gtest/gtest.h>

#include <cstdint>

#include "astrometry/star_epoch.h"

namespace vorn {
namespace {

StarRecord star(int32_t ra, int32_t spd, int32_t pm_ra, int32_t pm_dec, int32_t epoch) {
  StarRecord rec{};
  rec.number = 42;
  rec.ra = ra;
  rec.spd = spd;
  rec.pm_ra = pm_ra;
  rec.pm_dec = pm_dec;
  rec.epoch = epoch;
  rec.sig_ra = 30;
  rec.sig_dec = 40;
  rec.sig_pm_ra = 20;   // 2.0 mas/yr
  rec.sig_pm_dec = 15;  // 1.5 mas/yr
  rec.pm_total = -1;
  return rec;
}

TEST(StarToEpoch, MovesPositionAndErrorsAndSetsTheEpoch) {
  struct Case {
    const char* name;
    StarRecord before;
    int32_t epoch;
    int32_t ra;
    int32_t spd;
    int16_t sig_ra;
    int16_t sig_dec;
  };
  const Case cases[] = {
      // No motion and no time: every field stays, to the mas.
      {"unmoved", star(123456789, 100000000, 0, 0, 1999000), 1999000, 123456789, 100000000, 30, 40},
      {"no motion, errors still grow", star(987654321, 300000001, 0, 0, 1998000), 2018000, 987654321,
       300000001, 50, 50},
      // 100 mas/yr north for 20 years on the equator: 2000 mas.
      {"north on the equator", star(0 + 500000000, 324000000, 0, 1000, 1998000), 2018000, 500000000,
       324002000, 50, 50},
      // 100 mas/yr east across RA 0 for 10 years: 1000 mas.
      {"east across RA 0", star(1295999500, 324000000, 1000, 0, 2000000), 2010000, 500, 324000000, 36, 43},
      // West across RA 0 the other way.
      {"west across RA 0", star(300, 324000000, -1000, 0, 2000000), 2010000, 1295999300, 324000000, 36,
       43},
      // Backwards in time: the motion is undone.
      {"to an earlier epoch", star(500000000, 324000000, 0, 1000, 2000000), 1990000, 500000000, 323999000,
       36, 43},
  };
  for (const Case& c : cases) {
    StarRecord rec = c.before;
    ASSERT_EQ(star_to_epoch(&rec, c.epoch), 0) << c.name;
    EXPECT_EQ(rec.ra, c.ra) << c.name;
    EXPECT_EQ(rec.spd, c.spd) << c.name;
    EXPECT_EQ(rec.sig_ra, c.sig_ra) << c.name;
    EXPECT_EQ(rec.sig_dec, c.sig_dec) << c.name;
    EXPECT_EQ(rec.epoch, c.epoch) << c.name;
    EXPECT_EQ(rec.number, c.before.number) << c.name;
    EXPECT_EQ(rec.pm_ra, c.before.pm_ra) << c.name;
    EXPECT_EQ(rec.pm_dec, c.before.pm_dec) << c.name;
  }
}

TEST(StarToEpoch, AStarOverThePoleStaysInsideTheSpdRange) {
  // 50 mas from the south pole, moving 204.7 mas/yr away in Dec: after 100
  // years it has crossed the pole and stands some 20.4" beyond it.
  StarRecord rec = star(0, 50, 0, -2047, 2000000);
  ASSERT_EQ(star_to_epoch(&rec, 2100000), 0);
  EXPECT_GE(rec.spd, 0);
  EXPECT_NEAR(rec.spd, 20470 - 50, 1);
  EXPECT_NEAR(rec.ra, 648000000, 1) << "on the far side of the pole";
}

TEST(StarToEpoch, ErrorsAreHeldToTheirSixteenBits) {
  StarRecord rec = star(0, 324000000, 0, 0, 2000000);
  rec.sig_pm_ra = 511;  // 51.1 mas/yr, the largest a record holds
  ASSERT_EQ(star_to_epoch(&rec, 9999999), 0);
  EXPECT_EQ(rec.sig_ra, 32767);
}

}  // namespace
}  // namespace vorn
