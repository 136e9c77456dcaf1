// The astrometry layer's own rules: what counts as an epoch or a frame, the
// errors at another epoch, and the bound on how far a star can move, which
// the search window relies on to miss no star.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "astrometry/astrometry.h"

namespace vorn {
namespace {

TEST(ParseEpoch, ReadsJulianYearsToTheMilliyearAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    int status;
    int32_t epoch;
  };
  const Case cases[] = {
      {"2016", 0, 2016000},     {"2016.0", 0, 2016000},  {"J2016.0", 0, 2016000},
      {"j2016.5", 0, 2016500},  {"2016.", 0, 2016000},   {"1999.1234", 0, 1999123},
      {"1999.1235", 0, 1999124}, {"0", 0, 0},            {"9999.999", 0, 9999999},
      {"", -1, 0},              {"J", -1, 0},            {"x", -1, 0},
      {"2016x", -1, 0},         {" 2016", -1, 0},        {"2016 ", -1, 0},
      {"+2016", -1, 0},         {"-5", -1, 0},           {"B1950", -1, 0},
      {"1.2.3", -1, 0},         {"nan", -1, 0},          {"inf", -1, 0},
      {"0x7e0", -1, 0},         {"1e3", -1, 0},          {"10000", -1, 0},
      {"9999.9996", -1, 0},     {".", -1, 0},
  };
  for (const Case& c : cases) {
    int32_t epoch = -1;
    EXPECT_EQ(parse_epoch(c.text, &epoch), c.status) << c.text;
    if (c.status == 0) {
      EXPECT_EQ(epoch, c.epoch) << c.text;
    }
  }
}

TEST(ParseSkyFrame, KnowsTheFiveFramesInAnyCaseAndNothingElse) {
  struct Case {
    const char* text;
    int status;
    SkyFrame frame;
  };
  const Case cases[] = {
      {"icrs", 0, SkyFrame::kIcrs},         {"FK5", 0, SkyFrame::kFk5},
      {"fk4", 0, SkyFrame::kFk4},           {"Galactic", 0, SkyFrame::kGalactic},
      {"ecliptic", 0, SkyFrame::kEcliptic}, {"nowhere", -1, SkyFrame::kIcrs},
      {"", -1, SkyFrame::kIcrs},            {"fk", -1, SkyFrame::kIcrs},
      {"galactic ", -1, SkyFrame::kIcrs},
  };
  for (const Case& c : cases) {
    SkyFrame frame = SkyFrame::kIcrs;
    EXPECT_EQ(parse_sky_frame(c.text, &frame), c.status) << c.text;
    if (c.status == 0) {
      EXPECT_EQ(frame, c.frame) << c.text;
      SkyFrame again = SkyFrame::kIcrs;
      EXPECT_EQ(parse_sky_frame(sky_frame_name(frame), &again), 0);
      EXPECT_EQ(again, frame);
    }
  }
}

double separation_mas(double ra1, double dec1, double ra2, double dec2) {
  constexpr double kRad = M_PI / 180.0;
  double s = std::sin((dec2 - dec1) * kRad / 2);
  double t = std::sin((ra2 - ra1) * kRad / 2);
  double h = s * s + std::cos(dec1 * kRad) * std::cos(dec2 * kRad) * t * t;
  return 2 * std::asin(std::sqrt(std::min(1.0, h))) / kRad * 3.6e6;
}

// ERFA's FK4 conversions each way are inverse to some 0.02 mas, the others
// to rounding.
TEST(FrameToIcrs, EveryFrameTurnsBackToWhereItStarted) {
  const SkyFrame frames[] = {SkyFrame::kIcrs, SkyFrame::kFk5, SkyFrame::kFk4, SkyFrame::kGalactic,
                             SkyFrame::kEcliptic};
  for (SkyFrame frame : frames) {
    for (double lon = 0.0; lon < 360.0; lon += 37.5) {
      for (double lat = -89.0; lat <= 89.0; lat += 22.25) {
        double ra = 0.0;
        double dec = 0.0;
        double lon2 = 0.0;
        double lat2 = 0.0;
        frame_to_icrs(frame, lon, lat, &ra, &dec);
        EXPECT_GE(ra, 0.0);
        EXPECT_LT(ra, 360.0);
        icrs_to_frame(frame, ra, dec, &lon2, &lat2);
        EXPECT_LT(separation_mas(lon, lat, lon2, lat2), frame == SkyFrame::kFk4 ? 0.05 : 1e-5)
            << sky_frame_name(frame) << " " << lon << " " << lat;
      }
    }
  }
}

TEST(ErrorAtEpoch, AddsTheMotionErrorOverTheIntervalInQuadrature) {
  EXPECT_DOUBLE_EQ(error_at_epoch(30.0, 5.0, 0.0), 30.0);
  EXPECT_DOUBLE_EQ(error_at_epoch(30.0, 2.0, 20.0), 50.0);
  EXPECT_DOUBLE_EQ(error_at_epoch(30.0, 2.0, -20.0), 50.0);
  EXPECT_DOUBLE_EQ(error_at_epoch(0.0, 0.0, 100.0), 0.0);
}

TEST(MoveToEpoch, NoTimeOrNoMotionLeavesTheStarWhereItIs) {
  double ra = 0.0;
  double dec = 0.0;
  ASSERT_EQ(move_to_epoch(123.456, -54.321, 150.0, -80.0, 1999.5, 1999.5, &ra, &dec), 0);
  EXPECT_LT(separation_mas(123.456, -54.321, ra, dec), 1e-6);
  ASSERT_EQ(move_to_epoch(359.9999999, -89.9, 0.0, 0.0, 1998.0, 2100.0, &ra, &dec), 0);
  EXPECT_LT(separation_mas(359.9999999, -89.9, ra, dec), 1e-6);
}

// The search window is widened by motion_margin; a star that moved further
// than the margin could sit inside a cone at the new epoch while the window
// at the catalogue epoch left it out.
TEST(MotionMargin, NoStarMovesFurtherThanTheMarginInAnyDirection) {
  std::mt19937 rng(15);
  std::uniform_real_distribution<double> ra_of(0.0, 360.0);
  std::uniform_real_distribution<double> spd_of(0.0, 1.0);
  std::uniform_real_distribution<double> angle_of(0.0, 2 * M_PI);
  std::uniform_real_distribution<double> epoch_of(1900.0, 2100.0);
  std::uniform_real_distribution<double> t0_of(1998.0, 2000.05);
  for (int i = 0; i < 20000; ++i) {
    double ra = ra_of(rng);
    // Every fourth star within a few arcseconds of the south pole, where RA
    // turns fastest.
    double dec = (i % 4 == 0) ? -90.0 + spd_of(rng) * 0.001 : -90.0 + spd_of(rng) * 180.0;
    double pm = (i % 2 == 0) ? 204.7 : 12000.0 * spd_of(rng);
    double angle = angle_of(rng);
    double t0 = t0_of(rng);
    double t = epoch_of(rng);
    double ra2 = 0.0;
    double dec2 = 0.0;
    ASSERT_EQ(move_to_epoch(ra, dec, pm * std::cos(angle), pm * std::sin(angle), t0, t, &ra2, &dec2), 0);
    double moved = separation_mas(ra, dec, ra2, dec2);
    EXPECT_LE(moved, motion_margin(pm, t - t0)) << ra << " " << dec << " " << pm << " " << t;
    // The margin is not so loose that it would widen the search for nothing.
    EXPECT_GE(moved, std::fabs(pm * (t - t0)) * 0.99 - 1.0);
  }
}

}  // namespace
}  // namespace vorn
