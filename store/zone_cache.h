// Zone files held open from one visit of a zone to the next.
//
// Opening a zone file and reading its header costs several system calls,
// while a batch of cone targets moves to another zone for nearly every
// target. A zone opened once therefore stays open, with its header, until
// store_close: coming back to it costs no system call. The catalogue is
// read-only; a chunk is still read from the file each time it is loaded, so
// a file cut short during the run is reported as before.
#pragma once

#include <cstdint>

#include "store/store.h"

namespace vorn {

// Zone n (1..169) as the cache holds it, or null.
const CachedZone* cached_zone(StoreState& store, int n);
// The open zone as the cache holds it, or null.
CachedZone* open_cached_zone(StoreState& store);
// The summary of chunk slot k of the open zone when the cache holds the zone,
// else null.
SlotSummary* open_zone_slot(StoreState& store, int k);
// The cache takes over the open file of zone n with what its header said.
void keep_zone(StoreState& store, int n, const CachedZone& zone);
// True when `fd` belongs to the cache (closing its zone leaves it open).
bool zone_is_cached(StoreState& store, int fd);
// Takes `fd` out of the cache without closing it: the caller owns it again.
void forget_cached_zone(StoreState& store, int fd);
// Closes every file the cache holds.
void drop_cached_zones(StoreState& store);

}  // namespace vorn
