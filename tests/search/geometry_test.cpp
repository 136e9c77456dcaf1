/*
 * Tests the sky-geometry helpers: unit vectors from RA and Dec in degrees, the rotation that turns
 * a field centre onto the x axis with East on y and North on z, the chord-to-angle conversions,
 * and the gnomonic projection into integer milliarcsecond offsets. project reads its rotation and
 * distance threshold from the engine's GeometryState, so a test sets both before projecting. After
 * t.reset() a projection fails.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/test_engine.h"
#include "search/geometry.h"

namespace vorn {

namespace {

// Near the spacing of doubles around 1, so these checks allow little more than rounding in the
// last bit.
constexpr double kTight = 1e-15;

void expect_vector_near(const Vec3& got, double x, double y, double z) {
  EXPECT_NEAR(got.v[0], x, kTight);
  EXPECT_NEAR(got.v[1], y, kTight);
  EXPECT_NEAR(got.v[2], z, kTight);
}

// At a pole the RA drops out, so (123, -90) must still give (0, 0, -1). For (45, -45), cos 45° ·
// cos 45° = 0.5 gives x and y, and sin(-45°) = -√0.5 gives z.
TEST(UnitVector, PointsAlongTheEquatorialAxes) {
  struct Case {
    double ra, dec, x, y, z;
  } cases[] = {
      {0, 0, 1, 0, 0},
      {90, 0, 0, 1, 0},
      {180, 0, -1, 0, 0},
      {270, 0, 0, -1, 0},
      {0, 90, 0, 0, 1},
      {123, -90, 0, 0, -1},
      {45, -45, 0.5, 0.5, -std::sqrt(0.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ra << " " << c.dec);
    expect_vector_near(unit_vector(c.ra, c.dec), c.x, c.y, c.z);
  }
}

TEST(CenterRotation, RowsAreCentreEastAndNorth) {
  struct Case {
    double ra, dec;
  } centres[] = {{0, 0}, {10, -30}, {200, -89.5}, {359.9, -5.5}};
  for (const Case& c : centres) {
    SCOPED_TRACE(testing::Message() << c.ra << " " << c.dec);
    // Row 0 must equal the centre's own unit vector. Row 1 then points East and row 2 North, which
    // the steps below check.
    const Mat3 m = center_rotation(c.ra, c.dec);
    const Vec3 centre = unit_vector(c.ra, c.dec);
    expect_vector_near(Vec3{{m.m[0][0], m.m[0][1], m.m[0][2]}}, centre.v[0], centre.v[1], centre.v[2]);
    // A small step East raises only the East component; one North only the North one.
    Vec3 east, north;
    // A step of 1e-6 degrees is small enough that the cross component stays within 1e-12 of zero,
    // yet large enough to show a positive East or North component.
    rotate(m, unit_vector(c.ra + 1e-6, c.dec), &east);
    rotate(m, unit_vector(c.ra, c.dec + 1e-6), &north);
    EXPECT_GT(east.v[1], 0.0);
    EXPECT_NEAR(east.v[2], 0.0, 1e-12);
    EXPECT_GT(north.v[2], 0.0);
    EXPECT_NEAR(north.v[1], 0.0, 1e-12);
    // Orthonormal rows.
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        // Row i dotted with row j must give 1 on the diagonal and 0 elsewhere, so the rotation
        // keeps lengths and angles.
        const double dot = m.m[i][0] * m.m[j][0] + m.m[i][1] * m.m[j][1] + m.m[i][2] * m.m[j][2];
        EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-15) << i << "," << j;
      }
    }
  }
}

// rotate must give the same result whether or not out aliases in. The exact EXPECT_EQ allows no
// rounding difference between the two calls.
TEST(Rotate, MayWriteItsResultOverItsInput) {
  const Mat3 m = center_rotation(10, -30);
  const Vec3 v = unit_vector(10.1, -30);
  Vec3 apart;
  rotate(m, v, &apart);
  Vec3 same = v;
  rotate(m, same, &same);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(same.v[i], apart.v[i]);
  // Because row 0 is the centre, rotating the centre itself lands on the x axis.
  rotate(m, unit_vector(10, -30), &same);
  expect_vector_near(same, 1, 0, 0);
}

TEST(ChordAndAngle, AreInverse) {
  // A chord is 2·sin(θ/2): 60° gives 2·0.5 = 1, and 180° gives the diameter, 2.
  EXPECT_NEAR(chord_of_angle(60 * kDegToRad), 1.0, kTight);
  EXPECT_NEAR(chord_of_angle(180 * kDegToRad), 2.0, kTight);
  // The round trip must hold from 0 up to 90 degrees, including the tiny 1e-6° angle.
  for (double deg : {0.0, 1e-6, 0.5, 10.0, 45.0, 90.0}) {
    EXPECT_NEAR(angle_of_chord(chord_of_angle(deg * kDegToRad)) * kRadToDeg, deg, 1e-12) << deg;
  }
}

// An RA step of 0.1° at Dec -30 spans 0.1·cos 30° ≈ 0.0866025°, which is 311769 mas on x. y comes
// out near -136.04 because the tangent plane curves, and is truncated to -136.
TEST(Project, GivesGnomonicOffsetsInMasTruncatedTowardZero) {
  TestEngine t;
  GeometryState& geometry = t.geometry;
  geometry.distance_threshold = 1.0;
  geometry.rotation = center_rotation(10, -30);
  struct Case {
    double ra, dec;
    int32_t x, y;
  } cases[] = {
      {10, -30, 0, 0},
      {10.1, -30, 311769, -136},  // -136.04: toward zero, not -137
      {9.9, -30.1, -311455, -360136},
  };
  for (const Case& c : cases) {
    // Both outputs start at 7 so the far-side case can show that a failed projection leaves them
    // untouched.
    int32_t x = 7, y = 7;
    ASSERT_TRUE(project(geometry, t.run, unit_vector(c.ra, c.dec), &x, &y));
    EXPECT_EQ(x, c.x) << c.ra;
    EXPECT_EQ(y, c.y) << c.ra;
  }
  // The far side of the sphere has no projection.
  int32_t x = 7, y = 7;
  // RA 190, Dec +30 is the antipode of the centre (10, -30), so it lies behind the tangent plane.
  EXPECT_FALSE(project(geometry, t.run, unit_vector(190, 30), &x, &y));
  EXPECT_EQ(x, 7);
  // reset clears the geometry state, so even the centre itself no longer projects.
  t.reset();
  EXPECT_FALSE(project(geometry, t.run, unit_vector(10, -30), &x, &y)) << "no centre, no projection";
}

}  // namespace

}  // namespace vorn
