// Acceptance of matching records, the per-target counters, and the bounded
// sorted result list.
#pragma once

#include <cstdint>

#include "core/record.h"
#include "core/run_state.h"
#include "core/sink.h"
#include "output/key_groups.h"
#include "search/geometry.h"

namespace vorn {

struct TargetCounters {
  int32_t matches = 0;    // records that passed the filter
  int32_t truncated = 0;  // records lost to max_records
  int32_t kept = 0;       // records printed (unsorted) or held in the list (sorted)
};

// The link that ends the list.
constexpr int32_t kNoNode = -1;

// Each node keeps its record's sort key value, so that the comparisons of an
// insertion read one number per node.
struct ResultNode {
  int32_t next;
  int32_t tail_of;  // the key group whose run ends here, or kNoGroup
  int64_t key;
  StarRecord rec;
};

// The list: nodes 0 to counters.kept - 1 of the pool, linked from the
// greatest record kept to the least.
struct ResultList {
  ResultNode* pool = nullptr;
  int32_t capacity = 0;
  int32_t head = kNoNode;
  int32_t last = kNoNode;  // the node most recently filled
  KeyGroups groups;
  // A fixed-seed xorshift generator: never seeded, so runs repeat exactly.
  uint32_t random_state = 2463534242u;
};

// The output state of one engine: the counters of the current target, the
// sorted result list, and the sink that accepted records go to. It works
// with the run state and the geometry of the same engine, which the engine
// (or a test's fixture) links in when it makes the state.
struct OutputState {
  RunState* run = nullptr;
  const GeometryState* geometry = nullptr;
  TargetCounters counters;
  ResultList results;
  // Null outside an engine call (the unit tests): records are then written
  // as lines with the edit flags to the process console.
  const Sink* sink = nullptr;
};

// Sets the three counters to 0 (start of a target).
void reset_counters(OutputState& out);
// Reserves the node pool for max_records nodes (sorted mode, before the first
// target). Returns 0, or -1 after a "****" message when memory is refused.
int reserve_result_pool(OutputState& out, int32_t max_records);
// Frees the node pool; the next record or reservation obtains a new one.
// Requires an empty list (after deliver_results).
void release_result_pool(OutputState& out);
// Compares on the first sort key of `run`: negative when a is printed before b.
int compare_records(const RunState& run, StarRecord* a, StarRecord* b);
// The two halves of compare_records: the compared value of rec's first sort
// key (for key p, pm_total is computed first and kept in rec), and the
// comparison of two such values.
int64_t sort_key_of(const FieldEntry* key, StarRecord* rec);
inline int compare_sort_keys(const FieldEntry* key, int64_t a, int64_t b) {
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
// A record visitor: 0 or more goes on, negative stops the walk.
using RecordVisitor = int (*)(OutputState& out, StarRecord* rec);

// The visitor of every walk: filter, count, then print or file the record.
// 0 goes on; negative stops the walk.
int accept_record(OutputState& out, StarRecord* rec);
// The visitor for the walks of the current target: accept_record, or when
// out's sink is the text writer an equal visitor that writes each line
// itself. Chosen once per walk, it spares every line of a long listing the
// call through the sink's pointer and the tests around it.
RecordVisitor accept_visitor(const OutputState& out);
// Hands one accepted record, in its final place, to out's sink: 0, or -1
// when the sink stops the target (the fault is then set).
int deliver_record(OutputState& out, const StarRecord& rec);
// Files rec into the list; 1 when stored, 0 when dropped, -1 when memory
// for it was refused (the fault is then set).
int insert_result(OutputState& out, const StarRecord& rec);
// Hands the list to the sink in sort order and empties it; 0, or -1 when
// the sink stopped (the rest of the list is not delivered).
int deliver_results(OutputState& out);
// Empties the list undelivered (a target that ended on a fault).
void discard_results(OutputState& out);

}  // namespace vorn
