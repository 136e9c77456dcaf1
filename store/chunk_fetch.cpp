// Reading from zone files: the records of the loaded chunk as they are needed.
//
// A positioning by right ascension uses a few hundred records of a chunk
// that may hold tens of thousands; reading only those, where they lie in
// the file, makes a cone target's cost follow its stars rather than the size
// of the chunks it touches.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "core/console.h"
#include "store/chunk_fence.h"
#include "store/store_internal.h"

namespace vorn {

namespace {

// The first forward read of a walk inside a positioned chunk; each further
// one doubles, so that a long walk costs few reads.
constexpr int32_t kFirstFetchBytes = 8 * 1024;

}  // namespace

ssize_t store_read_at(int fd, uint8_t* into, size_t n, int64_t offset) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = offset < 0 ? read(fd, into + got, n - got)
                           : pread(fd, into + got, n - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

ssize_t store_read_fully(int fd, uint8_t* into, size_t n) { return store_read_at(fd, into, n, -1); }

int store_hold_records(StoreState& store, int32_t from, int32_t to) {
  to = std::min(to, store.records_length);
  from = std::max(from, 0);
  if (from >= to || records_held(store, from, to)) return 0;
  // Records that continue the ones held extend them; any others replace them.
  const bool extend = from >= store.held_from && from <= store.held_to;
  const int32_t read_from = extend ? store.held_to : from;
  if (!extend) FENCE_BYTES(store.records + store.held_from, static_cast<size_t>(store.held_to - store.held_from));
  const int32_t wanted = to - read_from;
  uint8_t* into = const_cast<uint8_t*>(store.records) + read_from;
  OPEN_BYTES(into, static_cast<size_t>(wanted));
  const int64_t at = store.chunk_start + (store.records - store.buffer) + read_from;
  ssize_t got = store_read_at(store.fd, into, static_cast<size_t>(wanted), at);
  if (got != wanted) {
    // The file has been cut short since the chunk was loaded.
    int err = errno;
    clear_chunk_state(store);
    if (got < 0) {
      err_printf("****Got %d/%d bytes, %s: %s\n", static_cast<int>(got), static_cast<int>(wanted), store.path,
                 strerror(err));
    } else {
      err_printf("****Got %d/%d bytes, file: %s\n", static_cast<int>(got), static_cast<int>(wanted), store.path);
    }
    count_catalogue_fault(store);
    return -1;
  }
  if (!extend) store.held_from = from;
  store.held_to = to;
  return 0;
}

int hold_next_records(StoreState& store) {
  const int32_t from = store.cursor;
  if (store.next_fetch > 0) return store_hold_records(store, from, from + store.record_length + take_next_fetch(store));
  const int32_t step = std::max(store.fetch_step, kFirstFetchBytes);
  store.fetch_step = step <= store.records_length / 2 ? 2 * step : store.records_length;
  return store_hold_records(store, from, from + std::max(step, static_cast<int32_t>(store.record_length)));
}

}  // namespace vorn
