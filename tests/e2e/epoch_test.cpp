// vorn --epoch and --frame through the real executable: cones and boxes at
// another epoch against a brute-force search over every fixture star moved
// to that epoch, fast stars that cross the edge of a cone between their
// mean epoch and the one asked for, the comment lines, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "astrometry/astrometry.h"
#include "astrometry/star_epoch.h"
#include "e2e/catalogue_fixture.h"

namespace vorn {
namespace {

constexpr double kRad = M_PI / 180.0;

struct Vec {
  double x, y, z;
};

Vec unit(double ra, double dec) {
  return {std::cos(dec * kRad) * std::cos(ra * kRad), std::cos(dec * kRad) * std::sin(ra * kRad),
          std::sin(dec * kRad)};
}

Centre sky(Vec v) {
  double ra = std::atan2(v.y, v.x) / kRad;
  if (ra < 0) ra += 360.0;
  return {ra, std::asin(std::clamp(v.z, -1.0, 1.0)) / kRad};
}

Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vec normalised(Vec v) {
  double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / n, v.y / n, v.z / n};
}

// The point `angle` degrees from `from` along the great circle through
// `toward`, on the far side of `from` from `toward` when angle < 0.
Centre along(Centre from, Centre toward, double angle) {
  Vec a = unit(from.ra, from.dec);
  Vec n = normalised(cross(unit(toward.ra, toward.dec), a));
  Vec t = cross(n, a);  // at `from`, pointing away from `toward`
  double c = std::cos(angle * kRad), s = std::sin(angle * kRad);
  return sky({c * a.x + s * t.x, c * a.y + s * t.y, c * a.z + s * t.z});
}

Centre position_of(const StarRecord& s) { return {s.ra / 3600000.0, s.spd / 3600000.0 - 90.0}; }

// The fixture's fastest stars, escape-table motions among them.
std::vector<StarRecord> fastest_stars(size_t count) {
  std::vector<StarRecord> stars = fixture_stars();
  std::sort(stars.begin(), stars.end(), [](const StarRecord& a, const StarRecord& b) {
    return std::hypot(a.pm_ra, a.pm_dec) > std::hypot(b.pm_ra, b.pm_dec);
  });
  stars.resize(std::min(count, stars.size()));
  return stars;
}

TEST(EpochCones, RandomConesAndBoxesMatchABruteForceSearchAtTheEpoch) {
  const std::vector<Centre> centres = {
      {0.0, -60.0},  {359.98, -60.2}, {30.0, -59.5}, {200.0, -89.95},
      {10.0, -89.2}, {123.4, -60.6},  {266.0, -60.8},
  };
  for (const char* epoch : {"2016", "J1900.5", "2100.0"}) {
    SCOPED_TRACE(epoch);
    expect_cones_match_reference({"--epoch", epoch, "-e", "mi"}, centres, "default radius");
    expect_cones_match_reference({"--epoch", epoch, "-e", "mix", "-b", "10,6"}, centres, "box");
  }
  expect_cones_match_reference({"--epoch", "2100", "-e", "mi", "-r", "8", "-ld", "-60.2,-59.9"}, centres,
                               "declination limits");
  expect_cones_match_reference({"--epoch", "2100", "-e", "mi", "-rd", "0.4", "-la", "359.8,0.1"},
                               {{0.0, -60.0}, {359.9, -60.3}}, "RA limits through 0");
}

// For each fast star, a cone of 2' that holds it at 2100 but not at its
// mean epoch, and one that holds it at its mean epoch but not at 2100: the
// edge lies 0.3" from its position on the side that counts.
TEST(EpochCones, FastStarsJustInsideOrOutsideTheEdgeAtTheEpochAreAnsweredRight) {
  constexpr double kRadius = 2.0 / 60.0;  // degrees
  constexpr double kGap = 0.3 / 3600.0;
  int crossing = 0;
  for (const StarRecord& star : fastest_stars(12)) {
    StarRecord moved = star;
    ASSERT_EQ(star_to_epoch(&moved, 2100000), 0);
    const Centre then = position_of(star);
    const Centre now = position_of(moved);
    // Beyond its position at 2100, seen from where it stood: inside at 2100
    // only. Beyond where it stood, seen from 2100: inside then only.
    const Centre gets_in = along(now, then, -(kRadius - kGap));
    const Centre leaves = along(then, now, -(kRadius - kGap));
    const double moved_by = std::hypot((now.ra - then.ra) * std::cos(then.dec * kRad), now.dec - then.dec);
    if (moved_by < 2 * kGap) continue;
    ++crossing;
    const Centre cones[2] = {gets_in, leaves};
    for (int i = 0; i < 2; ++i) {
      const Centre& c = cones[i];
      const bool wanted = i == 0;
      RunResult r = run_vorn({"--epoch", "2100", "-e", "mi", "-r", "2", "-m", "1000000"}, position_text(c) + "\n");
      ASSERT_EQ(r.status, 0) << r.err;
      std::vector<TargetAnswer> a = split_targets(r.out);
      ASSERT_EQ(a.size(), 1u);
      std::map<int32_t, std::string> got = lines_by_number(a[0].records);
      EXPECT_EQ(got.count(star.number), wanted ? 1u : 0u)
          << "star " << star.number << " moving " << star.pm_ra << "," << star.pm_dec << " centre "
          << position_text(c);
      EXPECT_EQ(describe_difference(got, reference_cone({"--epoch", "2100", "-e", "mi", "-r", "2"},
                                                        position_text(c))),
                "");
    }
  }
  EXPECT_GE(crossing, 10) << "the fixture should hold fast stars";
}

TEST(EpochListing, NumberTargetShowsPositionErrorsAndEpochAtTheEpoch) {
  const StarRecord star = fastest_stars(1)[0];
  ASSERT_GE(std::hypot(star.pm_ra, star.pm_dec), 40000) << "a pm_table32 motion";
  StarRecord moved = star;
  ASSERT_EQ(star_to_epoch(&moved, 2016000), 0);
  RunResult r = run_vorn({"--epoch", "J2016", "-e", "mi", "-i", std::to_string(star.number)});
  ASSERT_EQ(r.status, 0) << r.err;
  char want[128];
  std::snprintf(want, sizeof want, "%08d %10d%10d %3d %3d", star.number, moved.ra, moved.spd, moved.sig_ra,
                moved.sig_dec);
  EXPECT_NE(r.out.find(std::string("#VORN ") + std::to_string(star.number) + "\n#Epoch: J2016.000\n#1VORN"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(want), std::string::npos) << r.out << "\nwanted " << want;
  EXPECT_NE(r.out.find(" 2016.000 "), std::string::npos) << r.out;
}

TEST(EpochListing, WithoutTheOptionsNothingChanges) {
  RunResult plain = run_vorn({"-e", "mi", "-r", "5"}, "10 -89.2\n");
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out.find("#Epoch"), std::string::npos);
  EXPECT_EQ(plain.out.find("#ICRS"), std::string::npos);
}

TEST(FrameCentres, ACentreInAnotherFrameSearchesItsIcrsPosition) {
  // Centres that land in the fixture's zones 59 to 63; galactic and
  // ecliptic sexagesimal longitudes are degrees, the others hours.
  struct Case {
    const char* frame;
    SkyFrame id;
    double lon, lat;
    const char* text;  // the same centre as typed
  } cases[] = {
      {"galactic", SkyFrame::kGalactic, 278 + 12.5 / 60, -(50 + 30.0 / 60 + 21.0 / 3600), "278:12:30 -50:30:21"},
      {"ecliptic", SkyFrame::kEcliptic, 128.27, -81.89, "128.27 -81.89"},
      {"fk4", SkyFrame::kFk4, (23 + 57.0 / 60 + 37.7 / 3600) * 15, -(60 + 4.0 / 60 + 42.0 / 3600),
       "23:57:37.7 -60:04:42"},
      {"FK5", SkyFrame::kFk5, 14.0 * 15, -60.1, "14:00:00 -60:06"},
      {"icrs", SkyFrame::kIcrs, 30.0, -59.5, "30 -59.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    double ra = 0.0, dec = 0.0;
    frame_to_icrs(c.id, c.lon, c.lat, &ra, &dec);
    char icrs[96];
    std::snprintf(icrs, sizeof icrs, "%.9f %+.9f", ra, dec);
    RunResult framed = run_vorn({"--frame", c.frame, "-e", "mi", "-r", "6", "-m", "100000"}, std::string(c.text) + "\n");
    RunResult direct = run_vorn({"-e", "mi", "-r", "6", "-m", "100000"}, std::string(icrs) + "\n");
    ASSERT_EQ(framed.status, 0) << framed.err;
    std::vector<TargetAnswer> f = split_targets(framed.out), d = split_targets(direct.out);
    ASSERT_EQ(f.size(), 1u);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_NE(framed.out.find(std::string("#Center: ") + c.text + "\n#ICRS Center: " + icrs + "\n#1VORN"),
              std::string::npos)
        << framed.out;
    EXPECT_FALSE(d[0].records.empty());
    EXPECT_EQ(describe_difference(lines_by_number(f[0].records), lines_by_number(d[0].records)), "");
  }
}

TEST(EpochAndFrameOptions, UnreadableValuesAreRefusedWithTheUsageStatus) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--epoch"}, "****Missing value after --epoch\n"},
      {{"--epoch", "x", "-c", "0 -60"}, "****Unreadable epoch 'x': a Julian year such as 2016.0 or J2016.0\n"},
      {{"--epoch", "B1950", "-c", "0 -60"}, "****Unreadable epoch 'B1950'"},
      {{"--epoch", "2016 ", "-c", "0 -60"}, "****Unreadable epoch '2016 '"},
      {{"--frame", "nowhere", "-c", "0 -60"}, "****Unknown frame 'nowhere': icrs, fk5, fk4, galactic or ecliptic\n"},
      {{"--frame"}, "****Missing value after --frame\n"},
      {{"--epochs", "2016"}, "****Unknown argument: --epochs\n"},
  };
  for (const Case& c : cases) {
    RunResult r = run_vorn(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("Usage"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace vorn
