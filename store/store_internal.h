// Helpers shared by the store's own files; not part of its interface.
#pragma once

#include <sys/types.h>

#include "driver/settings.h"
#include "store/store.h"

// What loading a chunk came to. The silent outcome is the one the star-number
// lookup may recover from by looking for the star's chunk another way.
enum ChunkLoad {
  kChunkLoaded = 0,
  kChunkFailed = -1,   // a message was printed (seek, read, or a malformed chunk)
  kChunkAbsent = -2,   // no zone open, a slot outside 0..78, or an empty or decreasing slot
};

// read_chunk with the two kinds of failure told apart.
ChunkLoad load_chunk(int k);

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
