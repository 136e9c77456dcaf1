#include "output/key_groups.h"

#include <cstdlib>

#include "core/console.h"
#include "output/result_list.h"

namespace vorn {

namespace {

// Splits `tree` into the keys below `key` and the keys above it; the index
// never holds `key` itself when a group for it is added.
void split(const FieldEntry* sort_key, KeyGroup* slots, int32_t tree, int64_t key, int32_t* below, int32_t* above) {
  if (tree == kNoGroup) {
    *below = *above = kNoGroup;
    return;
  }
  if (compare_sort_keys(sort_key, slots[tree].key, key) < 0) {
    split(sort_key, slots, slots[tree].right, key, &slots[tree].right, above);
    *below = tree;
  } else {
    split(sort_key, slots, slots[tree].left, key, below, &slots[tree].left);
    *above = tree;
  }
}

int32_t insert(const FieldEntry* sort_key, KeyGroup* slots, int32_t tree, int32_t slot) {
  if (tree == kNoGroup) return slot;
  if (slots[slot].priority > slots[tree].priority) {
    split(sort_key, slots, tree, slots[slot].key, &slots[slot].left, &slots[slot].right);
    return slot;
  }
  if (compare_sort_keys(sort_key, slots[slot].key, slots[tree].key) < 0) {
    slots[tree].left = insert(sort_key, slots, slots[tree].left, slot);
  } else {
    slots[tree].right = insert(sort_key, slots, slots[tree].right, slot);
  }
  return tree;
}

}  // namespace

int32_t find_key_place(const KeyGroups& groups, const FieldEntry* sort_key, int64_t key, int32_t* equal) {
  *equal = kNoGroup;
  int32_t above = kNoGroup;
  int32_t tree = groups.root;
  while (tree != kNoGroup) {
    const KeyGroup& g = groups.slots[tree];
    const int c = compare_sort_keys(sort_key, key, g.key);
    if (c < 0) {
      above = tree;
      tree = g.left;
    } else {
      if (c == 0) *equal = tree;
      tree = g.right;
    }
  }
  return above;
}

int32_t add_key_group(KeyGroups& groups, const FieldEntry* sort_key, int64_t key, int32_t tail) {
  if (groups.free_slot == kNoGroup && groups.used == groups.capacity) {
    // The slots grow with the number of distinct keys, not with the list.
    const int32_t want = groups.capacity < 16 ? 16 : groups.capacity > INT32_MAX / 2 ? INT32_MAX : groups.capacity * 2;
    void* grown = realloc(groups.slots, static_cast<size_t>(want) * sizeof(KeyGroup));
    if (grown == nullptr || want == groups.capacity) {
      err_printf("****Not enough memory to keep %d sorted records\n", want);
      return kNoGroup;
    }
    groups.slots = static_cast<KeyGroup*>(grown);
    groups.capacity = want;
  }
  int32_t slot = groups.free_slot;
  if (slot != kNoGroup) {
    groups.free_slot = groups.slots[slot].left;
  } else {
    slot = groups.used++;
  }
  groups.slots[slot] = KeyGroup{key, tail, kNoGroup, kNoGroup, next_xorshift(&groups.random_state)};
  groups.root = insert(sort_key, groups.slots, groups.root, slot);
  return slot;
}

void remove_greatest_group(KeyGroups& groups) {
  // The greatest key has no right child; its left subtree takes its place
  // and keeps the heap order, since its priorities are lower still.
  int32_t* link = &groups.root;
  while (groups.slots[*link].right != kNoGroup) link = &groups.slots[*link].right;
  const int32_t slot = *link;
  *link = groups.slots[slot].left;
  groups.slots[slot].left = groups.free_slot;
  groups.free_slot = slot;
}

void clear_key_groups(KeyGroups& groups) {
  groups.used = 0;
  groups.free_slot = kNoGroup;
  groups.root = kNoGroup;
}

void release_key_groups(KeyGroups& groups) {
  free(groups.slots);
  groups = KeyGroups{};
}

}  // namespace vorn
