// The store's state, its initialisation and its closing.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unistd.h>

#include "core/console.h"
#include "core/run_state.h"
#include "store/chunk_fence.h"
#include "store/store_internal.h"
#include "store/zone_cache.h"

namespace vorn {

namespace {

constexpr const char* kDefaultRoot = "/VORN";
constexpr size_t kPathRoom = 20;        // "/z%03d.bin" and its NUL, with room to spare
constexpr size_t kMinPathCapacity = 128;
constexpr uint32_t kByteOrderProbe = 66051;  // bytes 00 01 02 03, most significant first

// The host's byte order, from the first three bytes of the probe in memory;
// -1 for an order the decoder does not know.
int find_swap_type() {
  unsigned char b[4];
  memcpy(b, &kByteOrderProbe, sizeof b);
  if (b[0] == 0 && b[1] == 1 && b[2] == 2) return 0;
  if (b[0] == 1 && b[1] == 0 && b[2] == 3) return 1;
  if (b[0] == 3 && b[1] == 2 && b[2] == 1) return 2;
  err_printf("****Irrationnal Byte Swap %02x%02x%02X%02x\n", b[0], b[1], b[2], b[3]);
  return -1;
}

}  // namespace

void count_catalogue_fault(StoreState& store) { ++store.faults_met; }
int32_t catalogue_fault_count(StoreState& store) { return store.faults_met; }
void forgive_catalogue_faults(StoreState& store, int32_t count) { store.faults_met = count; }

void report_system_error(StoreState& store, const char* prefix, const char* path) {
  int err = errno;
  err_printf("%s%s: %s\n", prefix, path, strerror(err));
  count_catalogue_fault(store);
}

void clear_chunk_state(StoreState& store) {
  store.chunk = -1;
  store.records_length = 0;
  store.cursor = 0;
  store.first_number = 0;
  store.ra_base = 0;
  store.spd_base = 0;
  store.last_number = 0;
  store.ra_upper = 0;
  store.tables = ChunkTables{};
  store.records = nullptr;
  store.chunk_start = 0;
  store.chunk_extent = 0;
  store.held_from = 0;
  store.held_to = 0;
  store.fetch_step = 0;
  store.next_fetch = 0;
}

bool store_ready(StoreState& store) { return store.root != nullptr; }

int store_init(StoreState& store) {
  if (store.root != nullptr) return 0;
  const int swap_type = find_swap_type();
  // No record of this catalogue can be decoded on such a host.
  if (swap_type < 0) return run_fault(*store.run, Status::kCatalogueFault);
  store.swap_type = swap_type;
  if (store.swap_type != 0 && verbose(store)) err_printf("#...swapping type=%d\n", store.swap_type);

  // The root is copied: later changes of the environment must not reach it.
  const char* env = store.configured_root != nullptr ? store.configured_root : getenv("VORNroot");
  const char* root = env != nullptr ? env : kDefaultRoot;
  size_t root_length = strlen(root);
  size_t capacity = root_length + kPathRoom;
  if (capacity < kMinPathCapacity) capacity = kMinPathCapacity;
  char* root_copy = static_cast<char*>(malloc(root_length + 1));
  char* path = static_cast<char*>(malloc(capacity));
  if (root_copy == nullptr || path == nullptr) {
    free(root_copy);
    free(path);
    err_printf("****Can't allocate the catalogue path for root %s\n", root);
    count_catalogue_fault(store);
    return -1;
  }
  memcpy(root_copy, root, root_length + 1);
  path[0] = '\0';
  store.root = root_copy;
  store.path = path;
  store.path_capacity = capacity;
  store.fd = -1;
  store.zone = -1;
  store.record_length = 0;
  store.header.text[0] = '\0';
  store.read_ahead_ra = -1;
  clear_chunk_state(store);
  return 0;
}

void close_zone(StoreState& store, const char* close_error_prefix) {
  // A file the zone cache holds stays open for the zone's next visit.
  if (store.fd >= 0 && !zone_is_cached(store, store.fd)) {
    if (close(store.fd) != 0) report_system_error(store, close_error_prefix, store.path);
  }
  store.fd = -1;
  store.zone = -1;
  store.record_length = 0;
  store.file_size = 0;
  store.header.text[0] = '\0';
  clear_chunk_state(store);
  forget_numbering_checks(store);
}

void store_close(StoreState& store) {
  // The open zone's file is closed with a report of any failure, as a file
  // outside the cache would be; the other cached files after it.
  forget_cached_zone(store, store.fd);
  close_zone(store, "");
  drop_cached_zones(store);
}

void store_rewind_zone(StoreState& store) { clear_chunk_state(store); }

void store_reset(StoreState& store) {
  store_close(store);
  free(store.root);
  free(store.path);
  OPEN_BYTES(store.buffer, store.buffer_capacity);
  free(store.buffer);
  store.root = nullptr;
  store.path = nullptr;
  store.path_capacity = 0;
  store.buffer = nullptr;
  store.buffer_capacity = 0;
  std::fill(std::begin(store.zone_pm_bound), std::end(store.zone_pm_bound), 0);
  for (auto& slots : store.slot_pm_bound) std::fill(std::begin(slots), std::end(slots), 0);
  store.faults_met = 0;
}

}  // namespace vorn
