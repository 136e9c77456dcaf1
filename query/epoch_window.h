// How far a search at the run's epoch (--epoch) widens its window. A star is
// in a cone or box when its position at that epoch is, so the catalogue
// positions are searched over the window grown by the farthest any star of
// the zones it touches can have moved; every star read is then moved and
// tested at the epoch.
#pragma once

#include <cstdint>

#include "query/traversal.h"

namespace vorn {

// The margin in mas by which a search at the run's epoch widens its window:
// the motion_margin of the largest total motion any star of the catalogue
// can have (sqrt(2) times the largest component of every zone's
// zone_motion_bound, read once per run), over the longest interval between
// the run's epoch and a record's mean epoch (1998.000 to 2000.047).
// Requires settings.at_epoch. At most 180 degrees.
int32_t epoch_margin(Engine& engine);

// Sets geometry.reach_base and reach_per_pm for a target of effective
// maximum radius `radius_deg` at the run's epoch: the star's total motion is
// bounded by the sum of its components, and the interval by the longest
// one any mean epoch can have.
void set_epoch_reach(Engine& engine, double radius_deg);

// Narrows one RA slice (within one chunk slot) of the zone whose first SPD
// is `zone_first_spd`, and the SPD band, for the walk at an epoch: to what
// lies within the target's radius plus the margin of that chunk slot's own
// motions (slot_motion_bound) of the centre. Returns false when nothing of
// the slice is left. Requires a centre (geometry) and settings.at_epoch.
bool narrow_to_slot_reach(Engine& engine, int32_t zone_first_spd, MasRange* slice, int32_t* spd_lo, int32_t* spd_hi);

}  // namespace vorn
