// The record-by-record walk within the scan scope.
#include "driver/settings.h"
#include "store/record_decode.h"
#include "store/store_internal.h"

int set_scan_scope(int scope) {
  int previous = settings.scan_scope;
  settings.scan_scope = scope;
  return previous;
}

namespace {

// Decodes the record at the cursor and moves past it. A record whose escape
// code indexes no table entry stops the walk there: the cursor stays on it.
inline int take_record(StarRecord* rec) {
  if (!records_held(store.cursor, store.cursor + store.record_length) && hold_next_records() != 0) return -1;
  if (!decode_at_cursor(rec)) {
    report_bad_escape();
    return -1;
  }
  store.cursor += store.record_length;
  return 1;
}

}  // namespace

int next_record(StarRecord* rec) {
  int scope = settings.scan_scope;
  int slot;
  if (store.zone <= 0) {
    // Nothing open yet: the walk begins at the start of the catalogue,
    // whatever the scope.
    if (vorn_zopen(1) != 0) return -1;
    slot = 0;
  } else if (store.cursor < store.records_length) {
    return take_record(rec);
  } else {
    if (scope == kScopeChunk) return 0;
    slot = store.chunk < 0 ? 0 : store.chunk + 1;
  }
  for (;;) {
    slot = next_filled_slot(slot);
    if (slot >= kChunkSlots) {
      if (scope == kScopeZone || store.zone >= kZoneCount) return 0;
      if (vorn_zopen(store.zone + 1) != 0) return -1;
      slot = 0;
      continue;
    }
    if (load_chunk(slot, kReadWhole) != kChunkLoaded) return -1;
    // A chunk may hold its header and tables but no whole record; the walk
    // passes on rather than decode bytes that are no record.
    if (store.records_length > 0) break;
    slot = store.chunk + 1;
  }
  return take_record(rec);
}
