// Decoding of packed records on the loaded chunk's bytes: shifts, masks and
// at most three table look-ups, no allocation and no file access. Shared by
// decode_record and the walk, so that the walk's per-record path has no call
// into another file.
#pragma once

#include "store/store.h"

namespace vorn {

// Field extraction. p is the record's first byte for a 17-byte record and the
// byte after it for an 18-byte one: bytes 3..16 from p on hold the same fields
// in both.
namespace packed {
inline uint32_t spd_offset(const uint8_t* p) {
  return static_cast<uint32_t>(p[3]) << 13 | static_cast<uint32_t>(p[4]) << 5 | p[5] >> 3;
}
inline uint32_t epoch_code(const uint8_t* p) { return static_cast<uint32_t>(p[5] & 7) << 8 | p[6]; }
inline uint32_t mag_code(const uint8_t* p) { return static_cast<uint32_t>(p[9]) << 2 | p[10] >> 6; }
inline uint32_t nobs_code(const uint8_t* p) { return (p[10] >> 1) & 31u; }
inline uint32_t ncat_code(const uint8_t* p) { return static_cast<uint32_t>(p[10] & 1) << 4 | p[11] >> 4; }
inline uint32_t pm_ra_code(const uint8_t* p) {
  return static_cast<uint32_t>(p[11] & 15) << 9 | static_cast<uint32_t>(p[12]) << 1 | p[13] >> 7;
}
inline uint32_t sig_pm_ra(const uint8_t* p) { return static_cast<uint32_t>(p[13] & 127) << 2 | p[14] >> 6; }
inline uint32_t pm_dec_code(const uint8_t* p) { return static_cast<uint32_t>(p[14] & 63) << 7 | p[15] >> 1; }
inline uint32_t sig_pm_dec(const uint8_t* p) { return static_cast<uint32_t>(p[15] & 1) << 8 | p[16]; }
}  // namespace packed

// The code rules. An escape index at or beyond its table's count is no
// entry: the rule reads nothing, gives 0 and sets `bad`. Only the escape
// branches, rare in a catalogue, pay for the test.
inline int32_t mag_rule(uint32_t code, const ChunkTables& t, bool& bad) {
  if (code < kMagEscapeFirst) return static_cast<int32_t>(code);
  uint32_t index = code - kMagEscapeFirst;
  if (index >= static_cast<uint32_t>(t.mag_count)) {
    bad = true;
    return 0;
  }
  return load_be16s(t.mag_table + kMagEntryBytes * index);
}

inline int32_t pm_rule(uint32_t code, const ChunkTables& t, bool& bad) {
  uint32_t stored = code;
  if (code & kPmEscapeBit) {
    uint32_t index = code & kPmIndexMask;
    bool wide = (code & kPmTable32Bit) != 0;
    if (index >= static_cast<uint32_t>(wide ? t.pm32_count : t.pm16_count)) {
      bad = true;
      return 0;
    }
    stored = wide ? load_be32u(t.pm_table32 + kPm32EntryBytes * index)
                  : static_cast<uint32_t>(static_cast<int32_t>(load_be16s(t.pm_table16 + kPm16EntryBytes * index)));
  }
  // Unsigned arithmetic: a table entry near the bottom of the 32-bit range
  // wraps instead of overflowing.
  return static_cast<int32_t>(stored - static_cast<uint32_t>(kPmBias));
}

inline int32_t nobs_rule(uint32_t code, const ChunkTables& t) {
  if (code < kNobsEscapeFirst) return static_cast<int32_t>(code) + kNobsBase;
  return t.nobs_table[code & 15] + kNobsBase;
}

// The record at the store's cursor into rec; x and y are left alone.
// Returns false when an escape code of the record indexes no table entry.
inline bool decode_at_cursor(StoreState& store, StarRecord* rec) {
  const uint8_t* p = store.records + store.cursor;
  uint32_t ra_value;
  int32_t index;  // of the record in its chunk; divisions by constants are cheap
  if (store.record_length == kRecordLength18) {
    ra_value = load_be32u(p);
    ++p;
    index = store.cursor / kRecordLength18;
  } else {
    ra_value = load_be24u(p);
    index = store.cursor / kRecordLength17;
  }
  // Bits 0..63 and 64..127 of the 17-byte layout as two big-endian words,
  // bits 128..135 as the last byte: each field is one shift and one mask.
  const uint64_t high = load_be64u(p);
  const uint64_t low = load_be64u(p + 8);
  const uint32_t last = p[16];
  const auto bits = [](uint64_t word, int shift, uint32_t mask) {
    return static_cast<uint32_t>(word >> shift) & mask;
  };
  const ChunkTables& t = store.tables;
  bool bad = false;
  rec->zone = store.zone;
  rec->number = store.first_number + index;
  rec->ra = static_cast<int32_t>(static_cast<uint32_t>(store.ra_base) + ra_value);
  rec->spd = store.spd_base + static_cast<int32_t>(bits(high, 19, 0x1FFFFF));   // bits 24..44
  rec->epoch = kEpochBase + static_cast<int32_t>(bits(high, 8, 0x7FF));        // bits 45..55
  rec->sig_ra = static_cast<int16_t>(bits(high, 0, 0xFF));                     // bits 56..63
  rec->sig_dec = static_cast<int16_t>(bits(low, 56, 0xFF));                    // bits 64..71
  // The magnitude is summed in 16 bits, as the field holds it.
  rec->mag = static_cast<int16_t>(kMagBase + mag_rule(bits(low, 46, 0x3FF), t, bad));      // bits 72..81
  rec->nobs = static_cast<uint8_t>(nobs_rule(bits(low, 41, 0x1F), t));                     // bits 82..86
  rec->ncat = static_cast<uint8_t>(bits(low, 36, 0x1F) + kNcatBase);                       // bits 87..91
  rec->pm_ra = pm_rule(bits(low, 23, 0x1FFF), t, bad);                                     // bits 92..104
  rec->sig_pm_ra = static_cast<int16_t>(bits(low, 14, 0x1FF));                             // bits 105..113
  rec->pm_dec = pm_rule(bits(low, 1, 0x1FFF), t, bad);                                     // bits 114..126
  rec->sig_pm_dec = static_cast<int16_t>(bits(low, 0, 1) << 8 | last);                     // bits 127..135
  rec->pm_total = -1;
  rec->dist = -1;
  return !bad;
}

// Whether the record whose fields start at p (see packed::) decodes: its
// escape codes, if any, index entries of the chunk's tables.
inline bool record_decodes(const uint8_t* p, const ChunkTables& t) {
  // Only an escape code can index a table: a magnitude code of 950 or more
  // needs byte 9 at 237 or more; a motion code's escape bit is bit 3 of
  // byte 11 (RA) or bit 5 of byte 14 (declination).
  if (p[9] < 237 && (p[11] & 8) == 0 && (p[14] & 32) == 0) return true;
  bool bad = false;
  mag_rule(packed::mag_code(p), t, bad);
  pm_rule(packed::pm_ra_code(p), t, bad);
  pm_rule(packed::pm_dec_code(p), t, bad);
  return !bad;
}

// The RA key (RA less the chunk's RA base) of the record that starts at p.
inline uint32_t ra_key_at(const uint8_t* p, int record_length) {
  // One load for both lengths: the 24-bit key is the top of the first four
  // bytes, which every record holds.
  return load_be32u(p) >> (8 * (kRecordLength18 - record_length));
}

// Whether a record lies where the zone's rules put it: RA below 360 degrees,
// SPD inside the zone's band, RA key not below `previous_key`, the key of the
// record before it in the chunk (0 for a chunk's first record). One branch
// for the three, as the walk pays it on every record.
// The RA is summed in 64 bits: the full 32-bit RA of an 18-byte record in a
// damaged zone's chunk past chunk 0 would carry a 32-bit sum past 2^32 and
// back below 360 degrees.
inline bool key_in_place(int32_t ra_base, uint32_t ra_key, uint32_t spd_offset, uint32_t previous_key) {
  const uint64_t ra = static_cast<uint64_t>(static_cast<uint32_t>(ra_base)) + ra_key;
  return (ra <= static_cast<uint64_t>(kLastRa)) & (spd_offset < static_cast<uint32_t>(kZoneHeight)) &
         (ra_key >= previous_key);
}
// key_in_place for the loaded chunk.
inline bool record_in_place(StoreState& store, uint32_t ra_key, uint32_t spd_offset, uint32_t previous_key) {
  return key_in_place(store.ra_base, ra_key, spd_offset, previous_key);
}

// Reports the record at byte offset `at` of the loaded chunk that is not in
// its place (see record_in_place); the walk then fails as on a bad escape.
void report_out_of_place(StoreState& store, int32_t at, uint32_t previous_key);

// Reports the escape code of the record at the cursor that indexes no table
// entry; the walk then fails as on a chunk that cannot be loaded.
void report_bad_escape(StoreState& store);

}  // namespace vorn
