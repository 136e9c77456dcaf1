// Finding a right ascension in the loaded chunk while reading only the
// records around it.
#include <algorithm>

#include "store/store_internal.h"

namespace vorn {

namespace {

// Records of a window read around the place where a key should lie: about
// 8 KiB of 17-byte records, enough that the first guess usually holds it.
constexpr int64_t kWindowRecords = 480;
// Guesses by the keys' proportions before plain halving takes over, which
// bounds the reads however the keys are spread.
constexpr int kInterpolatedGuesses = 4;
// The records up to a read-ahead RA are estimated from the density of the
// window that held the first one, with room to spare.
constexpr int64_t kReadAheadSlackPercent = 25;
constexpr int64_t kReadAheadSlackRecords = 32;

// Reads, with the record at `index`, those up to the key `until`, estimated
// from the window [a, b] around it. A short estimate only means that the walk
// reads the rest when it gets there.
void read_ahead(StoreState& store, int64_t index, uint32_t key, uint32_t until, int64_t a, uint32_t key_a, int64_t b,
                uint32_t key_b) {
  if (until <= key) return;
  const int r = store.record_length;
  // Keys out of order (a damaged chunk) may make any estimate; none needs
  // more than the chunk's records.
  const uint64_t keys = std::max<uint64_t>(1, static_cast<uint64_t>(key_b - key_a));
  const uint64_t count = static_cast<uint64_t>(store.records_length / r);
  const uint64_t records = std::min(count, static_cast<uint64_t>(b - a) * (until - key) / keys);
  const int64_t last = index + static_cast<int64_t>(records * (100 + kReadAheadSlackPercent) / 100) +
                       kReadAheadSlackRecords;
  const int64_t to = std::min<int64_t>(store.records_length, (last + 1) * r);
  // From the record before, which the walk compares the first one with.
  store_hold_records(store, static_cast<int32_t>(std::max<int64_t>(index - 1, 0) * r), static_cast<int32_t>(to));
}

}  // namespace

void store_read_ahead_to(StoreState& store, int32_t ra) { store.read_ahead_ra = ra; }

int32_t locate_ra_key(StoreState& store, uint32_t t) {
  const int r = store.record_length;
  const KeyReader reader = r == kRecordLength18 ? read_be32 : read_be24;
  const int64_t until = static_cast<int64_t>(store.read_ahead_ra) - store.ra_base;
  store.read_ahead_ra = -1;
  // Invariant: every record up to lo has a key below t, every record from hi
  // on a key at or above it (lo and hi may lie just outside the records).
  int64_t lo = -1, hi = store.records_length / r;
  uint64_t key_lo = 0;
  uint64_t key_hi = static_cast<uint64_t>(store.ra_upper - store.ra_base) + 1;
  for (int guess_count = 0; hi - lo > 1; ++guess_count) {
    int64_t guess = lo + (hi - lo) / 2;
    if (guess_count < kInterpolatedGuesses && t > key_lo && key_hi > key_lo) {
      guess = lo + 1 + static_cast<int64_t>(static_cast<uint64_t>(hi - lo - 1) * (t - key_lo) / (key_hi - key_lo));
    }
    const int64_t a = std::max(lo + 1, std::min(guess - kWindowRecords / 2, hi - kWindowRecords));
    int64_t b = std::min(hi - 1, a + kWindowRecords - 1);
    // The first window reaches to where the read-ahead RA should lie, so that
    // one read usually serves the positioning and the walk after it.
    if (guess_count == 0 && until > t && key_hi > key_lo) {
      const int64_t until_guess = lo + 1 + static_cast<int64_t>(static_cast<uint64_t>(hi - lo - 1) *
                                                                (static_cast<uint64_t>(until) - key_lo) / (key_hi - key_lo));
      b = std::min(hi - 1, std::max(b, until_guess + kWindowRecords / 2));
    }
    if (store_hold_records(store, static_cast<int32_t>(a * r), static_cast<int32_t>((b + 1) * r)) != 0) return -1;
    const uint32_t key_a = reader(store.records + a * r);
    const uint32_t key_b = reader(store.records + b * r);
    if (key_a >= t) {
      hi = a;
      key_hi = key_a;
    } else if (key_b < t) {
      lo = b;
      key_lo = key_b;
    } else {
      const int32_t window = static_cast<int32_t>((b - a + 1) * r);
      const int32_t found = static_cast<int32_t>(a * r) + search_records(store.records + a * r, window, r, reader, t);
      if (until > 0 && until <= UINT32_MAX) {
        read_ahead(store, found / r, t, static_cast<uint32_t>(until), a, key_a, b, key_b);
        if (!store.records) return -1;  // the read ahead found the file cut short
      }
      return found;
    }
  }
  return static_cast<int32_t>(hi * r);
}

}  // namespace vorn
