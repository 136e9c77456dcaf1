// A decoded star moved to another epoch: the bridge between the record
// model and move_to_epoch, for the search at an epoch of the user's choice.
#pragma once

#include <cstdint>

#include "core/record.h"

namespace vorn {

// Moves rec from its mean epoch to `epoch` (0.001 Julian year): RA and SPD
// become the position at that epoch (rounded to the mas, RA reduced into
// 0..kRaLimit-1, SPD held in 0..180 degrees), sig_ra and sig_dec the errors
// at that epoch (error_at_epoch, rounded, at most 32767 mas), and the
// epoch field `epoch`. The proper motions stay those of the catalogue.
// Returns 0, or -1 when the motion could not be computed (rec unchanged).
int star_to_epoch(StarRecord* rec, int32_t epoch);

}  // namespace vorn
