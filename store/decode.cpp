// Record decoding, the three code rules, and the report of a record whose
// escape code indexes no table entry.
#include "core/console.h"
#include "store/chunk_check.h"
#include "store/record_decode.h"

namespace vorn {

// Holds the bytes of the record at the cursor before decoding it. If they cannot be held, rec is
// left as it was. The result of decode_at_cursor is dropped.
void decode_record(StoreState& store, StarRecord* rec) {
  if (store_hold_records(store, store.cursor, store.cursor + store.record_length) != 0) return;
  decode_at_cursor(store, rec);
}

// The bad flag is local and discarded, so an escape that indexes no entry gives 0. kMagBase is not
// added here, unlike in decode_at_cursor.
int32_t decode_mag(int code, const ChunkTables& tables) {
  bool bad = false;
  return mag_rule(static_cast<uint32_t>(code), tables, bad);
}

int32_t decode_pm(int code, const ChunkTables& tables) {
  bool bad = false;
  return pm_rule(static_cast<uint32_t>(code), tables, bad);
}

int32_t decode_nobs(int code, const ChunkTables& tables) { return nobs_rule(static_cast<uint32_t>(code), tables); }

void report_bad_escape(StoreState& store) {
  // An 18-byte record's fields begin one byte in (18 − 17 = 1), which is where packed:: expects p.
  const uint8_t* p = store.records + store.cursor + (store.record_length - kRecordLength17);
  const ChunkTables& t = store.tables;
  const char* field = "mag_code";
  uint32_t code = packed::mag_code(p);
  bool bad = false;
  mag_rule(code, t, bad);
  // Fields are tried in order: magnitude, then RA motion. The first bad one is reported. If
  // neither is bad, the declination motion is named without being tested.
  if (!bad) {
    field = "pm_ra_code";
    code = packed::pm_ra_code(p);
    pm_rule(code, t, bad);
  }
  if (!bad) {
    field = "pm_dec_code";
    code = packed::pm_dec_code(p);
  }
  // The record number is the cursor's byte offset divided by the record length.
  bad_chunk(store, store.chunk, "record %d has %s %u, beyond its table (%d pm_table32, %d pm_table16, %d mag_table entries)",
            store.cursor / store.record_length, field, code, t.pm32_count, t.pm16_count, t.mag_count);
}

void report_out_of_place(StoreState& store, int32_t at, uint32_t previous_key) {
  const int r = store.record_length;
  const uint8_t* p = store.records + at;
  const uint32_t key = ra_key_at(p, r);
  const uint32_t ra = static_cast<uint32_t>(store.ra_base) + key;
  const uint32_t spd_offset = packed::spd_offset(p + (r - kRecordLength17));
  const int32_t record = at / r;
  // The tests follow key_in_place in order: RA, then SPD offset. When both pass, the key order is
  // taken as the failure.
  if (ra > static_cast<uint32_t>(kLastRa)) {
    bad_chunk(store, store.chunk, "record %d has RA %u mas, 360 degrees or more", record, ra);
  } else if (spd_offset >= static_cast<uint32_t>(kZoneHeight)) {
    bad_chunk(store, store.chunk, "record %d has SPD offset %u, beyond the zone's band of %d mas", record, spd_offset,
              kZoneHeight);
  } else {
    bad_chunk(store, store.chunk, "record %d has RA %u mas, below the %u mas of the record before it", record, ra,
              static_cast<uint32_t>(store.ra_base) + previous_key);
  }
}

}  // namespace vorn
