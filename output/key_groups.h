// The index of the sorted result list: one entry per distinct sort key value
// held in the list, naming the node that ends the key's run of equal records
// (the run's last node along the links, the one printed first). A record that
// meets no equal node on its way in goes right after the run of the least
// greater key, so finding that run is all its insertion needs: a search in
// this index instead of a walk along the list.
#pragma once

#include <cstdint>

#include "core/record.h"

namespace vorn {

constexpr int32_t kNoGroup = -1;

// The fixed-seed xorshift generator of the list's probes and of the index's
// priorities: never seeded from outside, so runs repeat exactly.
inline uint32_t next_xorshift(uint32_t* state) {
  uint32_t x = *state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  *state = x;
  return x;
}

// A treap: ordered by key under compare_sort_keys on the list's sort key,
// a heap on priority.
struct KeyGroup {
  int64_t key;
  int32_t tail;  // the last node of the key's run
  int32_t left;
  int32_t right;
  uint32_t priority;
};

struct KeyGroups {
  KeyGroup* slots = nullptr;
  int32_t capacity = 0;
  int32_t used = 0;             // slots handed out since the last clear
  int32_t free_slot = kNoGroup;  // slots given back, linked through left
  int32_t root = kNoGroup;
  // Fixed-seed priorities, apart from the list's own generator, whose draws
  // must not change.
  uint32_t random_state = 0x9E3779B9u;
};

// Finds the group of `key` (*equal, or kNoGroup) and returns the group of the
// least key above it, or kNoGroup when no key held is above it. `sort_key`
// is the first sort key, whose direction orders the keys.
int32_t find_key_place(const KeyGroups& groups, const FieldEntry* sort_key, int64_t key, int32_t* equal);
// Adds a group for `key`, which the index must not hold, ending at node
// `tail`. Returns its slot, or kNoGroup after a "****" message when memory is
// refused.
int32_t add_key_group(KeyGroups& groups, const FieldEntry* sort_key, int64_t key, int32_t tail);
// Removes the group of the greatest key held. Requires a group.
void remove_greatest_group(KeyGroups& groups);
// Empties the index; its slots are reused.
void clear_key_groups(KeyGroups& groups);
// Frees the slots and restores the start state.
void release_key_groups(KeyGroups& groups);

}  // namespace vorn
