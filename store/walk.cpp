// The record-by-record walk within the scan scope.
#include "core/run_state.h"
#include "core/settings.h"
#include "store/record_decode.h"
#include "store/store_internal.h"

namespace vorn {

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

// next_record when the loaded chunk has no record left to give, or no zone
// is open: the move to the next chunk, zone or end.
__attribute__((noinline)) int next_record_elsewhere(StarRecord* rec) {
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
      // A zone passed over without loading any chunk has none; its numbering
      // may still give it stars.
      if (store.chunk < 0) check_empty_slot(0);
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

}  // namespace

int next_record(StarRecord* rec) {
  // The common case, a record of the loaded chunk that is held, in a few
  // instructions; everything else out of line.
  if (store.zone > 0 && records_held(store.cursor, store.cursor + store.record_length) &&
      store.cursor < store.records_length) {
    if (!decode_at_cursor(rec)) {
      report_bad_escape();
      return -1;
    }
    store.cursor += store.record_length;
    return 1;
  }
  return next_record_elsewhere(rec);
}

int next_record_in_band(StarRecord* rec, int32_t ra_hi, int32_t spd_lo, int32_t spd_hi, int32_t* read) {
  *read = 0;
  const int r = store.record_length;
  const int skip = r - kRecordLength17;  // the fields of an 18-byte record start one byte later
  while (store.cursor < store.records_length) {
    if (!records_held(store.cursor, store.cursor + r) && hold_next_records() != 0) return -1;
    // Only as far as the records held: a fetch may stop short of the chunk's end.
    const int32_t end = store.held_to - r;
    while (store.cursor <= end) {
      const uint8_t* p = store.records + store.cursor;
      const uint32_t ra_value = skip != 0 ? load_be32u(p) : load_be24u(p);
      const int32_t ra = static_cast<int32_t>(static_cast<uint32_t>(store.ra_base) + ra_value);
      const int32_t spd = store.spd_base + static_cast<int32_t>(packed::spd_offset(p + skip));
      if (!record_decodes(p + skip, store.tables)) {
        report_bad_escape();
        return -1;
      }
      ++*read;
      if (ra > ra_hi) {
        store.cursor += r;
        return 0;
      }
      if (spd < spd_lo || spd > spd_hi) {
        store.cursor += r;
        continue;
      }
      decode_at_cursor(rec);
      store.cursor += r;
      return 1;
    }
  }
  return 0;
}

}  // namespace vorn
