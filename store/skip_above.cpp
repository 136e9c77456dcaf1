// Passing the records of a walk that can only be rejected for their star
// numbers, without decoding them.
//
// A star-number target read from the input goes on testing records to the
// end of the scan scope after the last wanted one: the catalogue's numbers
// rise along the walk, so every further record lies above the wanted range.
// Those records are counted, not decoded. The walk still moves exactly as
// next_record moves it, with the same trace lines, messages and failures,
// and stops before any record it cannot vouch for: a chunk whose numbers
// start inside the range, or a record that next_record refuses (an escape
// code that indexes no table entry, a record out of its place). What a whole-chunk load learns about a
// chunk is kept with its cached zone, so a later walk passes that chunk,
// or that whole zone, without reading it again.
#include "core/console.h"
#include "core/run_state.h"
#include "store/record_decode.h"
#include "store/store_internal.h"
#include "store/zone_cache.h"

namespace vorn {

namespace {

// Learns the summary of a chunk that is loaded with all its records held.
void note_summary(SlotSummary* summary, int32_t bad) {
  if (summary == nullptr) return;
  const int32_t count = store.records_length / store.record_length;
  summary->state = bad == count ? SlotSummary::kClean : SlotSummary::kBadRecord;
  summary->slot = store.chunk;
  summary->first_number = store.first_number;
  summary->count = count;
}

// The zone's own summary, once every chunk of it has a clean one.
void summarize_open_zone() {
  CachedZone* zone = open_cached_zone();
  if (zone == nullptr || zone->summarized) return;
  int32_t total = 0;
  int32_t lowest = INT32_MAX;
  int32_t last = -1;
  for (int slot = next_filled_slot(0); slot < kChunkSlots; slot = next_filled_slot(slot + 1)) {
    const SlotSummary& s = zone->slots[slot];
    if (s.state != SlotSummary::kClean) return;
    total += s.count;
    if (s.count > 0 && s.first_number < lowest) lowest = s.first_number;
    last = s.slot;
    slot = s.slot;
  }
  zone->total = total;
  zone->lowest_number = lowest;
  zone->last_chunk = last;
  zone->summarized = true;
}

// The cached zone after the open one when every record of it lies above
// max and the walk may pass it without opening it: no trace lines are
// wanted, and opening it could not fail, since it opened before.
const CachedZone* passable_zone(int n, int32_t max) {
  if (verbose()) return nullptr;
  const CachedZone* zone = cached_zone(n);
  if (zone == nullptr || !zone->summarized || (zone->total > 0 && zone->lowest_number <= max)) return nullptr;
  return zone;
}

// The rest of the loaded chunk, from the cursor: its numbers rise from one
// above max. Returns how many of its records decode, leaving the cursor on
// the first that does not (or at the end); -1 when they cannot be read.
int32_t pass_rest_of_chunk() {
  const int r = store.record_length;
  const int32_t from = store.cursor / r;
  const int32_t count = store.records_length / r;
  if (from >= count) return 0;
  SlotSummary* summary = open_zone_slot(store.chunk);
  int32_t bad = count;
  if (summary == nullptr || summary->state != SlotSummary::kClean) {
    if (store_hold_records(0, store.records_length) != 0) return -1;
    bad = first_bad_record(0);
    note_summary(summary, bad);
    if (bad < from) bad = first_bad_record(from);
  }
  store.cursor = bad * r;
  return bad - from;
}

}  // namespace

int32_t skip_records_above(int32_t max, bool* failed) {
  *failed = false;
  if (store.zone <= 0 || store.chunk < 0) return 0;
  int32_t passed = pass_rest_of_chunk();
  if (passed < 0) {
    *failed = true;
    return 0;
  }
  if (store.cursor < store.records_length) return passed;  // a record next_record refuses
  const int scope = settings.scan_scope;
  if (scope == kScopeChunk) return passed;

  // Chunks passed on their summaries are not loaded; `pending` is the last of
  // them in the open zone, loaded at the end so that the store stands where
  // next_record would have left it.
  int pending = -1;
  int slot = store.chunk + 1;
  for (;;) {
    if (signal_pending()) {
      run_fault(Status::kInterrupted);
      *failed = true;
      return passed;
    }
    slot = next_filled_slot(slot);
    if (slot >= kChunkSlots) {
      summarize_open_zone();
      if (scope == kScopeZone || store.zone >= kZoneCount) break;
      int next = store.zone + 1;
      while (next < kZoneCount) {
        const CachedZone* zone = passable_zone(next, max);
        if (zone == nullptr) break;
        passed += zone->total;
        ++next;
      }
      // The last zone is opened even when it could be passed: the walk ends
      // in it, with its last chunk loaded.
      if (const CachedZone* last = next == kZoneCount ? passable_zone(next, max) : nullptr) {
        if (vorn_zopen(next) != 0) {
          *failed = true;
          return passed;
        }
        passed += last->total;
        pending = last->last_chunk;
        break;
      }
      pending = -1;
      if (vorn_zopen(next) != 0) {
        *failed = true;
        return passed;
      }
      slot = 0;
      continue;
    }
    SlotSummary* summary = open_zone_slot(slot);
    if (summary != nullptr && summary->state == SlotSummary::kClean &&
        (summary->count == 0 || summary->first_number > max)) {
      trace_read_chunk(slot);
      passed += summary->count;
      pending = summary->slot;
      slot = summary->slot + 1;
      continue;
    }
    pending = -1;
    if (load_chunk(slot, kReadWhole) != kChunkLoaded) {
      *failed = true;
      return passed;
    }
    const int32_t bad = first_bad_record(0);
    note_summary(summary, bad);
    // A chunk whose numbers start at or below max is left to the walk, from
    // its first record.
    if (store.records_length > 0 && store.first_number <= max) return passed;
    passed += bad;
    store.cursor = bad * store.record_length;
    if (store.cursor < store.records_length) return passed;
    slot = store.chunk + 1;
  }
  if (pending >= 0 && pending != store.chunk) {
    if (load_chunk_untraced(pending, kReadHead) != kChunkLoaded) {
      *failed = true;
      return passed;
    }
    store.cursor = store.records_length;
  }
  return passed;
}

}  // namespace vorn
