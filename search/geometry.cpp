/*
 * Turns sky positions into unit vectors, builds the rotation that carries a target centre onto the
 * first axis, and projects stars onto the plane tangent at that centre. center_rotation feeds
 * rotate, which plane_offsets uses to divide the two side components by the centre component;
 * project then scales and truncates those offsets into a record's x and y.
 */
#include "search/geometry.h"

#include <cmath>

#include "core/convert.h"
#include "core/record.h"
#include "core/run_state.h"

namespace vorn {

Vec3 unit_vector(double ra_deg, double dec_deg) {
  const double a = ra_deg * kDegToRad;
  const double d = dec_deg * kDegToRad;
  const double cos_d = std::cos(d);
  return Vec3{{cos_d * std::cos(a), cos_d * std::sin(a), std::sin(d)}};
}

// Row 0 is the centre's own unit vector, which filter_record subtracts from each star; rows 1 and
// 2 point towards increasing RA and declination.
Mat3 center_rotation(double ra_deg, double dec_deg) {
  const double a = ra_deg * kDegToRad;
  const double d = dec_deg * kDegToRad;
  const double cos_a = std::cos(a), sin_a = std::sin(a);
  const double cos_d = std::cos(d), sin_d = std::sin(d);
  return Mat3{{{cos_d * cos_a, cos_d * sin_a, sin_d},
               {-sin_a, cos_a, 0.0},
               {-sin_d * cos_a, -sin_d * sin_a, cos_d}}};
}

void rotate(const Mat3& m, const Vec3& in, Vec3* out) {
  // Built in a temporary first: `out` may be `in`.
  Vec3 r;
  for (int i = 0; i < 3; ++i) r.v[i] = m.m[i][0] * in.v[0] + m.m[i][1] * in.v[1] + m.m[i][2] * in.v[2];
  *out = r;
}

// For example, an angle of 60 degrees gives a chord of 1.0.
double chord_of_angle(double angle_rad) { return 2.0 * std::sin(angle_rad / 2.0); }

double angle_of_chord(double chord) { return 2.0 * std::asin(chord / 2.0); }

bool plane_offsets(const Mat3& rotation, const Vec3& v, double x_scale, double y_scale, double* x, double* y) {
  Vec3 r;
  rotate(rotation, v, &r);
  const double vc = r.v[0];
  // A star 90 degrees or more from the centre has no projection; the negated test also refuses a
  // component that is not a number.
  if (!(vc > 0.0)) return false;
  // Multiplied before dividing: the other order can move a truncated
  // result by one unit.
  *x = x_scale * r.v[1] / vc;
  *y = y_scale * r.v[2] / vc;
  return true;
}

bool project(const GeometryState& geometry, const RunState& run, const Vec3& v, int32_t* x, int32_t* y) {
  double px, py;
  const FieldEntry* table = run.field_table;
  if (!plane_offsets(geometry.rotation, v, table[kRowX].scale, table[kRowY].scale, &px, &py)) return false;
  *x = trunc_to_int32(px);
  *y = trunc_to_int32(py);
  return true;
}

}  // namespace vorn
