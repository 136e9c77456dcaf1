// The verification of one zone file: its header and chunk index, then a walk
// over its chunks that checks their headers, the star numbering, the RA
// order, the positions and the escape codes of every record, and last the
// lookup by star number.
#include "store/record_decode.h"
#include "store/store.h"
#include "store/verify_internal.h"

namespace vorn {

namespace {

// The first chunk follows the 400-byte header directly.
constexpr int32_t kFirstChunkAt = kHeaderBytes;
constexpr int kLastIndexEntry = kIndexEntries - 1;

ZoneFinding finding(const StoreState& store, VerifyAspect aspect, FindingKind kind, int slot, int64_t value,
                    int64_t bound) {
  ZoneFinding f;
  f.aspect = aspect;
  f.kind = kind;
  f.path = store.path;
  f.slot = slot;
  f.value = value;
  f.bound = bound;
  return f;
}

ZoneFinding record_finding(const StoreState& store, VerifyAspect aspect, FindingKind kind, int slot, int record,
                           int64_t value, int64_t bound) {
  ZoneFinding f = finding(store, aspect, kind, slot, value, bound);
  f.record = record;
  return f;
}

// Index faults leave nothing safe to walk: the chunks are not read.
bool verify_index(Verifier& v) {
  const StoreState& store = v.store;
  const int32_t* index = store.header.chunk_offsets;
  if (index[0] != kFirstChunkAt) found(v, finding(store, kAspectIndex, FindingKind::kFirstEntry, 0, index[0], kFirstChunkAt));
  for (int k = 0; k < kLastIndexEntry; ++k) {
    if (index[k + 1] < index[k]) {
      found(v, finding(store, kAspectIndex, FindingKind::kEntryDecreases, k + 1, index[k + 1], index[k]));
    }
  }
  if (index[kChunkSlots] != index[kLastIndexEntry]) {
    found(v, finding(store, kAspectIndex, FindingKind::kEndEntriesDiffer, kChunkSlots, index[kChunkSlots],
                     index[kLastIndexEntry]));
  }
  // A copy cut short, or one that kept bytes of another file after the data.
  if (index[kLastIndexEntry] != store.file_size) {
    found(v, finding(store, kAspectIndex, FindingKind::kDataEnd, kLastIndexEntry, index[kLastIndexEntry], store.file_size));
  }
  if (store.record_length == kRecordLength18) {
    for (int k = 1; k < kLastIndexEntry; ++k) {
      if (index[k] != index[kLastIndexEntry]) {
        found(v, finding(store, kAspectIndex, FindingKind::kLongZoneChunks, k, index[k], index[kLastIndexEntry]));
        break;
      }
    }
  }
  ZoneVerification& out = *v.out;
  if (out.verdict[kAspectIndex] == Verdict::kFaulty) return false;
  out.verdict[kAspectIndex] = Verdict::kSound;
  return true;
}

// The records of the loaded chunk: RA order, positions, escape codes.
void verify_records(Verifier& v, int slot) {
  StoreState& store = v.store;
  const int r = store.record_length;
  const KeyReader key = r == kRecordLength18 ? read_be32 : read_be24;
  uint32_t previous = 0;
  StarRecord rec{};
  for (int32_t at = 0; at < store.records_length; at += r) {
    int i = at / r;
    uint32_t ra_key = key(store.records + at);
    int64_t ra = static_cast<int64_t>(store.ra_base) + ra_key;
    if (at > 0 && ra_key < previous) {
      found(v, record_finding(store, kAspectRaOrder, FindingKind::kRaOrder, slot, i, ra, store.ra_base + int64_t{previous}));
    }
    previous = ra_key;
    if (ra > kLastRa) found(v, record_finding(store, kAspectPositions, FindingKind::kRaBeyond, slot, i, ra, kLastRa));
    store.cursor = at;
    // An escape code beyond its table is described in the decoder's own words.
    if (!decode_at_cursor(store, &rec) &&
        found(v, record_finding(store, kAspectEscapes, FindingKind::kBadEscape, slot, i, 0, 0))) {
      report_bad_escape(store);
    }
    int32_t spd_offset = rec.spd - store.spd_base;
    if (spd_offset >= kZoneHeight) {
      found(v, record_finding(store, kAspectPositions, FindingKind::kSpdBeyond, slot, i, spd_offset, kZoneHeight));
    }
  }
  store.cursor = 0;
}

// Verdicts of the checks that read the chunks: sound when every chunk was
// read and nothing was found, unchecked when a chunk could not be read.
void settle(ZoneVerification& out, VerifyAspect aspect, bool all_read) {
  if (out.verdict[aspect] != Verdict::kFaulty) out.verdict[aspect] = all_read ? Verdict::kSound : Verdict::kUnchecked;
}

// Walks every chunk that holds bytes; returns whether all of them loaded.
bool walk_chunks(Verifier& v, std::vector<ChunkSpan>& spans) {
  StoreState& store = v.store;
  ZoneVerification& out = *v.out;
  const int32_t* index = store.header.chunk_offsets;
  const bool long_records = store.record_length == kRecordLength18;
  const int slots = long_records ? 1 : kChunkSlots;
  int64_t expected = zone_start[out.zone - 1];
  bool all_loaded = true;
  for (int slot = 0; slot < slots; ++slot) {
    if (index[slot] == index[slot + 1]) continue;
    ++out.chunks;
    // A chunk is verified whole: the store reads only the head of a chunk at
    // load, the records are asked for here.
    if (read_chunk(store, slot) != 0 || store_hold_records(store, 0, store.records_length) != 0) {
      found(v, finding(store, kAspectChunks, FindingKind::kStoreReported, slot, 0, 0));
      all_loaded = false;
      continue;
    }
    int32_t count = store.records_length / store.record_length;
    if (all_loaded && store.first_number != expected) {
      found(v, finding(store, kAspectNumbers, FindingKind::kChunkStart, slot, store.first_number, expected));
    }
    spans.push_back({slot, store.first_number, count});
    expected += count;
    out.stars += count;
    verify_records(v, slot);
  }
  if (all_loaded && expected != zone_start[out.zone]) {
    found(v, finding(store, kAspectNumbers, FindingKind::kZoneStars, -1, out.stars,
                     zone_start[out.zone] - zone_start[out.zone - 1]));
  }
  if (out.verdict[kAspectChunks] != Verdict::kFaulty) out.verdict[kAspectChunks] = Verdict::kSound;
  for (VerifyAspect a : {kAspectNumbers, kAspectRaOrder, kAspectPositions, kAspectEscapes}) settle(out, a, all_loaded);
  return all_loaded;
}

}  // namespace

bool found(Verifier& v, ZoneFinding f) {
  v.out->verdict[f.aspect] = Verdict::kFaulty;
  ++v.faults;
  return v.report(v.user, f);
}

int64_t verify_zone(StoreState& store, int zone, FindingReport report, void* user, ZoneVerification* out) {
  *out = ZoneVerification{};
  out->zone = zone;
  Verifier v{store, report, user, out};
  // A fresh open, so that the header is read from the file again.
  store_close(store);
  const int opened = vorn_zopen(store, zone);
  out->path = store.path;
  if (opened != 0) {
    found(v, finding(store, kAspectHeader, FindingKind::kStoreReported, -1, 0, 0));
    return v.faults;
  }
  out->verdict[kAspectHeader] = Verdict::kSound;
  out->record_length = store.record_length;
  if (verify_index(v)) {
    std::vector<ChunkSpan> spans;
    bool all_loaded = walk_chunks(v, spans);
    if (all_loaded && out->verdict[kAspectChunks] == Verdict::kSound &&
        out->verdict[kAspectNumbers] == Verdict::kSound) {
      verify_lookup(v, spans);
    }
  }
  store_close(store);
  return v.faults;
}

}  // namespace vorn
