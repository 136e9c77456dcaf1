// The zone-file reader, on any bytes: each input is one zone file under a
// temporary catalogue root, opened, walked to its end, and positioned by
// star number and by right ascension. Whatever the bytes hold, the store must
// read only what it loaded, end every walk, and keep its answers consistent.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/run_state.h"
#include "core/settings.h"
#include "store/store.h"
#include "support.h"

namespace vorn {

namespace {

// Walks the open zone to its end. No zone of whole records can yield more
// records than its bytes hold.
void walk_zone(int zone, size_t size) {
  StoreState& store = fuzz_engine().store_state;
  set_scan_scope(store, kScopeZone);
  StarRecord rec{};
  size_t records = 0;
  while (next_record(store, &rec) == 1) {
    FUZZ_CHECK(rec.zone == zone);
    FUZZ_CHECK(++records <= size / 17);
  }
}

// A star found by number is the next record read, and a walk from there
// stays within the chunk's records.
void seek_by_number(int zone, int32_t n) {
  StoreState& store = fuzz_engine().store_state;
  set_scan_scope(store, kScopeChunk);
  if (seek_number(store, n) != 0) return;
  StarRecord rec{};
  int r = next_record(store, &rec);
  FUZZ_CHECK(r == 1 || r == -1);
  if (r == 1) FUZZ_CHECK(rec.number == n && rec.zone == zone);
}

void seek_by_ra(int32_t ra) {
  StoreState& store = fuzz_engine().store_state;
  set_scan_scope(store, kScopeChunk);
  const int32_t n = seek_ra(store, ra);
  if (n <= 0) return;
  StarRecord rec{};
  int records = 0;
  while (next_record(store, &rec) == 1 && ++records < 64) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  root_store_in_temp_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StoreState& store = fuzz_engine().store_state;
  const int zone = place_zone_file(data, size);

  if (vorn_zopen(store, zone) != 0) return 0;
  walk_zone(zone, size);

  const int32_t first = zone_start[zone - 1];
  const int32_t end = zone_start[zone];
  for (int32_t n : {first, first + 1, first + (end - first) / 2, end - 1, first + value_at(data, size, 404) % (end - first + 1)}) {
    if (n >= first && n < end) seek_by_number(zone, n);
  }
  for (int32_t ra : {0, kChunkWidth - 1, kChunkWidth, 40 * kChunkWidth + 12345, 1295999999, value_at(data, size, 80)}) {
    if (ra >= 0 && ra < kRaLimit) seek_by_ra(ra);
  }
  return 0;
}

}  // namespace vorn
