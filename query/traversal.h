// The walk of the zones and right-ascension slices that a search window touches.
#pragma once

#include <cstdint>

#include "core/record.h"
#include "output/result_list.h"
#include "query/engine.h"

namespace vorn {

// An inclusive pair of mas values. An RA window with lo > hi wraps through RA 0.
struct MasRange {
  int32_t lo;
  int32_t hi;
};

constexpr int kMaxSlices = 79;

// Narrows the window by the active a and d rows and traverses each piece with
// the target's visitor (accept_visitor); both null for the whole sky. Returns the records tested.
int32_t search_window(Engine& engine, const MasRange* ra_window, const MasRange* spd_band);
// Traverses one window (or, with both null, the whole catalogue from star 1),
// offering records in the band to `accept` (print_record when null).
int32_t traverse_zones(Engine& engine, const MasRange* ra_window, const MasRange* spd_band, RecordVisitor accept);
// The slices of an RA window in window order; returns their count.
int build_slices(MasRange ra_window, MasRange slices[kMaxSlices]);

}  // namespace vorn
