// Bisection over sorted integers and over RA-sorted records.
#include "store/store.h"

namespace vorn {

uint32_t read_be24(const uint8_t* p) { return load_be24u(p); }
uint32_t read_be32(const uint8_t* p) { return load_be32u(p); }

int search_ints(const int32_t* values, int n, int32_t key) {
  if (key < values[0]) return -1;
  if (key >= values[n - 1]) return n;
  int lo = 0;
  int hi = n - 1;
  while (hi - lo > 1) {
    int mid = lo + (hi - lo) / 2;
    if (key < values[mid]) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return lo;
}

int32_t search_records(const uint8_t* run, int32_t length, int r, KeyReader reader, uint32_t key) {
  int32_t count = length / r;
  if (count <= 0 || reader(run + static_cast<int64_t>(count - 1) * r) < key) return length;
  // The first record whose key is at or above `key`: among equal keys the
  // first of them, so that a walk from there misses none.
  int32_t lo = 0;
  int32_t hi = count - 1;
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (reader(run + static_cast<int64_t>(mid) * r) < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo * r;
}

}  // namespace vorn
