// The per-record test of a target's distance and the active field limits.
#pragma once

#include "core/record.h"
#include "core/run_state.h"
#include "search/geometry.h"

namespace vorn {

// 1 when rec passes every test, 0 when it fails one, or the overrun verdict
// when its number lies above the i row's maximum. Writes dist, x, y and
// pm_total into rec as it computes them. `run` gives the settings and the
// active rows, `geometry` the target's centre and radius.
int filter_record(const RunState& run, const GeometryState& geometry, StarRecord* rec);

// filter_record, with the tests of star-number, zone and whole-sky listings
// inline: no centre, and no active row or only the star-number row (a range
// of numbers, or a piece of the whole sky on a worker of --jobs). Listings of
// millions of records call it for each.
inline int filter_record_inline(const RunState& run, const GeometryState& geometry, StarRecord* rec) {
  const FieldEntry* const* rows = run.active_rows;
  if (geometry.distance_threshold < 0.0 &&
      (rows[0] == nullptr || (rows[1] == nullptr && rows[0] == &run.field_table[kRowI]))) {
    rec->x = kNotProjected;
    rec->y = kNotProjected;
    rec->dist = -1;
    if (rows[0] == nullptr) return 1;
    if (rec->number < rows[0]->min) return 0;
    return rec->number > rows[0]->max ? run.settings.overrun_verdict : 1;
  }
  return filter_record(run, geometry, rec);
}

// At another epoch (settings.at_epoch), whether a star at its catalogue
// position may stand inside the target's circle at the epoch: false only
// when it lies farther from the centre than the radius and the farthest the
// star itself can move (geometry.reach_base and reach_per_pm, set by
// set_epoch_reach). The star need not be moved, which is the costly part,
// when it cannot come in. True without a centre.
bool may_reach_target(const GeometryState& geometry, const StarRecord& rec);

}  // namespace vorn
