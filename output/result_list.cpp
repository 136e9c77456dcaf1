// The bounded sorted result list. Nodes live in one pool and are linked by
// index, so the pool can grow (by reallocation) when max_records is too large
// to reserve at once. Along the links the list runs from the greatest record
// kept, printed last, to the least, printed first; the list always consists
// of exactly the pool nodes 0 to counters.kept - 1. An index of the distinct
// keys held (output/key_groups.h) finds a record's place in O(log n), so a
// sorted answer of millions of records takes seconds.
#include "output/result_list.h"

#include <cstdlib>

#include "core/settings.h"
#include "output/format.h"
#include "core/console.h"
#include "core/run_state.h"
#include "output/key_groups.h"

namespace vorn {

namespace {

// A pool up to this size (about 60 MB) is reserved whole before the first
// target; a larger max_records (-whole sets 999999999) starts here and
// doubles as records arrive, never beyond max_records.
constexpr int32_t kPoolReserveMax = 1 << 20;

// Random probes are drawn only from this list size on.
constexpr int32_t kSampleFrom = 256;

// Makes room for `nodes` nodes; the nodes already filled keep their indices.
bool resize_pool(ResultList& results, int32_t nodes) {
  void* grown = realloc(results.pool, static_cast<size_t>(nodes) * sizeof(ResultNode));
  if (grown == nullptr) {
    err_printf("****Not enough memory to keep %d sorted records\n", nodes);
    return false;
  }
  results.pool = static_cast<ResultNode*>(grown);
  results.capacity = nodes;
  return true;
}

// Makes sure pool node `index` (= counters.kept) exists, doubling the pool
// when it is full. False when memory is refused: the target's sorted answer
// cannot be completed, and the fault ends it.
bool make_room_for(OutputState& out, int32_t index, int32_t max_records) {
  ResultList& results = out.results;
  if (index < results.capacity) return true;
  int32_t want = results.capacity > max_records / 2 ? max_records : results.capacity * 2;
  if (want < 16) want = max_records < 16 ? max_records : 16;
  if (resize_pool(results, want)) return true;
  run_fault(*out.run, Status::kNoMemory);
  return false;
}

int compare_with(const ResultList& results, const FieldEntry* sort_key, int64_t key, int32_t node) {
  return compare_sort_keys(sort_key, key, results.pool[node].key);
}

}  // namespace

void reset_counters(OutputState& out) { out.counters = TargetCounters{}; }

int reserve_result_pool(OutputState& out, int32_t max_records) {
  const int32_t nodes = max_records < kPoolReserveMax ? max_records : kPoolReserveMax;
  if (nodes <= out.results.capacity) return 0;
  return resize_pool(out.results, nodes) ? 0 : -1;
}

void release_result_pool(OutputState& out) {
  free(out.results.pool);
  release_key_groups(out.results.groups);
  out.results = ResultList{};
}

int insert_result(OutputState& out, const StarRecord& in) {
  ResultList& results = out.results;
  TargetCounters& counters = out.counters;
  const FieldEntry* const sort_key = out.run->sort_keys[0];
  // A working copy: the comparison of key p stores pm_total into it, and the
  // value travels with the record into the list.
  StarRecord rec = in;
  const int64_t key = sort_key_of(sort_key, &rec);
  const int32_t max_records = out.run->settings.max_records;
  const int32_t n = counters.kept;
  ResultNode* const pool = results.pool;

  // A full list drops a record that is not below its greatest one; an equal
  // record is dropped too, and the earlier one stays.
  if (n >= max_records && (results.head == kNoNode || compare_with(results, sort_key, key, results.head) >= 0)) {
    counters.truncated++;
    return 0;
  }

  int32_t pred = kNoNode;
  int32_t succ = kNoNode;
  bool placed = false;

  // Records arriving in (or against) sort order land next to the last one.
  if (results.last != kNoNode && compare_with(results, sort_key, key, results.last) == 0) {
    pred = results.last;
    succ = pool[pred].next;
    placed = true;
  }

  int32_t equal_group = kNoGroup;
  if (!placed) {
    const int32_t above = find_key_place(results.groups, sort_key, key, &equal_group);
    // Random probes, as many as n / 8 has bits: one that meets a record
    // equal to rec places rec right after it. They decide only the order of
    // equal records, and the draws go on as they always have, so that a
    // listing keeps its order; with no equal record held, no probe needs to
    // look at its node.
    if (n >= kSampleFrom) {
      for (int32_t t = n / 8; t != 0; t /= 2) {
        const int32_t probe = static_cast<int32_t>(next_xorshift(&results.random_state) % static_cast<uint32_t>(n));
        if (equal_group != kNoGroup && compare_with(results, sort_key, key, probe) == 0) {
          pred = probe;
          succ = pool[probe].next;
          placed = true;
          break;
        }
      }
    }
    // Otherwise rec goes before every record equal to it, right after the
    // records above it.
    if (!placed) {
      pred = above == kNoGroup ? kNoNode : results.groups.slots[above].tail;
      succ = pred == kNoNode ? results.head : pool[pred].next;
    }
  }

  int32_t node;
  if (n >= max_records) {
    // Full: the greatest record is lost and its node takes the new one.
    counters.truncated++;
    node = results.head;
    if (pool[node].tail_of != kNoGroup) remove_greatest_group(results.groups);
    if (pred == results.head) {
      pred = kNoNode;
    } else {
      results.head = pool[node].next;
    }
  } else {
    node = n;
    if (!make_room_for(out, node, max_records)) return -1;
    counters.kept++;
  }

  // The index follows: a record placed right after the end of its key's run
  // becomes the run's end; one placed by the index starts a new run or joins
  // the front of its key's run.
  int32_t tail_of = kNoGroup;
  if (placed) {
    ResultNode& before = results.pool[pred];
    if (before.tail_of != kNoGroup) {
      tail_of = before.tail_of;
      results.groups.slots[tail_of].tail = node;
      before.tail_of = kNoGroup;
    }
  } else if (equal_group == kNoGroup) {
    tail_of = add_key_group(results.groups, sort_key, key, node);
    if (tail_of == kNoGroup) {
      run_fault(*out.run, Status::kNoMemory);
      return -1;
    }
  }

  ResultNode* const slot = &results.pool[node];  // the pool may have moved
  results.last = node;
  slot->rec = rec;
  slot->key = key;
  slot->next = succ;
  slot->tail_of = tail_of;
  if (pred != kNoNode) {
    results.pool[pred].next = node;
  } else {
    results.head = node;
  }
  return 1;
}

void discard_results(OutputState& out) {
  ResultList& results = out.results;
  results.head = kNoNode;
  results.last = kNoNode;
  clear_key_groups(results.groups);
}

int deliver_results(OutputState& out) {
  ResultList& results = out.results;
  // Reversed in place, the links run from the record printed first.
  int32_t prev = kNoNode;
  int32_t cur = results.head;
  while (cur != kNoNode) {
    const int32_t next = results.pool[cur].next;
    results.pool[cur].next = prev;
    prev = cur;
    cur = next;
  }
  int status = 0;
  for (int32_t i = prev; i != kNoNode && status == 0; i = results.pool[i].next) {
    status = deliver_record(out, results.pool[i].rec);
  }
  results.head = kNoNode;
  results.last = kNoNode;
  clear_key_groups(results.groups);
  return status;
}

}  // namespace vorn
