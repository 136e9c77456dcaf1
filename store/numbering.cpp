// The star numbering as a check on a zone's chunks. Inside a zone the numbers
// run on without gaps from chunk to chunk, from the zone's first star (the
// zone-start table) to its last; a chunk that breaks the run, or an empty slot
// where the run says stars should be, is damage that would otherwise show
// only as a smaller catalogue. These checks only report: the records that are
// there stay readable.
#include <unistd.h>

#include "core/console.h"
#include "store/chunk_check.h"
#include "store/store_internal.h"
#include "store/zone_cache.h"

namespace vorn {

namespace {

// The chunk header fields the numbering needs: chunk_length, first_number
// and records_offset.
constexpr int kNumberingHeaderBytes = kRecordsOffsetAt + 2;

// A slot whose index entries rise holds a chunk; an empty slot has equal
// entries, and a decreasing one is reported when it is loaded.
bool slot_holds_chunk(StoreState& store, int k) {
  const int32_t* index = store.header.chunk_offsets;
  return index[k] < index[k + 1];
}

// The numbers of the chunk in slot k, read from its header on disk. A header
// that does not fit its extent gives no answer here: the chunk's own load
// reports it.
NumberSpan chunk_span(StoreState& store, int k) {
  const int32_t* index = store.header.chunk_offsets;
  const int64_t extent = static_cast<int64_t>(index[k + 1]) - index[k];
  uint8_t h[kNumberingHeaderBytes];
  if (extent < kChunkHeaderBytes || pread(store.fd, h, sizeof h, static_cast<off_t>(index[k])) != sizeof h) {
    return {false, true, 0, 0};
  }
  const int32_t chunk_length = load_be32s(h + kChunkLengthAt);
  const int32_t records_offset = load_be16s(h + kRecordsOffsetAt);
  if (records_offset < kChunkHeaderBytes || records_offset > chunk_length || chunk_length > extent) {
    return {false, true, 0, 0};
  }
  const int64_t first = load_be32s(h + kFirstNumberAt);
  return {true, true, first, first + (chunk_length - records_offset) / store.record_length - 1};
}

// A chunk whose header a walk has counted (the zone cache) needs no file
// access either.
NumberSpan span_of(StoreState& store, int k) {
  if (k == store.numbering.last_checked.slot) return store.numbering.last_checked.span;
  const SlotSummary* s = open_zone_slot(store, k);
  if (s != nullptr && s->state == SlotSummary::kCounted && s->slot == k) {
    return {true, true, s->first_number, static_cast<int64_t>(s->first_number) + s->count - 1};
  }
  return chunk_span(store, k);
}

int64_t zone_first_star(StoreState& store) { return zone_start[store.zone - 1]; }
int64_t zone_last_star(StoreState& store) { return zone_start[store.zone] - 1; }

// The last star before slot k: that of the nearest chunk before it, or the
// star before the zone's first when no chunk comes before.
NumberSpan end_before(StoreState& store, int k) {
  for (int p = k - 1; p >= 0; --p) {
    if (slot_holds_chunk(store, p)) return span_of(store, p);
  }
  return {true, false, zone_first_star(store) - 1, zone_first_star(store) - 1};
}

// The first star after slot k: that of the nearest chunk after it, or the
// star after the zone's last when no chunk follows.
NumberSpan start_after(StoreState& store, int k) {
  for (int q = k + 1; q < kChunkSlots; ++q) {
    if (slot_holds_chunk(store, q)) return span_of(store, q);
  }
  return {true, false, zone_last_star(store) + 1, zone_last_star(store) + 1};
}

bool is_last_chunk(StoreState& store, int k) {
  for (int q = k + 1; q < kChunkSlots; ++q) {
    if (slot_holds_chunk(store, q)) return false;
  }
  return true;
}

bool first_look(StoreState& store, int k) {
  if (store.numbering.slot_checks[k] == NumberingChecks::kChecked) return false;
  store.numbering.slot_checks[k] = NumberingChecks::kChecked;
  return true;
}

}  // namespace

void forget_numbering_checks(StoreState& store) {
  for (NumberingChecks::SlotCheck& c : store.numbering.slot_checks) c = NumberingChecks::kUnchecked;
  store.numbering.last_checked.slot = -1;
}

void check_chunk_numbering(StoreState& store, int k, int32_t first, int32_t last) {
  if (!first_look(store, k)) return;
  const NumberSpan before = end_before(store, k);
  store.numbering.last_checked = {k, {true, true, first, last}};
  if (before.known && first != before.last + 1) {
    if (!before.chunk) {
      bad_chunk(store, k, "its first star is %ld, but zone %d starts at star %ld", static_cast<long>(first), store.zone,
                static_cast<long>(zone_first_star(store)));
    } else {
      bad_chunk(store, k, "its first star is %ld, but the chunk before ends at star %ld", static_cast<long>(first),
                static_cast<long>(before.last));
    }
  }
  if (is_last_chunk(store, k) && last != zone_last_star(store)) {
    bad_chunk(store, k, "its last star is %ld, but zone %d ends at star %ld", static_cast<long>(last), store.zone,
              static_cast<long>(zone_last_star(store)));
  }
}

void check_empty_slot(StoreState& store, int k) {
  if (!first_look(store, k)) return;
  const NumberSpan before = end_before(store, k);
  const NumberSpan after = start_after(store, k);
  // Chunks around the slot that overlap in their numbers are reported when
  // the later one is loaded; here only stars with no chunk to hold them count.
  if (!before.known || !after.known || after.first <= before.last + 1) return;
  const long from = static_cast<long>(before.last + 1);
  const long to = static_cast<long>(after.first - 1);
  if (!before.chunk && !after.chunk) {
    // No slot holds a chunk: every empty slot stands for the whole zone.
    for (NumberingChecks::SlotCheck& c : store.numbering.slot_checks) c = NumberingChecks::kChecked;
    err_printf("****File %s: no chunk holds a star, but zone %d has stars %ld to %ld\n", store.path, store.zone,
               from, to);
    count_catalogue_fault(store);
    return;
  }
  bad_chunk(store, k, "empty, but stars %ld to %ld of zone %d belong there", from, to, store.zone);
}

}  // namespace vorn
