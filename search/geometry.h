// Sphere geometry shared by the positional search: unit vectors, the rotation
// into a target's frame, and the geometry of one engine's current target,
// which ties the target to the per-record work.
#pragma once

#include <cstdint>

#include "core/run_state.h"

namespace vorn {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

struct Vec3 {
  double v[3];
};
struct Mat3 {
  double m[3][3];
};

struct GeometryState {
  // Squared chord of the effective maximum radius; negative: no centre set.
  double distance_threshold = -1.0;
  // Rows: the centre's unit vector, East at the centre, North at the centre.
  Mat3 rotation{};
  // The centre and the effective maximum radius in degrees, for the search
  // at an epoch.
  double center_ra = 0.0;
  double center_dec = 0.0;
  double max_radius = 0.0;
  // At an epoch: how far from the centre a star may stand at its catalogue
  // position and still reach the target, in mas: reach_base plus
  // reach_per_pm times the sum of its two motion components (0.1 mas/yr).
  double reach_base = 0.0;
  double reach_per_pm = 0.0;
};

// (cos d cos a, cos d sin a, sin d) for a and d in degrees.
Vec3 unit_vector(double ra_deg, double dec_deg);
// The rows centre, East and North for a centre in degrees.
Mat3 center_rotation(double ra_deg, double dec_deg);
// out = m * in; `out` may be `in`.
void rotate(const Mat3& m, const Vec3& in, Vec3* out);

// Chord and angle on the unit sphere: an angle (radians) has the chord
// 2 sin(angle/2); a chord k belongs to the angle 2 asin(k/2).
double chord_of_angle(double angle_rad);
double angle_of_chord(double chord);

// The gnomonic projection of the unit vector v on the plane touching the
// sphere at the centre of `rotation` (see center_rotation): the plane's
// coordinates towards East and North, each multiplied by its scale (per
// radian at the centre). Returns false and leaves x and y alone when v does
// not lie on the centre's side of the sphere.
bool plane_offsets(const Mat3& rotation, const Vec3& v, double x_scale, double y_scale, double* x, double* y);
// The gnomonic projection of the unit vector v on the plane touching the
// sphere at the target centre (geometry.rotation), in mas as measured at the
// centre (the scales of run's x and y rows): x towards East, y towards North,
// truncated toward zero. Returns
// false and leaves x and y alone when v does not lie on the centre's side of
// the sphere, which is always so while no centre is set (zero rotation).
bool project(const GeometryState& geometry, const RunState& run, const Vec3& v, int32_t* x, int32_t* y);

}  // namespace vorn
