// Helpers shared by the store's own files; not part of its interface.
#pragma once

#include <sys/types.h>

#include "driver/settings.h"
#include "store/store.h"

// What loading a chunk came to. The silent outcome is the one the star-number
// lookup may recover from by looking for the star's chunk another way.
enum ChunkLoad {
  kChunkLoaded = 0,
  kChunkFailed = -1,   // a message was printed (seek, read, a decreasing index entry, a malformed chunk)
  kChunkAbsent = -2,   // no zone open, a slot outside 0..78, or an empty slot
};

// read_chunk with the two kinds of failure told apart.
ChunkLoad load_chunk(int k);

// The numbering checks (numbering.cpp). Both only print: a "****" message
// naming the chunk and the file when the loaded chunk k, holding stars first
// to last, does not follow the chunk before it (or start the zone), or as the
// zone's last chunk does not end it; and when the empty slot k lies where the
// numbering leaves stars with no chunk to hold them (the whole zone, when no
// slot holds a chunk).
// Each slot is checked once while its zone stays open; closing the zone
// forgets what was checked.
void check_chunk_numbering(int k, int32_t first, int32_t last);
void check_empty_slot(int k);
void forget_numbering_checks();

// Marks no chunk loaded and zeroes what was derived from it; the zone's
// record length stays.
void clear_chunk_state();

// Closes the open zone file, if any, reporting a failed close with the
// prefix, and leaves no zone open and no chunk loaded.
void close_zone(const char* close_error_prefix);

// Reads up to n bytes, going on after interruptions and short reads; the
// count read, or -1 with errno set.
ssize_t store_read_fully(int fd, uint8_t* into, size_t n);

// "<prefix><path>: <system text>\n" on standard error, for the errno in force.
void report_system_error(const char* prefix, const char* path);

inline bool verbose() { return (settings.run_flags & kRunVerbose) != 0; }
