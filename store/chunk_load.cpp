// Loading one chunk of the open zone into the chunk buffer: its head, or all
// of it for a walk through the whole chunk.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/console.h"
#include "store/chunk_check.h"
#include "store/chunk_fence.h"
#include "store/store_internal.h"

namespace vorn {

namespace {

// The buffer grows in whole steps of 64 KiB and never shrinks.
constexpr int64_t kBufferStepMask = 0xFFFF;
// Bytes read when a chunk is loaded for a positioning: the header and the
// side tables (at most 2072 bytes) always fit, and the first records with
// them.
constexpr int64_t kHeadBytes = 4096;
// Bytes read first when only the header and side tables are wanted: tables
// that run on past them are read in a second step.
constexpr int64_t kTablesBytes = 512;

// Room for `extent` bytes in the chunk buffer; false after a message when it
// cannot be had.
bool reserve_buffer(StoreState& store, int64_t extent, int slot) {
  OPEN_BYTES(store.buffer, store.buffer_capacity);
  if (store.buffer_capacity >= static_cast<uint64_t>(extent)) return true;
  size_t capacity = static_cast<size_t>((extent | kBufferStepMask) + 1);
  free(store.buffer);
  store.buffer = static_cast<uint8_t*>(malloc(capacity));
  if (store.buffer == nullptr) {
    store.buffer_capacity = 0;
    err_printf("****Can't allocate %zu bytes for chunk %d, file: %s\n", capacity, slot, store.path);
    count_catalogue_fault(store);
    return false;
  }
  store.buffer_capacity = capacity;
  return true;
}

void derive_chunk_state(StoreState& store, const ChunkLayout& c, int slot, int64_t held) {
  const uint8_t* bytes = store.buffer;
  store.ra_base = c.chunk_number * kChunkWidth;
  store.spd_base = (store.zone - 1) * kZoneHeight;
  store.first_number = c.first_number;
  store.last_number = c.first_number + c.record_count - 1;
  store.ra_upper = store.record_length == kRecordLength18 ? kLastRa : store.ra_base + (kChunkWidth - 1);
  ChunkTables& t = store.tables;
  t.pm32_count = c.pm32_count;
  t.pm16_count = c.pm16_count;
  t.mag_count = c.mag_count;
  memcpy(t.nobs_table, bytes + kNobsTableAt, kNobsTableEntries);
  t.pm_table32 = bytes + kChunkHeaderBytes;
  t.pm_table16 = t.pm_table32 + kPm32EntryBytes * c.pm32_count;
  t.mag_table = t.pm_table16 + kPm16EntryBytes * c.pm16_count;
  store.records = bytes + c.records_offset;
  store.records_length = c.record_count * store.record_length;
  store.cursor = 0;
  store.chunk = static_cast<int16_t>(slot);
  store.held_from = 0;
  store.held_to = std::clamp(static_cast<int32_t>(held - c.records_offset), 0, store.records_length);
}

// "****Got <got>/<extent> bytes, ..." for a chunk the file does not hold whole.
void report_short_chunk(StoreState& store, int64_t got, int64_t extent, int err) {
  if (got < 0) {
    err_printf("****Got %d/%d bytes, %s: %s\n", static_cast<int>(got), static_cast<int>(extent), store.path,
               strerror(err));
  } else {
    err_printf("****Got %d/%d bytes, file: %s\n", static_cast<int>(got), static_cast<int>(extent), store.path);
  }
  count_catalogue_fault(store);
}

// Index entries never decrease; one that does is damage, not an empty slot.
ChunkLoad refuse_decreasing_entry(StoreState& store, int k) {
  const int32_t* index = store.header.chunk_offsets;
  bad_chunk(store, k, "its index entry %ld lies above the next one, %ld", static_cast<long>(index[k]),
            static_cast<long>(index[k + 1]));
  return kChunkFailed;
}

}  // namespace

void trace_read_chunk(StoreState& store, int k) {
  if (verbose(store)) trace_printf("#...read_chunk(%d) in zone: %d\n", k, store.zone);
}

ChunkLoad load_chunk(StoreState& store, int k, ChunkRead how) {
  trace_read_chunk(store, k);
  return load_chunk_untraced(store, k, how);
}

namespace {

// Where the chunk that serves slot k lies in the open zone.
struct ChunkPlace {
  int slot;
  int64_t start;
  int64_t extent;
};

// The checks that come before any byte of slot k is read: the zone, the slot,
// its index entries (an empty slot of an 18-byte zone is served by chunk 0).
ChunkLoad place_chunk(StoreState& store, int k, ChunkPlace* place) {
  if (store.zone <= 0 || k < 0 || k > kLastLookupSlot) return kChunkAbsent;
  const int32_t* index = store.header.chunk_offsets;
  int64_t start = index[k];
  int64_t extent = static_cast<int64_t>(index[k + 1]) - index[k];
  if (extent < 0) return refuse_decreasing_entry(store, k);
  if (extent == 0) {
    // An 18-byte zone holds everything in chunk 0, which serves every slot.
    if (store.record_length != kRecordLength18) {
      check_empty_slot(store, k);
      return kChunkAbsent;
    }
    k = 0;
    start = index[0];
    extent = static_cast<int64_t>(index[1]) - index[0];
    if (extent < 0) return refuse_decreasing_entry(store, 0);
    if (extent == 0) {
      check_empty_slot(store, 0);
      return kChunkAbsent;
    }
  }
  *place = {k, start, extent};
  return kChunkLoaded;
}

// Whether the file holds the chunk's bytes, after a message when it does not.
// Chunks are read at their positions without moving the file; a position the
// file could not be moved to is refused as a failed move. A chunk that would
// run past the end of the file is refused before anything is allocated for
// it: an index entry may claim any size. The size known from the open is
// asked again before a refusal, in case the file grew.
bool file_holds(StoreState& store, const ChunkPlace& p) {
  if (p.start < 0) {
    err_printf("****Can't move to %ld, file: %s\n", static_cast<long>(p.start), store.path);
    count_catalogue_fault(store);
    return false;
  }
  if (p.extent > store.file_size - p.start) {
    struct stat st;
    if (fstat(store.fd, &st) == 0) store.file_size = st.st_size;
  }
  if (p.extent > store.file_size - p.start) {
    int64_t held = store.file_size > p.start ? store.file_size - p.start : 0;
    err_printf("****Got %d/%d bytes, file: %s\n", static_cast<int>(held), static_cast<int>(p.extent), store.path);
    count_catalogue_fault(store);
    return false;
  }
  return true;
}

}  // namespace

ChunkLoad load_chunk_untraced(StoreState& store, int k, ChunkRead how) {
  ChunkPlace p;
  const ChunkLoad placed = place_chunk(store, k, &p);
  if (placed != kChunkLoaded) return placed;
  if (p.slot == store.chunk) {
    if (how == kReadWhole && store_hold_records(store, 0, store.records_length) != 0) return kChunkFailed;
    return kChunkLoaded;
  }
  if (!file_holds(store, p)) {
    if (p.start >= 0) clear_chunk_state(store);
    return kChunkFailed;
  }
  // From here on the buffer is overwritten: any failure leaves no chunk loaded.
  clear_chunk_state(store);
  if (!reserve_buffer(store, p.extent, p.slot)) return kChunkFailed;
  FENCE_BYTES(store.buffer, store.buffer_capacity);
  int64_t first_read = p.extent;
  if (how != kReadWhole) first_read = std::min(p.extent, how == kReadHead ? kHeadBytes : kTablesBytes);
  OPEN_BYTES(store.buffer, static_cast<size_t>(first_read));
  ssize_t got = store_read_at(store.fd, store.buffer, static_cast<size_t>(first_read), p.start);
  // A head read short means a chunk read short. The rest of the chunk was
  // checked against the file's size above; should the file have been cut
  // short since it was opened, the read of those records reports it.
  if (got != first_read) {
    report_short_chunk(store, got, p.extent, errno);
    return kChunkFailed;
  }
  ChunkLayout layout;
  if (check_chunk(store, store.buffer, p.extent, store.record_length, p.slot, &layout) != 0) return kChunkFailed;
  if (layout.records_offset > first_read) {
    // Side tables longer than the first read; check_chunk has put them
    // inside the chunk.
    const int64_t rest = layout.records_offset - first_read;
    OPEN_BYTES(store.buffer + first_read, static_cast<size_t>(rest));
    got = store_read_at(store.fd, store.buffer + first_read, static_cast<size_t>(rest), p.start + first_read);
    if (got != rest) {
      report_short_chunk(store, got < 0 ? got : first_read + got, p.extent, errno);
      return kChunkFailed;
    }
    first_read = layout.records_offset;
  }
  store.chunk_start = p.start;
  store.chunk_extent = static_cast<int32_t>(p.extent);
  derive_chunk_state(store, layout, p.slot, first_read);
  check_chunk_numbering(store, p.slot, store.first_number, store.last_number);
  return kChunkLoaded;
}

ChunkLoad count_chunk(StoreState& store, int k, ChunkCount* out) {
  ChunkPlace p;
  const ChunkLoad placed = place_chunk(store, k, &p);
  if (placed != kChunkLoaded) return placed;
  if (p.slot == store.chunk) {
    *out = {p.slot, store.first_number, store.records_length / store.record_length};
    return kChunkLoaded;
  }
  if (!file_holds(store, p)) return kChunkFailed;
  // A chunk too short for its header is refused by check_chunk, as a load
  // refuses it, not by a read past its end.
  uint8_t header[kChunkHeaderBytes];
  const int64_t wanted = std::min<int64_t>(p.extent, kChunkHeaderBytes);
  ssize_t got = store_read_at(store.fd, header, static_cast<size_t>(wanted), p.start);
  if (got != wanted) {
    report_short_chunk(store, got, p.extent, errno);
    return kChunkFailed;
  }
  ChunkLayout layout;
  if (check_chunk(store, header, p.extent, store.record_length, p.slot, &layout) != 0) return kChunkFailed;
  check_chunk_numbering(store, p.slot, layout.first_number, layout.first_number + layout.record_count - 1);
  *out = {p.slot, layout.first_number, layout.record_count};
  return kChunkLoaded;
}

int read_chunk(StoreState& store, int k) { return load_chunk(store, k) == kChunkLoaded ? 0 : -1; }

}  // namespace vorn
