// The per-record test. It runs for every record a walk reads inside the band,
// so the cheap test comes first: a star outside the target's circle is
// rejected on its squared chord, before any root, arc sine or rotation.
#include "search/filter.h"

#include <cmath>
#include <cstdlib>

#include "astrometry/astrometry.h"
#include "core/convert.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "search/geometry.h"

namespace vorn {

namespace {

// What one call has computed so far: the star's unit vector is made at most
// once, and so is the attempt to project it.
struct FilterScratch {
  // The vector is left unset until it is made: the test of most records
  // never gets that far.
  FilterScratch(const RunState& r, const GeometryState& g) : run(r), geometry(g) {}
  const RunState& run;
  const GeometryState& geometry;
  Vec3 v;
  bool have_vector = false;
  bool tried_projection = false;
  bool has_projection = false;
};

void star_vector(const StarRecord& rec, FilterScratch* s) {
  if (s->have_vector) return;
  s->v = unit_vector(rec.ra / kMasPerDegree, rec.spd / kMasPerDegree - 90.0);
  s->have_vector = true;
}

// Without a centre the rotation is all zero and there is no projection: x and
// y keep kNotProjected. Returns whether the star has a projection.
bool project_once(StarRecord* rec, FilterScratch* s) {
  if (!s->tried_projection) {
    s->tried_projection = true;
    star_vector(*rec, s);
    s->has_projection = project(s->geometry, s->run, s->v, &rec->x, &rec->y);
  }
  return s->has_projection;
}

bool within(int32_t value, const FieldEntry& row) { return row.min <= value && value <= row.max; }

// The test of one active row: 1 passes, anything else is the call's result.
int test_row(const FieldEntry& row, StarRecord* rec, FilterScratch* s) {
  switch (&row - s->run.field_table) {
    case kRowR:
      return within(rec->dist, row) ? 1 : 0;
    case kRowI:
      if (rec->number < row.min) return 0;
      return rec->number > row.max ? s->run.settings.overrun_verdict : 1;
    // A star without a projection fails an x or y limit, however wide: the
    // placeholder kNotProjected is no offset and must not fall inside one.
    case kRowX:
      return project_once(rec, s) && within(rec->x, row) ? 1 : 0;
    case kRowY:
      return project_once(rec, s) && within(rec->y, row) ? 1 : 0;
    case kRowA:
      // A minimum above the maximum selects a range through RA 0.
      if (row.min <= row.max) return within(rec->ra, row) ? 1 : 0;
      return (rec->ra >= row.min || rec->ra <= row.max) ? 1 : 0;
    case kRowD:
      return within(rec->spd, row) ? 1 : 0;
    case kRowM:
      return within(rec->mag, row) ? 1 : 0;
    case kRowE:
      return within(rec->epoch, row) ? 1 : 0;
    case kRowO:
      return within(rec->nobs, row) ? 1 : 0;
    case kRowC:
      return within(rec->ncat, row) ? 1 : 0;
    case kRowP:
      if (rec->pm_total < 0) rec->pm_total = compute_pm_total(rec->pm_ra, rec->pm_dec);
      return within(rec->pm_total, row) ? 1 : 0;
    default:
      return 1;
  }
}

}  // namespace

int filter_record(const RunState& run, const GeometryState& geometry, StarRecord* rec) {
  FilterScratch s(run, geometry);
  rec->x = kNotProjected;
  rec->y = kNotProjected;
  if (geometry.distance_threshold >= 0.0) {
    star_vector(*rec, &s);
    const double* c = geometry.rotation.m[0];
    const double dx = s.v.v[0] - c[0];
    const double dy = s.v.v[1] - c[1];
    const double dz = s.v.v[2] - c[2];
    const double d2 = dx * dx + dy * dy + dz * dz;
    if (d2 > geometry.distance_threshold) return 0;
    rec->dist = trunc_to_int32(std::asin(std::sqrt(d2) * 0.5) * (2.0 * run.field_table[kRowR].scale * kRadToDeg));
    if (run.settings.edit_flags & kEditXY) project_once(rec, &s);
  } else {
    rec->dist = -1;
  }
  for (FieldEntry* const* row = run.active_rows; *row != nullptr; ++row) {
    const int verdict = test_row(**row, rec, &s);
    if (verdict != 1) return verdict;
  }
  return 1;
}

bool may_reach_target(const GeometryState& geometry, const StarRecord& rec) {
  if (geometry.distance_threshold < 0.0) return true;
  const double reach_mas =
      geometry.reach_base + geometry.reach_per_pm * (std::abs(static_cast<double>(rec.pm_ra)) +
                                                     std::abs(static_cast<double>(rec.pm_dec)));
  // Declination first, which needs no trigonometry.
  const double centre_spd = (geometry.center_dec + 90.0) * kMasPerDegree;
  if (std::fabs(rec.spd - centre_spd) > reach_mas) return false;
  const double reach = reach_mas / kMasPerRadian;
  const Vec3 v = unit_vector(rec.ra / kMasPerDegree, rec.spd / kMasPerDegree - 90.0);
  const double* c = geometry.rotation.m[0];
  const double dx = v.v[0] - c[0];
  const double dy = v.v[1] - c[1];
  const double dz = v.v[2] - c[2];
  // The chord of an angle is never longer than the angle, so a star whose
  // chord exceeds the reach in radians lies beyond it; no sine is needed.
  return dx * dx + dy * dy + dz * dz <= reach * reach;
}

}  // namespace vorn
