// The check of one zone file: its header and chunk index, then a walk over
// its chunks that checks their headers, the star numbering, the RA order,
// the positions and the escape codes of every record, and last the lookup
// by star number. The store reads the file, so the check meets the bytes
// exactly as a query does.
#include "store/record_decode.h"
#include "store/store.h"
#include "tools/mkcat/check_internal.h"

namespace vorn {

namespace {

// The first chunk follows the 400-byte header directly.
constexpr int32_t kFirstChunkAt = kHeaderBytes;
constexpr int kLastIndexEntry = kIndexEntries - 1;

// Index faults leave nothing safe to walk: the chunks are not read.
bool check_index(ZoneCheck& c) {
  StoreState& store = *c.store;
  const int32_t* index = store.header.chunk_offsets;
  if (index[0] != kFirstChunkAt) {
    report_fault(c, kAspectIndex, "entry 0 is %d; the first chunk follows the %d-byte header, at %d", index[0],
                 kHeaderBytes, kFirstChunkAt);
  }
  for (int k = 0; k < kLastIndexEntry; ++k) {
    if (index[k + 1] < index[k]) {
      report_fault(c, kAspectIndex, "entry %d (%d) is below entry %d (%d); entries never decrease", k + 1,
                   index[k + 1], k, index[k]);
    }
  }
  if (index[kChunkSlots] != index[kLastIndexEntry]) {
    report_fault(c, kAspectIndex, "entries %d (%d) and %d (%d) differ; both are the end of the data", kChunkSlots,
                 index[kChunkSlots], kLastIndexEntry, index[kLastIndexEntry]);
  }
  // A copy cut short, or one that kept bytes of another file after the data.
  if (index[kLastIndexEntry] != store.file_size) {
    report_fault(c, kAspectIndex, "the data ends at byte %d, but the file holds %lld bytes", index[kLastIndexEntry],
                 static_cast<long long>(store.file_size));
  }
  if (store.record_length == kRecordLength18) {
    for (int k = 1; k < kLastIndexEntry; ++k) {
      if (index[k] != index[kLastIndexEntry]) {
        report_fault(c, kAspectIndex, "entry %d (%d) is not the end of the data (%d); an 18-byte zone has one chunk",
                     k, index[k], index[kLastIndexEntry]);
        break;
      }
    }
  }
  if (c.verdict[kAspectIndex] == Verdict::kFaulty) return false;
  c.verdict[kAspectIndex] = Verdict::kSound;
  return true;
}

// The records of the loaded chunk: RA order, positions, escape codes.
void check_records(ZoneCheck& c, int slot) {
  StoreState& store = *c.store;
  const int r = store.record_length;
  const KeyReader key = r == kRecordLength18 ? read_be32 : read_be24;
  uint32_t previous = 0;
  StarRecord rec{};
  for (int32_t at = 0; at < store.records_length; at += r) {
    int i = at / r;
    uint32_t ra_key = key(store.records + at);
    int64_t ra = static_cast<int64_t>(store.ra_base) + ra_key;
    if (at > 0 && ra_key < previous) {
      report_fault(c, kAspectRaOrder, "chunk %d, record %d: RA %lld below the RA %lld of the record before", slot, i,
                   static_cast<long long>(ra), static_cast<long long>(store.ra_base + int64_t{previous}));
    }
    previous = ra_key;
    if (ra > kLastRa) {
      report_fault(c, kAspectPositions, "chunk %d, record %d: RA %lld beyond %d, the largest RA", slot, i,
                   static_cast<long long>(ra), kLastRa);
    }
    store.cursor = at;
    // An escape code beyond its table is reported in the store's own words.
    if (!decode_at_cursor(store, &rec) && count_fault(c, kAspectEscapes)) report_bad_escape(store);
    int32_t spd_offset = rec.spd - store.spd_base;
    if (spd_offset >= kZoneHeight) {
      report_fault(c, kAspectPositions, "chunk %d, record %d: SPD offset %d beyond the zone's band, below %d", slot,
                   i, spd_offset, kZoneHeight);
    }
  }
  store.cursor = 0;
}

// Verdicts of the checks that read the chunks: sound when every chunk was
// read and nothing was found, unchecked when a chunk could not be read.
void settle(ZoneCheck& c, CheckAspect aspect, bool all_read) {
  if (c.verdict[aspect] != Verdict::kFaulty) c.verdict[aspect] = all_read ? Verdict::kSound : Verdict::kUnchecked;
}

// Walks every chunk that holds bytes; returns whether all of them loaded.
bool walk_chunks(ZoneCheck& c, std::vector<ChunkSpan>& spans) {
  StoreState& store = *c.store;
  const int32_t* index = store.header.chunk_offsets;
  const bool long_records = store.record_length == kRecordLength18;
  const int slots = long_records ? 1 : kChunkSlots;
  int64_t expected = zone_start[c.zone - 1];
  bool all_loaded = true;
  for (int slot = 0; slot < slots; ++slot) {
    if (index[slot] == index[slot + 1]) continue;
    ++c.chunks;
    // A chunk is checked whole: the store reads only the head of a chunk at
    // load, the records are asked for here.
    if (read_chunk(store, slot) != 0 || store_hold_records(store, 0, store.records_length) != 0) {
      note_store_fault(c, kAspectChunks);
      all_loaded = false;
      continue;
    }
    int32_t count = store.records_length / store.record_length;
    if (all_loaded && store.first_number != expected) {
      report_fault(c, kAspectNumbers, "chunk %d begins with star %d, should begin with %lld", slot,
                   store.first_number, static_cast<long long>(expected));
    }
    spans.push_back({slot, store.first_number, count});
    expected += count;
    c.stars += count;
    check_records(c, slot);
  }
  if (all_loaded && expected != zone_start[c.zone]) {
    report_fault(c, kAspectNumbers, "the zone holds %lld stars, should hold %d (stars %d to %d)",
                 static_cast<long long>(c.stars), zone_start[c.zone] - zone_start[c.zone - 1],
                 zone_start[c.zone - 1], zone_start[c.zone] - 1);
  }
  if (c.verdict[kAspectChunks] != Verdict::kFaulty) c.verdict[kAspectChunks] = Verdict::kSound;
  for (CheckAspect a : {kAspectNumbers, kAspectRaOrder, kAspectPositions, kAspectEscapes}) settle(c, a, all_loaded);
  return all_loaded;
}

}  // namespace

ZoneCheck check_zone(StoreState& store, int zone) {
  ZoneCheck c;
  c.store = &store;
  c.zone = zone;
  // A fresh open, so that the header is read from the file again.
  store_close(store);
  if (vorn_zopen(store, zone) != 0) {
    note_store_fault(c, kAspectHeader);
    return c;
  }
  c.verdict[kAspectHeader] = Verdict::kSound;
  c.record_length = store.record_length;
  if (check_index(c)) {
    std::vector<ChunkSpan> spans;
    bool all_loaded = walk_chunks(c, spans);
    if (all_loaded && c.verdict[kAspectChunks] == Verdict::kSound && c.verdict[kAspectNumbers] == Verdict::kSound) {
      check_lookup(c, spans);
    }
  }
  store_close(store);
  return c;
}

}  // namespace vorn
