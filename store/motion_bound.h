// The largest proper motion a chunk can hold, read from its side tables
// without decoding a record. A search at another epoch widens its window by
// how far the fastest star of the zones it touches can have moved.
#pragma once

#include <cstdint>

#include "store/store.h"

namespace vorn {

// A record holds a motion component directly as a 13-bit code less 2048
// (0.1 mas/yr), so no direct component exceeds this in magnitude.
constexpr int32_t kDirectPmBound = kPmBias;  // 204.8 mas/yr

// The largest |component| of proper motion, in 0.1 mas/yr, that any record
// of a chunk with these tables can decode to: the direct bound, or a larger
// entry of pm_table32 or pm_table16. Every entry counts, whether a record
// uses it or not, so the bound never falls short. Entries whose distance
// decode to -2^31 give INT32_MAX.
int32_t chunk_motion_bound(const ChunkTables& tables);

// The largest motion component, in 0.1 mas/yr, of any star of zone n
// (1..169): slot_motion_bound over every chunk slot of the zone.
int32_t zone_motion_bound(StoreState& store, int n);

// The largest motion component, in 0.1 mas/yr, of any star of chunk slot k
// (0..77) of zone n: chunk_motion_bound of the chunk that serves the slot,
// read from its head once and kept for the rest of the run; the direct
// bound for an empty slot, and for one that cannot be read (its stars
// cannot be read by a walk either; the walk reports it). Opens the zone and
// may leave the slot's chunk loaded.
int32_t slot_motion_bound(StoreState& store, int n, int k);

}  // namespace vorn
