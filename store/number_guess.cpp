// Where the number lookup first looks for a star of a 17-byte zone.
#include <climits>

#include "store/store.h"

namespace vorn {

namespace {

// Each chunk before a star's own adds its header and side tables in front of
// the star's record; the guess allows two records' worth per chunk.
constexpr int64_t kAllowancePerChunk = 2 * kRecordLength17;

}  // namespace

int guess_number_slot(const int32_t* chunk_offsets, int64_t m) {
  int64_t e = chunk_offsets[0] + m * kRecordLength17;
  if (e > INT32_MAX) return -1;
  int k = search_ints(chunk_offsets, kIndexEntries, static_cast<int32_t>(e));
  if (k < 0 || k >= kIndexEntries - 1) return -1;
  if (chunk_offsets[k + 1] - e < kAllowancePerChunk * k) ++k;
  return k;
}

}  // namespace vorn
