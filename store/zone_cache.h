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

// What a walk learnt about one chunk slot of a cached zone from the header
// of its chunk: enough to pass the chunk again without reading it.
struct SlotSummary {
  enum State : uint8_t { kUnknown, kCounted };
  State state = kUnknown;   // kCounted: the header passed the checks of a load
  int32_t slot = 0;         // the chunk that serves the slot (0 in an 18-byte zone)
  int32_t first_number = 0;
  int32_t count = 0;        // whole records
};

struct CachedZone {
  int fd = -1;                 // -1: zone not held
  int64_t file_size = 0;       // at open
  ZoneHeader header;
  uint8_t record_length = 0;
  SlotSummary slots[kChunkSlots];
  // The whole zone, once every non-empty slot has a summary: its
  // records, the lowest first number of its chunks that hold any, and the
  // chunk a walk through the zone ends on.
  bool summarized = false;
  int32_t total = 0;
  int32_t lowest_number = 0;
  int32_t last_chunk = -1;
};

// Zone n (1..169) as the cache holds it, or null.
const CachedZone* cached_zone(int n);
// The open zone as the cache holds it, or null.
CachedZone* open_cached_zone();
// The summary of chunk slot k of the open zone when the cache holds the zone,
// else null.
SlotSummary* open_zone_slot(int k);
// The cache takes over the open file of zone n with what its header said.
void keep_zone(int n, const CachedZone& zone);
// True when `fd` belongs to the cache (closing its zone leaves it open).
bool zone_is_cached(int fd);
// Takes `fd` out of the cache without closing it: the caller owns it again.
void forget_cached_zone(int fd);
// Closes every file the cache holds.
void drop_cached_zones();
