/*
 * Plans and writes the bytes of one zone file from stars sorted by RA. layout_zone groups the
 * stars into chunks by RA slot (a single slot-0 chunk for 18-byte records), collects each chunk's
 * side tables of escaped values, and sizes filler so the bytes ahead of each chunk track the
 * per-slot allowance. place_chunks then turns counts, tables and filler into extents and the chunk
 * index. lookup_finds_every_star checks a 17-byte layout against guess_number_slot. encode_zone
 * writes the header text, the index, and each chunk's header, tables and bit-packed records at the
 * offsets in that index, so it must get the same stars the layout was built from.
 */
#include "tools/mkcat/zone_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "store/store.h"
#include "tools/mkcat/star_values.h"

namespace vorn {

namespace {

// The lookup allows two records' worth of header and tables per chunk.
constexpr int32_t kAllowancePerChunk = 2 * kRecordLength17;
// Chunks begin right after the file header, so the first index entry points here.
constexpr int32_t kFirstChunkAt = kHeaderBytes;

// Motions in [-kPmBias, kPmBias) are coded directly; biased, they span 0 to 2*kPmBias-1, and every
// other motion is escaped to a side table.
bool direct_pm(int32_t v) { return v >= -kPmBias && v < kPmBias; }
// An escaped motion goes to the 2-byte pm16 table when its biased value fits int16, and to the
// 4-byte pm32 table otherwise.
bool fits_pm16(int32_t v) { return v + kPmBias >= INT16_MIN && v + kPmBias <= INT16_MAX; }
// Direct magnitude codes run from 0 to kMagEscapeFirst-1; codes from kMagEscapeFirst up index the
// mag table.
bool direct_mag(int32_t m) { return m >= kMagBase && m < kMagBase + kMagEscapeFirst; }

// Keeps the table ascending and free of duplicates, so index_of gives one fixed position per
// value: adding 7 to {5,9} gives {5,7,9}, and adding 7 again changes nothing.
void add_sorted(std::vector<int32_t>& table, int32_t v) {
  auto at = std::lower_bound(table.begin(), table.end(), v);
  if (at == table.end() || *at != v) table.insert(at, v);
}

// Both motions and the magnitude of every star in [s, s+n) go through the same tests pm_code and
// encode_record apply, so each escaped value has an entry.
SideTables tables_for(const StarRecord* s, size_t n) {
  SideTables t;
  for (size_t i = 0; i < n; ++i) {
    for (int32_t pm : {s[i].pm_ra, s[i].pm_dec}) {
      if (direct_pm(pm)) continue;
      add_sorted(fits_pm16(pm) ? t.pm16 : t.pm32, pm);
    }
    if (!direct_mag(s[i].mag)) add_sorted(t.mag, s[i].mag);
  }
  return t;
}

// Requires v to be in the table; tables_for guarantees this for the chunk's own stars.
uint32_t index_of(const std::vector<int32_t>& table, int32_t v) {
  return static_cast<uint32_t>(std::lower_bound(table.begin(), table.end(), v) - table.begin());
}

// Writes fields most significant bit first, as the packed records hold them.
struct BitWriter {
  // Advances past each byte as soon as eight bits are held.
  uint8_t* out;
  uint64_t pending = 0;   // bits not yet written, in the low `held` bits
  int held = 0;
  void put(uint32_t value, int width) {
    // Bits above the low `held` ones are stale; only the low byte after the shift is ever emitted,
    // so they need no masking. Example: put(0b101, 3) then put(0b11111, 5) emits the single byte
    // 0xBF.
    pending = pending << width | (value & ((uint64_t{1} << width) - 1));
    held += width;
    // After each call fewer than 8 bits remain pending.
    while (held >= 8) {
      held -= 8;
      *out++ = static_cast<uint8_t>(pending >> held);
    }
  }
};

// An escape code sets kPmEscapeBit, adds kPmTable32Bit for the pm32 table, and carries the table
// index in the low bits.
uint32_t pm_code(int32_t v, const SideTables& t) {
  if (direct_pm(v)) return static_cast<uint32_t>(v + kPmBias);
  if (fits_pm16(v)) return kPmEscapeBit | index_of(t.pm16, v);
  return kPmEscapeBit | kPmTable32Bit | index_of(t.pm32, v);
}

// Counts below the first ladder rung are stored as offsets from kNobsBase; any larger count takes
// the code of the first rung that is not smaller than it.
uint32_t nobs_code(int32_t nobs) {
  if (nobs < kNobsLadder[0]) return static_cast<uint32_t>(nobs - kNobsBase);
  auto at = std::lower_bound(kNobsLadder, kNobsLadder + kNobsLadderSize, nobs);
  return static_cast<uint32_t>(kNobsEscapeFirst + (at - kNobsLadder));
}

// The field widths add up to 136 bits (17 bytes) with a 24-bit RA and to 144 bits (18 bytes) with
// a 32-bit RA. Each field is written in the order readers unpack it.
void encode_record(const StarRecord& s, int record_length, int32_t ra_base, int32_t spd_base,
                   const SideTables& t, uint8_t* out) {
  BitWriter w{out};
  if (record_length == kRecordLength18) {
    w.put(static_cast<uint32_t>(s.ra), 32);
  } else {
    // The 17-byte form stores RA as an offset from its chunk's RA start.
    w.put(static_cast<uint32_t>(s.ra - ra_base), 24);
  }
  // SPD is stored as an offset from the zone's south edge.
  w.put(static_cast<uint32_t>(s.spd - spd_base), 21);
  w.put(static_cast<uint32_t>(s.epoch - kEpochBase), 11);
  w.put(static_cast<uint32_t>(s.sig_ra), 8);
  w.put(static_cast<uint32_t>(s.sig_dec), 8);
  w.put(direct_mag(s.mag) ? static_cast<uint32_t>(s.mag - kMagBase) : kMagEscapeFirst + index_of(t.mag, s.mag), 10);
  w.put(nobs_code(s.nobs), 5);
  w.put(static_cast<uint32_t>(s.ncat - kNcatBase), 5);
  w.put(pm_code(s.pm_ra, t), 13);
  w.put(static_cast<uint32_t>(s.sig_pm_ra), 9);
  w.put(pm_code(s.pm_dec, t), 13);
  w.put(static_cast<uint32_t>(s.sig_pm_dec), 9);
}

// Writes the low `bytes` bytes of v in big-endian order: v=0x01020304 with bytes=2 writes 03 04.
void put_be(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}

}  // namespace

// Counts the same entry sizes that encode_zone writes: 4 bytes per pm32 entry and 2 bytes per pm16
// or mag entry.
int32_t SideTables::bytes() const {
  return static_cast<int32_t>(kPm32EntryBytes * pm32.size() + kPm16EntryBytes * pm16.size() +
                              kMagEntryBytes * mag.size());
}

ZoneLayout layout_zone(const std::vector<StarRecord>& stars, int record_length) {
  ZoneLayout layout{};
  layout.record_length = record_length;
  if (record_length == kRecordLength18) {
    // An 18-byte zone puts every star into one slot-0 chunk and gets no filler.
    ChunkPlan c{0, 0, stars.size(), tables_for(stars.data(), stars.size()), 0, 0, false, 0};
    layout.chunks.push_back(c);
  } else {
    size_t i = 0;
    while (i < stars.size()) {
      // Because the stars are sorted by RA, each slot's stars are contiguous. Each run becomes one
      // chunk, and slots with no stars get no chunk.
      int slot = stars[i].ra / kChunkWidth;
      size_t end = i;
      while (end < stars.size() && stars[end].ra / kChunkWidth == slot) ++end;
      layout.chunks.push_back({slot, i, end - i, tables_for(&stars[i], end - i), 0, 0, false, 0});
      i = end;
    }
  }
  // Bytes other than records in front of the next chunk; the lookup expects
  // about 34 for every slot before it.
  int64_t overhead = 0;
  // overhead holds the header, table and filler bytes of all earlier chunks.
  for (ChunkPlan& c : layout.chunks) {
    int32_t fixed = kChunkHeaderBytes + c.tables.bytes();
    int32_t filler = 0;
    if (record_length == kRecordLength17) {
      // Filler tops overhead plus this chunk's fixed bytes up to kAllowancePerChunk times (slot+1)
      // and is never negative. With the 34 bytes per slot named above, slot 2 after 60 bytes of
      // overhead with 40 fixed bytes gets 102-100 = 2.
      filler = static_cast<int32_t>(std::max<int64_t>(0, int64_t{kAllowancePerChunk} * (c.slot + 1) - overhead - fixed));
    }
    // Filler goes in front of the records in even slots and behind them in
    // odd ones; behind them, chunk_length takes in one byte of it, which no
    // reader counts as a record.
    if (c.slot % 2 == 0) {
      c.filler_before = filler;
    } else {
      c.filler_after = filler;
      // encode_zone adds the single byte counted by chunk_length only when this flag is set.
      c.overhang = filler > 0;
    }
    overhead += fixed + filler;
  }
  place_chunks(layout);
  return layout;
}

// Every slot up to and including a chunk's slot points at that chunk, so empty slots lead to the
// next chunk. Slots after the last chunk point at the end of the data, which encode_zone takes as
// the file size. Example: with chunks in slots 0 and 2, index[0] is kFirstChunkAt and index[1] =
// index[2] = kFirstChunkAt + extent of chunk 0.
void place_chunks(ZoneLayout& layout) {
  int32_t at = kFirstChunkAt;
  int next_slot = 0;
  for (ChunkPlan& c : layout.chunks) {
    for (; next_slot <= c.slot; ++next_slot) layout.index[next_slot] = at;
    c.extent = kChunkHeaderBytes + c.tables.bytes() + c.filler_before + c.filler_after +
               static_cast<int32_t>(c.count) * layout.record_length;
    at += c.extent;
  }
  for (; next_slot < kIndexEntries; ++next_slot) layout.index[next_slot] = at;
}

// Fails on the first star whose guessed slot is out of range or empty, or that still lands in a
// different slot after at most one step forward. A guess past the star's slot is never corrected.
bool lookup_finds_every_star(const ZoneLayout& layout) {
  // First zone index and count of the stars in each slot; 0 stars: empty.
  int64_t first[kIndexEntries] = {};
  int64_t count[kIndexEntries] = {};
  for (const ChunkPlan& c : layout.chunks) {
    first[c.slot] = static_cast<int64_t>(c.first);
    count[c.slot] = static_cast<int64_t>(c.count);
  }
  const int32_t* index = layout.index;
  for (const ChunkPlan& c : layout.chunks) {
    for (size_t q = 0; q < c.count; ++q) {
      // m is the star's position in the zone, not its number field.
      int64_t m = static_cast<int64_t>(c.first + q);
      int k = guess_number_slot(index, m);
      if (k < 0 || k > kLastLookupSlot || count[k] == 0) return false;
      if (m >= first[k] + count[k]) {
        ++k;
        if (k > kLastLookupSlot || count[k] == 0) return false;
      }
      if (k != c.slot) return false;
    }
  }
  return true;
}

std::vector<uint8_t> encode_zone(int zone, const std::vector<StarRecord>& stars, const ZoneLayout& layout) {
  int r = layout.record_length;
  // Zero-filled, so filler bytes and unused header bytes stay zero.
  std::vector<uint8_t> out(static_cast<size_t>(layout.index[kIndexEntries - 1]), 0);
  char text[kHeaderTextBytes + 1];
  snprintf(text, sizeof text, "#VORN1-%d#12-1234(80chunks)#1998#750: Z%03d synthetic zone\r", r, zone);
  // The text is copied without its terminating null.
  memcpy(out.data(), text, strlen(text));
  for (int k = 0; k < kIndexEntries; ++k) put_be(out, kIndexAt + 4 * k, static_cast<uint32_t>(layout.index[k]), 4);

  // Zones count from 1, so zone 1's SPD base is 0.
  int32_t spd_base = (zone - 1) * kZoneHeight;
  for (const ChunkPlan& c : layout.chunks) {
    size_t at = static_cast<size_t>(layout.index[c.slot]);
    int32_t tables_end = kChunkHeaderBytes + c.tables.bytes();
    int32_t records_offset = tables_end + c.filler_before;
    // filler_after lies inside the extent, but only the one overhang byte is counted in
    // chunk_length.
    int32_t chunk_length = records_offset + static_cast<int32_t>(c.count) * r + (c.overhang ? 1 : 0);
    put_be(out, at + kChunkLengthAt, static_cast<uint32_t>(chunk_length), 4);
    put_be(out, at + kFirstNumberAt, static_cast<uint32_t>(stars[c.first].number), 4);
    put_be(out, at + kRecordsOffsetAt, static_cast<uint32_t>(records_offset), 2);
    out[at + kChunkNumberAt] = static_cast<uint8_t>(c.slot);
    out[at + kPm32CountAt] = static_cast<uint8_t>(c.tables.pm32.size());
    out[at + kPm16CountAt] = static_cast<uint8_t>(c.tables.pm16.size());
    out[at + kMagCountAt] = static_cast<uint8_t>(c.tables.mag.size());
    for (int i = 0; i < kNobsTableEntries; ++i) out[at + kNobsTableAt + i] = static_cast<uint8_t>(kNobsLadder[i] - kNobsBase);
    size_t p = at + kChunkHeaderBytes;
    // (p += n) - n is each entry's start. The tables are written in pm32, pm16, mag order, which
    // matches bytes().
    for (int32_t v : c.tables.pm32) put_be(out, (p += 4) - 4, static_cast<uint32_t>(v + kPmBias), 4);
    for (int32_t v : c.tables.pm16) put_be(out, (p += 2) - 2, static_cast<uint32_t>(v + kPmBias), 2);
    for (int32_t v : c.tables.mag) put_be(out, (p += 2) - 2, static_cast<uint32_t>(v - kMagBase), 2);
    // Matches the slot computed in layout_zone, so the 24-bit RA field holds ra mod kChunkWidth.
    // An 18-byte zone has only slot 0, so its base is 0.
    int32_t ra_base = c.slot * kChunkWidth;
    uint8_t* rec = out.data() + at + records_offset;
    for (size_t i = 0; i < c.count; ++i, rec += r) encode_record(stars[c.first + i], r, ra_base, spd_base, c.tables, rec);
  }
  return out;
}

}  // namespace vorn
