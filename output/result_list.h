// Acceptance of matching records, the per-target counters, and the bounded
// sorted result list.
#pragma once

#include <cstdint>

#include "core/record.h"

namespace vorn {

struct TargetCounters {
  int32_t matches = 0;    // records that passed the filter
  int32_t truncated = 0;  // records lost to max_records
  int32_t kept = 0;       // records printed (unsorted) or held in the list (sorted)
};
extern TargetCounters counters;

// Sets the three counters to 0 (start of a target).
void reset_counters();
// Reserves the node pool for max_records nodes (sorted mode, before the first
// target). Returns 0, or -1 after a "****" message when memory is refused.
int reserve_result_pool(int32_t max_records);
// Frees the node pool; the next record or reservation obtains a new one.
// Requires an empty list (after print_results).
void release_result_pool();
// Compares on the first sort key: negative when a is printed before b.
int compare_records(StarRecord* a, StarRecord* b);
// The two halves of compare_records: the compared value of rec's first sort
// key (for key p, pm_total is computed first and kept in rec), and the
// comparison of two such values.
int64_t sort_key_of(StarRecord* rec);
inline int compare_sort_keys(int64_t a, int64_t b) {
  const FieldEntry* key = sort_keys[0];
  if (key == nullptr) return 0;
  // The difference is taken in 64 bits and held to the 32-bit range: within
  // the catalogue's ranges it is the plain difference, and a value beyond
  // them (a projection, an epoch of a damaged record) cannot wrap around and
  // turn the order upside down.
  int64_t diff = key->sort_dir * (a - b);
  if (diff > INT32_MAX) diff = INT32_MAX;
  if (diff < INT32_MIN) diff = INT32_MIN;
  return static_cast<int>(diff);
}
// The visitor of every walk: filter, count, then print or file the record.
// 0 goes on; negative stops the walk.
int accept_record(StarRecord* rec);
// Files rec into the list; 1 when stored, 0 when dropped.
int insert_result(const StarRecord& rec);
// Prints the list in sort order and empties it.
void print_results();

}  // namespace vorn
