// Counting the records of a walk that can only be rejected for their star
// numbers, from the chunk headers.
//
// A star-number target read from the input goes on testing records to the
// end of the scan scope after the last wanted one: the catalogue's numbers
// rise along the walk, so every further record lies above the wanted range.
// Its summary needs only how many there are, and each chunk's header says
// that. The walk still moves as next_record moves it, through the same zones
// and chunks, with the same trace lines, and each chunk's header passes the
// checks of a load (its extent, its fields, the numbering), with the same
// messages and failures; but no record is read, so a record whose escape
// code indexes no table entry, or one out of its place, is counted there
// like any other. It stops before a chunk whose numbers start inside the
// range again, which the walk then decodes. What a header says is kept with
// its cached zone, so a later walk passes that chunk, or that whole zone,
// without reading it again; a chunk whose count brought a message is read
// and reported again on every visit, as the walk reports it.
#include <algorithm>

#include "core/console.h"
#include "core/run_state.h"
#include "store/store_internal.h"
#include "store/zone_cache.h"

namespace vorn {

namespace {

void note_summary(SlotSummary* summary, const ChunkCount& c) {
  if (summary == nullptr) return;
  summary->state = SlotSummary::kCounted;
  summary->slot = c.slot;
  summary->first_number = c.first_number;
  summary->count = c.count;
}

// The zone's own summary, once every chunk of it has one.
void summarize_open_zone(StoreState& store) {
  CachedZone* zone = open_cached_zone(store);
  if (zone == nullptr || zone->summarized) return;
  int32_t total = 0;
  int32_t lowest = INT32_MAX;
  int32_t last = -1;
  for (int slot = next_filled_slot(store, 0); slot < kChunkSlots; slot = next_filled_slot(store, slot + 1)) {
    const SlotSummary& s = zone->slots[slot];
    if (s.state != SlotSummary::kCounted) return;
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
const CachedZone* passable_zone(StoreState& store, int n, int32_t max) {
  if (verbose(store)) return nullptr;
  const CachedZone* zone = cached_zone(store, n);
  if (zone == nullptr || !zone->summarized || (zone->total > 0 && zone->lowest_number <= max)) return nullptr;
  return zone;
}

}  // namespace

int32_t skip_records_above(StoreState& store, int32_t max, bool* failed) {
  *failed = false;
  if (store.zone <= 0 || store.chunk < 0) return 0;
  const int r = store.record_length;
  const int32_t held = store.records_length / r;
  note_summary(open_zone_slot(store, store.chunk), {store.chunk, store.first_number, held});
  int32_t passed = held - std::min(store.cursor / r, held);
  store.cursor = store.records_length;
  const int scope = store.run->settings.scan_scope;
  if (scope == kScopeChunk) return passed;

  // Chunks passed on their headers are not loaded; `pending` is the last of
  // them in the open zone, loaded at the end so that the store stands where
  // next_record would have left it.
  int pending = -1;
  int slot = store.chunk + 1;
  for (;;) {
    if (signal_pending()) {
      run_fault(*store.run, Status::kInterrupted);
      *failed = true;
      return passed;
    }
    slot = next_filled_slot(store, slot);
    if (slot >= kChunkSlots) {
      summarize_open_zone(store);
      if (scope == kScopeZone || store.zone >= kZoneCount) break;
      int next = store.zone + 1;
      while (next < kZoneCount) {
        const CachedZone* zone = passable_zone(store, next, max);
        if (zone == nullptr) break;
        passed += zone->total;
        ++next;
      }
      // The last zone is opened even when it could be passed: the walk ends
      // in it, with its last chunk loaded.
      const CachedZone* last = next == kZoneCount ? passable_zone(store, next, max) : nullptr;
      if (vorn_zopen(store, next) != 0) {
        *failed = true;
        return passed;
      }
      if (last != nullptr) {
        passed += last->total;
        pending = last->last_chunk;
        break;
      }
      pending = -1;
      slot = 0;
      continue;
    }
    SlotSummary* summary = open_zone_slot(store, slot);
    ChunkCount c;
    trace_read_chunk(store, slot);
    if (summary != nullptr && summary->state == SlotSummary::kCounted) {
      c = {summary->slot, summary->first_number, summary->count};
    } else {
      const int32_t faults = catalogue_fault_count(store);
      if (count_chunk(store, slot, &c) != kChunkLoaded) {
        *failed = true;
        return passed;
      }
      // A chunk whose count brought a message (its numbering) is counted
      // again on the next visit, which reports it again, as the walk does.
      if (catalogue_fault_count(store) == faults) note_summary(summary, c);
    }
    // A chunk whose numbers start at or below max is left to the walk, from
    // its first record.
    if (c.count > 0 && c.first_number <= max) {
      if (load_chunk_untraced(store, c.slot, kReadWhole) != kChunkLoaded) *failed = true;
      return passed;
    }
    passed += c.count;
    pending = c.slot;
    slot = c.slot + 1;
  }
  if (pending >= 0 && pending != store.chunk) {
    if (load_chunk_untraced(store, pending, kReadTables) != kChunkLoaded) {
      *failed = true;
      return passed;
    }
  }
  store.cursor = store.records_length;
  return passed;
}

}  // namespace vorn
