// The sorted list against the list it replaced, kept here as the reference:
// the same records must come out in the same order, ties included, since
// the order of equal records is the listing users see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "output/format.h"
#include "output/key_groups.h"
#include "output/fresh_state.h"
#include "core/console.h"
#include "output/result_list.h"

namespace vorn {

namespace {

// The list as first built: a singly linked list from the greatest record to
// the least, where a record is placed next to the last-inserted node when it
// equals it, else right after an equal node met by a random probe, else by a
// walk along the links from the best start found. Quadratic for large
// answers, but its order is the reference.
struct ReferenceList {
  struct Node {
    int32_t next;
    int64_t key;
    int32_t number;
  };
  std::vector<Node> pool;
  int32_t head = -1;
  int32_t last = -1;
  int32_t kept = 0;
  int32_t max_records = 0;
  uint32_t random_state = 2463534242u;  // the list's own fixed seed
  const FieldEntry* sort_key = nullptr;

  int compare_with(int64_t key, int32_t node) const {
    return compare_sort_keys(sort_key, key, pool[static_cast<size_t>(node)].key);
  }

  void insert(int64_t key, int32_t number) {
    const int32_t n = kept;
    if (n >= max_records && (head == -1 || compare_with(key, head) >= 0)) return;
    int32_t pred = -1, succ = -1, start = -1;
    bool placed = false;
    int best = 0;
    if (last != -1) {
      const int v = compare_with(key, last);
      if (v == 0) {
        pred = last;
        succ = pool[static_cast<size_t>(pred)].next;
        placed = true;
      } else if (v < 0) {
        start = last;
        best = v;
      }
    }
    if (!placed && n >= 256) {
      for (int32_t t = n / 8; t != 0; t /= 2) {
        const int32_t probe = static_cast<int32_t>(next_xorshift(&random_state) % static_cast<uint32_t>(n));
        const int w = compare_with(key, probe);
        if (w == 0) {
          pred = probe;
          succ = pool[static_cast<size_t>(probe)].next;
          placed = true;
          break;
        }
        if (w < 0 && (start == -1 || w > best)) {
          start = probe;
          best = w;
        }
      }
    }
    if (!placed) {
      int32_t cur = start == -1 ? head : start;
      while (cur != -1 && compare_with(key, cur) < 0) {
        pred = cur;
        cur = pool[static_cast<size_t>(cur)].next;
      }
      succ = cur;
    }
    int32_t node;
    if (n >= max_records) {
      node = head;
      if (pred == head) {
        pred = -1;
      } else {
        head = pool[static_cast<size_t>(node)].next;
      }
    } else {
      node = n;
      pool.push_back({});
      ++kept;
    }
    last = node;
    pool[static_cast<size_t>(node)] = {succ, key, number};
    if (pred != -1) {
      pool[static_cast<size_t>(pred)].next = node;
    } else {
      head = node;
    }
  }

  // The numbers in print order (the list backwards); the list is emptied.
  std::vector<int32_t> take_printed() {
    std::vector<int32_t> numbers;
    for (int32_t i = head; i != -1; i = pool[static_cast<size_t>(i)].next) numbers.push_back(pool[static_cast<size_t>(i)].number);
    std::reverse(numbers.begin(), numbers.end());
    pool.clear();
    head = last = -1;
    kept = 0;
    return numbers;
  }
};

std::vector<int32_t> printed_numbers() {
  std::vector<int32_t> numbers;
  std::istringstream lines(out_take_buffered());
  for (std::string line; std::getline(lines, line);) numbers.push_back(std::stoi(line.substr(0, 8)));
  return numbers;
}

enum class Arrival { kRandom, kRising, kFalling, kMixedRuns };

int16_t magnitude(Arrival arrival, int32_t i, int distinct, std::mt19937& rng) {
  const int random = static_cast<int>(rng() % static_cast<unsigned>(distinct));
  switch (arrival) {
    case Arrival::kRandom:
      return static_cast<int16_t>(random);
    case Arrival::kRising:
      return static_cast<int16_t>(i * distinct / 4000);
    case Arrival::kFalling:
      return static_cast<int16_t>(distinct - i * distinct / 4000);
    case Arrival::kMixedRuns:
      break;
  }
  // Stretches in order, against it and at random, as a walk over the sky gives.
  const int stretch = (i / 300) % 3;
  return static_cast<int16_t>(stretch == 0 ? random : stretch == 1 ? i % distinct : distinct - i % distinct);
}

// Several targets in a row per case, so that the probes' generator carries
// over from one target to the next as it does in a run.
TEST(ResultOrder, EqualsTheWalkingListOnManyTies) {
  struct Case {
    const char* keys;
    int32_t max;
    int distinct;
    Arrival arrival;
  } cases[] = {
      {"m", 100000, 3, Arrival::kRandom},     {"m", 100000, 40, Arrival::kRandom},
      {"-m", 100000, 40, Arrival::kMixedRuns}, {"m", 100000, 4000, Arrival::kRandom},
      {"m", 700, 20, Arrival::kRandom},       {"-m", 700, 20, Arrival::kMixedRuns},
      {"m", 255, 10, Arrival::kMixedRuns},    {"m", 256, 10, Arrival::kRandom},
      {"m", 1, 5, Arrival::kRandom},          {"m", 2000, 30, Arrival::kRising},
      {"m", 2000, 30, Arrival::kFalling},     {"-m", 3000, 1, Arrival::kRandom},
      {"m", 999999999, 12, Arrival::kMixedRuns},
  };
  std::mt19937 rng(20261213);
  TestEngine t;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " max " + std::to_string(c.max) + " distinct " + std::to_string(c.distinct) +
                 " arrival " + std::to_string(static_cast<int>(c.arrival)));
    reset_test_state(t);
    release_result_pool(t.out);  // a fresh list, generator included
    ASSERT_EQ(set_sort_keys(t.run, c.keys), 0);
    t.settings.max_records = c.max;
    t.settings.edit_flags = kEditNumber | kEditMas;
    build_active_rows(t.run);
    ReferenceList reference;
    reference.max_records = c.max;
    reference.sort_key = t.sort_keys[0];
    for (int target = 0; target < 3; ++target) {
      reset_counters(t.out);
      const int32_t records = 1000 + static_cast<int32_t>(rng() % 4000u);
      for (int32_t i = 1; i <= records; ++i) {
        StarRecord r = example_star();
        r.number = i;
        r.mag = magnitude(c.arrival, i, c.distinct, rng);
        reference.insert(sort_key_of(t.sort_keys[0], &r), i);
        insert_result(t.out, r);
      }
      deliver_results(t.out);
      ASSERT_EQ(printed_numbers(), reference.take_printed()) << "target " << target;
    }
  }
  release_result_pool(t.out);
}

}  // namespace

}  // namespace vorn
