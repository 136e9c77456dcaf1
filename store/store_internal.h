// Helpers shared by the store's own files; not part of its interface.
#pragma once

#include <sys/types.h>

#include "core/run_state.h"
#include "core/settings.h"
#include "store/store.h"

namespace vorn {

// What loading a chunk came to. The silent outcome is the one the star-number
// lookup may recover from by looking for the star's chunk another way.
enum ChunkLoad {
  kChunkLoaded = 0,
  kChunkFailed = -1,   // a message was printed (seek, read, a decreasing index entry, a malformed chunk)
  kChunkAbsent = -2,   // no zone open, a slot outside 0..78, or an empty slot
};

// How much of a chunk a load reads at once: its head (header, side tables
// and the first records), its header and side tables alone (a positioning
// by number reads its star's record apart), or all of it for a walk through
// the whole chunk.
enum ChunkRead { kReadHead, kReadTables, kReadWhole };

// read_chunk with the two kinds of failure told apart.
ChunkLoad load_chunk(StoreState& store, int k, ChunkRead how = kReadHead);

// The byte offset of the first record of the loaded chunk whose RA key (RA
// less the RA base) is at or above t, or records_length when there is none,
// as search_records gives it over the whole chunk; -1 when the records cannot
// be read (reported). Uses and clears the read-ahead hint.
int32_t locate_ra_key(StoreState& store, uint32_t t);

// Reads the records that follow the ones a walk holds, more at each call
// along the same chunk (after a positioning by number, first only the few
// that a number target reads). Returns 0, or -1 as store_hold_records.
int hold_next_records(StoreState& store);

// The bytes that a positioning asked the walk's next read to take past the
// record it needs (0 when none: the walk's own steps), and the request is gone.
inline int32_t take_next_fetch(StoreState& store) {
  const int32_t bytes = store.next_fetch;
  store.next_fetch = 0;
  return bytes;
}

// What the header of the chunk serving a slot says about its records.
struct ChunkCount {
  int slot;              // the chunk that serves the slot (0 in an 18-byte zone)
  int32_t first_number;
  int32_t count;         // whole records
};

// Reads and checks the header of the chunk serving slot k of the open zone,
// with the checks, messages and numbering check of a load, but neither its
// side tables nor its records: the loaded chunk stays as it was. The same
// outcomes as load_chunk_untraced.
ChunkLoad count_chunk(StoreState& store, int k, ChunkCount* out);

// The trace line of a chunk load (verbose runs).
void trace_read_chunk(StoreState& store, int k);
// load_chunk without its trace line.
ChunkLoad load_chunk_untraced(StoreState& store, int k, ChunkRead how);

// The first slot of the open zone from `slot` on whose chunk is not empty;
// kChunkSlots when none is left. Empty slots cost no file access.
inline int next_filled_slot(StoreState& store, int slot) {
  const int32_t* index = store.header.chunk_offsets;
  while (slot < kChunkSlots && index[slot] == index[slot + 1]) ++slot;
  return slot;
}

// The numbering checks (numbering.cpp). Both only print: a "****" message
// naming the chunk and the file when the loaded chunk k, holding stars first
// to last, does not follow the chunk before it (or start the zone), or as the
// zone's last chunk does not end it; and when the empty slot k lies where the
// numbering leaves stars with no chunk to hold them (the whole zone, when no
// slot holds a chunk).
// Each slot is checked once while its zone stays open; closing the zone
// forgets what was checked.
void check_chunk_numbering(StoreState& store, int k, int32_t first, int32_t last);
void check_empty_slot(StoreState& store, int k);
void forget_numbering_checks(StoreState& store);

// Marks no chunk loaded and zeroes what was derived from it; the zone's
// record length stays.
void clear_chunk_state(StoreState& store);

// Closes the open zone file, if any, reporting a failed close with the
// prefix, and leaves no zone open and no chunk loaded.
void close_zone(StoreState& store, const char* close_error_prefix);

// Reads up to n bytes, going on after interruptions and short reads; the
// count read, or -1 with errno set. The second form reads from `offset`
// and leaves the file position alone (from the position, as the first,
// when `offset` is negative).
ssize_t store_read_fully(int fd, uint8_t* into, size_t n);
ssize_t store_read_at(int fd, uint8_t* into, size_t n, int64_t offset);

// "<prefix><path>: <system text>\n" on standard error, for the errno in force;
// counted as a catalogue fault.
void report_system_error(StoreState& store, const char* prefix, const char* path);

// Counts one catalogue fault (see catalogue_fault_count); called beside each
// "****" report of the store.
void count_catalogue_fault(StoreState& store);
// Takes back the faults counted since the count was `count`.
void forgive_catalogue_faults(StoreState& store, int32_t count);

inline bool verbose(StoreState& store) { return (store.run->settings.run_flags & kRunVerbose) != 0; }

}  // namespace vorn
