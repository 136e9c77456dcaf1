// The zone-file reader judged by the catalogue's own rules, on any bytes:
// every record that a walk, a seek by star number or a cone's slice lists
// has its RA below 360 degrees (and, in a 17-byte zone, inside its chunk's
// slot), its SPD inside the zone's band, its star number inside the chunk's
// range, and its RA not below the record before it in the chunk. A file that
// breaks a rule may only be refused, with a message; it may never be listed.
// The rules are read from the input's own bytes, not from the store.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "store/store.h"
#include "store/zone_format.h"
#include "support.h"

namespace vorn {

namespace {

const uint8_t* file_bytes = nullptr;
size_t file_size = 0;

// The RA key of the record at byte offset `at` of the loaded chunk's
// records, read from the input itself.
uint32_t key_in_file(int32_t at) {
  StoreState& store = fuzz_engine().store_state;
  const int64_t offset = store.chunk_start + (store.records - store.buffer) + at;
  FUZZ_CHECK(offset >= 0 && static_cast<size_t>(offset) + store.record_length <= file_size);
  const uint8_t* p = file_bytes + offset;
  return store.record_length == kRecordLength18 ? load_be32u(p) : load_be24u(p);
}

// The rules, for the record just listed, which lies at byte offset `at`.
void check_listed(const StarRecord& rec, int zone, int32_t at) {
  StoreState& store = fuzz_engine().store_state;
  const int r = store.record_length;
  FUZZ_CHECK(rec.zone == zone);
  FUZZ_CHECK(at >= 0 && at % r == 0 && at + r <= store.records_length);
  const uint32_t key = key_in_file(at);
  FUZZ_CHECK(static_cast<uint32_t>(rec.ra) == static_cast<uint32_t>(store.ra_base) + key);
  FUZZ_CHECK(rec.ra >= 0 && rec.ra < kRaLimit);
  if (r == kRecordLength17) FUZZ_CHECK(rec.ra / kChunkWidth == store.chunk);
  FUZZ_CHECK(rec.spd >= (zone - 1) * kZoneHeight && rec.spd < zone * kZoneHeight);
  FUZZ_CHECK(rec.number >= store.first_number && rec.number <= store.last_number);
  FUZZ_CHECK(rec.number == store.first_number + at / r);
  if (at > 0) FUZZ_CHECK(key_in_file(at - r) <= key);
}

void walk_zone(int zone) {
  StoreState& store = fuzz_engine().store_state;
  set_scan_scope(store, kScopeZone);
  StarRecord rec{};
  while (next_record(store, &rec) == 1) check_listed(rec, zone, store.cursor - store.record_length);
}

void seek_by_number(int zone, int32_t n) {
  StoreState& store = fuzz_engine().store_state;
  set_scan_scope(store, kScopeChunk);
  if (seek_number(store, n) != 0) return;
  StarRecord rec{};
  for (int i = 0; i < 8 && next_record(store, &rec) == 1; ++i) check_listed(rec, zone, store.cursor - store.record_length);
}

// One slice of a cone: from ra_lo up to ra_hi inside one chunk, over the
// zone's whole band of SPD, as the traversal reads it.
void cone_slice(int zone, int32_t ra_lo, int32_t ra_hi) {
  StoreState& store = fuzz_engine().store_state;
  set_scan_scope(store, kScopeChunk);
  const int32_t spd_lo = (zone - 1) * kZoneHeight;
  if (seek_zone_ra(store, ra_lo, spd_lo) <= 0) return;
  StarRecord rec{};
  int32_t read = 0;
  for (int i = 0; i < 4096 && next_record_in_band(store, &rec, ra_hi, spd_lo, spd_lo + kZoneHeight - 1, &read) == 1; ++i) {
    FUZZ_CHECK(rec.ra >= ra_lo && rec.ra <= ra_hi);
    check_listed(rec, zone, store.cursor - store.record_length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  root_store_in_temp_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StoreState& store = fuzz_engine().store_state;
  file_bytes = data;
  file_size = size;
  const int zone = place_zone_file(data, size);

  if (vorn_zopen(store, zone) != 0) return 0;
  walk_zone(zone);

  const int32_t first = zone_start[zone - 1];
  const int32_t end = zone_start[zone];
  for (int32_t n : {first, first + (end - first) / 2, end - 1, first + value_at(data, size, 404) % (end - first + 1)}) {
    if (n >= first && n < end) seek_by_number(zone, n);
  }
  const int32_t suggested = value_at(data, size, 84);
  for (int32_t ra : {0, kChunkWidth / 2, 40 * kChunkWidth + 12345, 77 * kChunkWidth, suggested}) {
    if (ra < 0 || ra >= kRaLimit) continue;
    const int32_t chunk_end = std::min(kRaLimit - 1, (ra / kChunkWidth + 1) * kChunkWidth - 1);
    cone_slice(zone, ra, chunk_end);
    cone_slice(zone, ra, std::min(chunk_end, ra + kChunkWidth / 64));
  }
  return 0;
}

}  // namespace vorn
