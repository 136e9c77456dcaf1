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

// Room for `extent` bytes in the chunk buffer; false after a message when it
// cannot be had.
bool reserve_buffer(int64_t extent, int slot) {
  OPEN_BYTES(store.buffer, store.buffer_capacity);
  if (store.buffer_capacity >= static_cast<uint64_t>(extent)) return true;
  size_t capacity = static_cast<size_t>((extent | kBufferStepMask) + 1);
  free(store.buffer);
  store.buffer = static_cast<uint8_t*>(malloc(capacity));
  if (store.buffer == nullptr) {
    store.buffer_capacity = 0;
    err_printf("****Can't allocate %zu bytes for chunk %d, file: %s\n", capacity, slot, store.path);
    count_catalogue_fault();
    return false;
  }
  store.buffer_capacity = capacity;
  return true;
}

void derive_chunk_state(const ChunkLayout& c, int slot, int64_t held) {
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
void report_short_chunk(int64_t got, int64_t extent, int err) {
  if (got < 0) {
    err_printf("****Got %d/%d bytes, %s: %s\n", static_cast<int>(got), static_cast<int>(extent), store.path,
               strerror(err));
  } else {
    err_printf("****Got %d/%d bytes, file: %s\n", static_cast<int>(got), static_cast<int>(extent), store.path);
  }
  count_catalogue_fault();
}

// Index entries never decrease; one that does is damage, not an empty slot.
ChunkLoad refuse_decreasing_entry(int k) {
  const int32_t* index = store.header.chunk_offsets;
  bad_chunk(k, "its index entry %ld lies above the next one, %ld", static_cast<long>(index[k]),
            static_cast<long>(index[k + 1]));
  return kChunkFailed;
}

}  // namespace

void trace_read_chunk(int k) {
  if (verbose()) trace_printf("#...read_chunk(%d) in zone: %d\n", k, store.zone);
}

ChunkLoad load_chunk(int k, ChunkRead how) {
  trace_read_chunk(k);
  return load_chunk_untraced(k, how);
}

ChunkLoad load_chunk_untraced(int k, ChunkRead how) {
  if (store.zone <= 0 || k < 0 || k > kLastLookupSlot) return kChunkAbsent;
  const int32_t* index = store.header.chunk_offsets;
  int64_t start = index[k];
  int64_t extent = static_cast<int64_t>(index[k + 1]) - index[k];
  if (extent < 0) return refuse_decreasing_entry(k);
  if (extent == 0) {
    // An 18-byte zone holds everything in chunk 0, which serves every slot.
    if (store.record_length != kRecordLength18) {
      check_empty_slot(k);
      return kChunkAbsent;
    }
    k = 0;
    start = index[0];
    extent = static_cast<int64_t>(index[1]) - index[0];
    if (extent < 0) return refuse_decreasing_entry(0);
    if (extent == 0) {
      check_empty_slot(0);
      return kChunkAbsent;
    }
  }
  if (k == store.chunk) {
    if (how == kReadWhole && store_hold_records(0, store.records_length) != 0) return kChunkFailed;
    return kChunkLoaded;
  }

  // Chunks are read at their positions without moving the file; a position
  // the file could not be moved to is refused as a failed move.
  if (start < 0) {
    err_printf("****Can't move to %ld, file: %s\n", static_cast<long>(start), store.path);
    count_catalogue_fault();
    return kChunkFailed;
  }
  // A chunk that would run past the end of the file is refused before its
  // buffer is allocated: an index entry may claim any size. The size known
  // from the open is asked again before a refusal, in case the file grew.
  if (extent > store.file_size - start) {
    struct stat st;
    if (fstat(store.fd, &st) == 0) store.file_size = st.st_size;
  }
  if (extent > store.file_size - start) {
    int64_t held = store.file_size > start ? store.file_size - start : 0;
    clear_chunk_state();
    err_printf("****Got %d/%d bytes, file: %s\n", static_cast<int>(held), static_cast<int>(extent), store.path);
    count_catalogue_fault();
    return kChunkFailed;
  }
  // From here on the buffer is overwritten: any failure leaves no chunk loaded.
  clear_chunk_state();
  if (!reserve_buffer(extent, k)) return kChunkFailed;
  FENCE_BYTES(store.buffer, store.buffer_capacity);
  const int64_t first_read = how == kReadWhole ? extent : std::min(extent, kHeadBytes);
  OPEN_BYTES(store.buffer, static_cast<size_t>(first_read));
  ssize_t got = store_read_at(store.fd, store.buffer, static_cast<size_t>(first_read), start);
  // A head read short means a chunk read short. The rest of the chunk was
  // checked against the file's size above; should the file have been cut
  // short since it was opened, the read of those records reports it.
  if (got != first_read) {
    report_short_chunk(got, extent, errno);
    return kChunkFailed;
  }
  ChunkLayout layout;
  if (check_chunk(store.buffer, extent, store.record_length, k, &layout) != 0) return kChunkFailed;
  store.chunk_start = start;
  store.chunk_extent = static_cast<int32_t>(extent);
  derive_chunk_state(layout, k, first_read);
  check_chunk_numbering(k, store.first_number, store.last_number);
  return kChunkLoaded;
}

int read_chunk(int k) { return load_chunk(k) == kChunkLoaded ? 0 : -1; }

}  // namespace vorn
