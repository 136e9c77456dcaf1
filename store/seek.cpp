// Positioning the store by star number and by right ascension.
#include "core/console.h"
#include "store/store_internal.h"

namespace vorn {

namespace {

// The records read after a star's own by the first read after a positioning
// by number: the next star, which ends a number target.
constexpr int kRecordsAfterNumberSeek = 1;

bool loaded_chunk_holds(StoreState& store, int32_t n) {
  return store.chunk >= 0 && store.first_number <= n && n <= store.last_number;
}

// The chunk of star n in a 17-byte zone, guessed from where its record would
// lie if the zone held nothing but records, then corrected by one step.
// Leaves that chunk loaded, or another one when the guess missed.
ChunkLoad guess_chunk(StoreState& store, int32_t n, int zone_index) {
  int k = guess_number_slot(store.header.chunk_offsets, int64_t{n} - zone_start[zone_index]);
  if (k < 0) return kChunkAbsent;
  ChunkLoad got = load_chunk(store, k, kReadTables);
  if (got != kChunkLoaded) return got;
  if (n > store.last_number) got = load_chunk(store, k + 1, kReadTables);
  return got;
}

// The chunk of star n found through the first numbers of the zone's
// non-empty chunks, for a zone whose layout the guess does not fit. Leaves
// loaded the last chunk that starts at or before n (the first one when n lies
// before all). kChunkAbsent when the zone has no non-empty chunk.
ChunkLoad find_chunk_by_numbers(StoreState& store, int32_t n) {
  const int32_t* index = store.header.chunk_offsets;
  int filled[kChunkSlots];
  int count = 0;
  for (int k = 0; k < kChunkSlots; ++k) {
    if (index[k] < index[k + 1]) filled[count++] = k;
  }
  if (count == 0) return kChunkAbsent;
  int lo = 0;
  int hi = count - 1;
  while (lo < hi) {
    int mid = lo + (hi - lo + 1) / 2;
    ChunkLoad got = load_chunk(store, filled[mid], kReadTables);
    if (got != kChunkLoaded) return got;
    if (store.first_number <= n) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return load_chunk(store, filled[lo], kReadTables);
}

}  // namespace

int seek_number(StoreState& store, int32_t n) {
  int z = search_ints(zone_start, kZoneCount + 1, n);
  if (z < 0 || z >= kZoneCount) {
    err_printf("++++Bad VORN1 number %08ld, should be <%ld\n", static_cast<long>(n),
               static_cast<long>(zone_start[kZoneCount]));
    return -1;
  }
  // The open zone is kept without a call, so that a star of the loaded chunk
  // costs no trace line either.
  if (store.zone != z + 1 && vorn_zopen(store, z + 1) != 0) return -1;
  if (!loaded_chunk_holds(store, n)) {
    ChunkLoad got = store.record_length == kRecordLength18 ? load_chunk(store, 0, kReadTables) : guess_chunk(store, n, z);
    if (got == kChunkFailed) return -1;
    // A valid star number is never refused for the guess alone: when it
    // missed, the chunk is looked for by its first numbers.
    if (got == kChunkAbsent || !loaded_chunk_holds(store, n)) got = find_chunk_by_numbers(store, n);
    if (got == kChunkFailed) return -1;
    if (got == kChunkAbsent) {
      err_printf("****Bad VORN1 number %08ld, no chunk of zone %d holds it\n", static_cast<long>(n), store.zone);
      err_printf("    (%s)\n", store.header.text);
      count_catalogue_fault(store);
      return -1;
    }
    if (!loaded_chunk_holds(store, n)) {
      err_printf("****Bad VORN1 number %08ld, should be in range [%ld,%ld]\n", static_cast<long>(n),
                 static_cast<long>(store.first_number), static_cast<long>(store.last_number));
      err_printf("    (%s)\n", store.header.text);
      count_catalogue_fault(store);
      return -1;
    }
  }
  store.cursor = (n - store.first_number) * store.record_length;
  // A star-number target reads its star and the one after it, which lies
  // above its range (and the walk the one before, to check the RA order); a
  // range goes on to read further, as much again each time.
  if (!records_held(store, store.cursor, store.cursor + store.record_length)) {
    store.next_fetch = kRecordsAfterNumberSeek * store.record_length;
  }
  return 0;
}

int32_t seek_ra(StoreState& store, int32_t ra) {
  if (read_chunk(store, ra / kChunkWidth) != 0) return -1;
  if (ra < store.ra_base || ra > store.ra_upper) return -1;
  int32_t d = locate_ra_key(store, static_cast<uint32_t>(ra - store.ra_base));
  if (d < 0 || d == store.records_length) return -1;
  store.cursor = d;
  return d / store.record_length + store.first_number;
}

int32_t seek_zone_ra(StoreState& store, int32_t ra, int32_t spd) {
  if (store_init(store) != 0) return -1;
  int32_t z = spd / kZoneHeight;
  if (z < 0 || z >= kZoneCount) return 0;
  if (vorn_zopen(store, z + 1) != 0) return -1;
  return seek_ra(store, ra);
}

}  // namespace vorn
