// The record-by-record walk within the scan scope.
#include "core/run_state.h"
#include "core/settings.h"
#include "store/record_decode.h"
#include "store/store_internal.h"

namespace vorn {

int set_scan_scope(StoreState& store, int scope) {
  int previous = store.run->settings.scan_scope;
  store.run->settings.scan_scope = scope;
  return previous;
}

namespace {

// The byte offset of the record before the cursor, which each record is
// compared with; the cursor itself at a chunk's first record.
inline int32_t previous_at(const StoreState& store) {
  return store.cursor > 0 ? store.cursor - store.record_length : store.cursor;
}

// The RA key of the record before the cursor, 0 at a chunk's first record.
// The caller holds both records.
inline uint32_t previous_key(StoreState& store) {
  return store.cursor > 0 ? ra_key_at(store.records + store.cursor - store.record_length, store.record_length) : 0;
}

// Decodes the held record at the cursor and moves past it; `previous` is
// the RA key of the record before it (0 for a chunk's first). A record whose
// escape code indexes no table entry, or that lies out of its place, stops
// the walk there: the cursor stays on it.
inline int take_held_record(StoreState& store, StarRecord* rec, uint32_t previous) {
  const bool decodes = decode_at_cursor(store, rec);
  // In unsigned arithmetic: a damaged 18-byte record past chunk 0 decodes
  // to an RA that the subtraction would carry beyond the int range.
  const bool in_place = record_in_place(store, static_cast<uint32_t>(rec->ra) - static_cast<uint32_t>(store.ra_base),
                                        static_cast<uint32_t>(rec->spd) - static_cast<uint32_t>(store.spd_base),
                                        previous);
  if (__builtin_expect(!(decodes & in_place), 0)) {
    if (!decodes) {
      report_bad_escape(store);
    } else {
      report_out_of_place(store, store.cursor, previous);
    }
    return -1;
  }
  store.cursor += store.record_length;
  return 1;
}

// take_held_record after reading the record at the cursor and the one before
// it. A positioning may have left the one before unread; it is then read
// alone, which drops the records held.
int take_record(StoreState& store, StarRecord* rec) {
  const int32_t from = previous_at(store);
  const int32_t to = store.cursor + store.record_length;
  if (!records_held(store, from, to)) {
    const bool continues = from >= store.held_from && store.cursor <= store.held_to;
    const int held = continues ? hold_next_records(store) : store_hold_records(store, from, to + take_next_fetch(store));
    if (held != 0) return -1;
  }
  return take_held_record(store, rec, previous_key(store));
}

// next_record when the loaded chunk has no record left to give, or no zone
// is open: the move to the next chunk, zone or end.
__attribute__((noinline)) int next_record_elsewhere(StoreState& store, StarRecord* rec) {
  int scope = store.run->settings.scan_scope;
  int slot;
  if (store.zone <= 0) {
    // Nothing open yet: the walk begins at the start of the catalogue,
    // whatever the scope.
    if (vorn_zopen(store, 1) != 0) return -1;
    slot = 0;
  } else if (store.cursor < store.records_length) {
    return take_record(store, rec);
  } else {
    if (scope == kScopeChunk) return 0;
    slot = store.chunk < 0 ? 0 : store.chunk + 1;
  }
  for (;;) {
    slot = next_filled_slot(store, slot);
    if (slot >= kChunkSlots) {
      // A zone passed over without loading any chunk has none; its numbering
      // may still give it stars.
      if (store.chunk < 0) check_empty_slot(store, 0);
      if (scope == kScopeZone || store.zone >= kZoneCount) return 0;
      if (vorn_zopen(store, store.zone + 1) != 0) return -1;
      slot = 0;
      continue;
    }
    if (load_chunk(store, slot, kReadWhole) != kChunkLoaded) return -1;
    // A chunk may hold its header and tables but no whole record; the walk
    // passes on rather than decode bytes that are no record.
    if (store.records_length > 0) break;
    slot = store.chunk + 1;
  }
  return take_record(store, rec);
}

// After the record with RA key `key` ended a slice, with the cursor past
// it: 0 when the record after it, if any, does not lie below it; -1 after a
// message when it does.
int check_slice_end(StoreState& store, uint32_t key) {
  const int r = store.record_length;
  if (store.cursor >= store.records_length) return 0;
  const int32_t to = store.cursor + r;
  if (!records_held(store, store.cursor, to) && store_hold_records(store, store.cursor, to) != 0) {
    return -1;
  }
  if (ra_key_at(store.records + store.cursor, r) >= key) return 0;
  report_out_of_place(store, store.cursor, key);
  return -1;
}

}  // namespace

int next_record(StoreState& store, StarRecord* rec) {
  // The common case, a record of the loaded chunk that is held, in a few
  // instructions; everything else out of line.
  // Held records start at a record, so a cursor past the first one held has
  // the record before it held too.
  const int r = store.record_length;
  if (store.zone > 0 && store.cursor > store.held_from && store.cursor + r <= store.held_to &&
      store.cursor < store.records_length) {
    return take_held_record(store, rec, ra_key_at(store.records + store.cursor - r, r));
  }
  return next_record_elsewhere(store, rec);
}

int next_record_in_band(StoreState& store, StarRecord* rec, int32_t ra_hi, int32_t spd_lo, int32_t spd_hi,
                        int32_t* read) {
  *read = 0;
  const int r = store.record_length;
  const int skip = r - kRecordLength17;  // the fields of an 18-byte record start one byte later
  if (store.cursor >= store.records_length) return 0;
  const int32_t from = previous_at(store);
  if (!records_held(store, from, store.cursor + r) && store_hold_records(store, from, store.cursor + r) != 0) {
    return -1;
  }
  uint32_t previous = previous_key(store);
  for (;;) {
    if (!records_held(store, store.cursor, store.cursor + r) && hold_next_records(store) != 0) return -1;
    // Only as far as the records held: a fetch may stop short of the chunk's end.
    const int32_t end = store.held_to - r;
    while (store.cursor <= end) {
      const uint8_t* p = store.records + store.cursor;
      const uint32_t key = ra_key_at(p, r);
      const int32_t ra = static_cast<int32_t>(static_cast<uint32_t>(store.ra_base) + key);
      const uint32_t spd_offset = packed::spd_offset(p + skip);
      const int32_t spd = store.spd_base + static_cast<int32_t>(spd_offset);
      if (!record_decodes(p + skip, store.tables)) {
        report_bad_escape(store);
        return -1;
      }
      if (!record_in_place(store, key, spd_offset, previous)) {
        report_out_of_place(store, store.cursor, previous);
        return -1;
      }
      previous = key;
      ++*read;
      if (ra > ra_hi) {
        store.cursor += r;
        // The record that ends the slice could be one out of order; the one
        // after it tells, else the slice would end early in silence.
        return check_slice_end(store, key);
      }
      if (spd < spd_lo || spd > spd_hi) {
        store.cursor += r;
        continue;
      }
      decode_at_cursor(store, rec);
      store.cursor += r;
      return 1;
    }
    if (store.cursor >= store.records_length) return 0;
  }
}

}  // namespace vorn
