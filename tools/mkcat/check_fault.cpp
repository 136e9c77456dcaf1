// Counting and printing the faults the catalogue check finds.
#include <cstdio>

#include "core/console.h"
#include "store/store.h"
#include "tools/mkcat/check_internal.h"

namespace vorn {

namespace {

// The array is indexed by VerifyAspect, so these eight names must stay in the enum's order. The
// report's columns and the fault messages take their names from here.
const char* const kAspectNames[kAspectCount] = {"header",   "index",     "chunks",  "numbers",
                                                "ra-order", "positions", "escapes", "lookup"};

// Counts a fault of `aspect`; true when its message is to be printed.
bool count_fault(ZoneCheck& c, VerifyAspect aspect) {
  // faults minus hidden is the number shown so far. With 3 allowed, faults 1 to 3 print. The
  // fourth gives 4-0=4, which is above 3, so hidden becomes 1. The fifth gives 5-1=4, so hidden
  // becomes 2.
  if (++c.faults[aspect] - c.hidden[aspect] <= kFaultsShownPerAspect) {
    // The bar comes off before the caller or the decoder prints, so the message does not start on
    // top of it.
    progress_clear();
    return true;
  }
  ++c.hidden[aspect];
  return false;
}

// The detail of a finding, after "<zone file>: <aspect>: ".
void describe(const ZoneCheck& c, const ZoneFinding& f, char* detail, size_t size) {
  // Widening to long long matches %lld on every platform.
  const long long value = f.value;
  const long long bound = f.bound;
  switch (f.kind) {
    case FindingKind::kFirstEntry:
      snprintf(detail, size, "entry 0 is %lld; the first chunk follows the %lld-byte header, at %lld", value, bound,
               bound);
      break;
    case FindingKind::kEntryDecreases:
      snprintf(detail, size, "entry %d (%lld) is below entry %d (%lld); entries never decrease", f.slot, value,
               f.slot - 1, bound);
      break;
    case FindingKind::kEndEntriesDiffer:
      snprintf(detail, size, "entries %d (%lld) and %d (%lld) differ; both are the end of the data", f.slot, value,
               f.slot + 1, bound);
      break;
    case FindingKind::kDataEnd:
      snprintf(detail, size, "the data ends at byte %lld, but the file holds %lld bytes", value, bound);
      break;
    case FindingKind::kLongZoneChunks:
      snprintf(detail, size, "entry %d (%lld) is not the end of the data (%lld); an 18-byte zone has one chunk",
               f.slot, value, bound);
      break;
    case FindingKind::kChunkStart:
      snprintf(detail, size, "chunk %d begins with star %lld, should begin with %lld", f.slot, value, bound);
      break;
    case FindingKind::kZoneStars:
      // zone_start holds each zone's first star number, so zone z covers zone_start[z-1] through
      // zone_start[z]-1.
      snprintf(detail, size, "the zone holds %lld stars, should hold %lld (stars %d to %d)", value, bound,
               zone_start[c.zone - 1], zone_start[c.zone] - 1);
      break;
    case FindingKind::kRaOrder:
      snprintf(detail, size, "chunk %d, record %d: RA %lld below the RA %lld of the record before", f.slot, f.record,
               value, bound);
      break;
    case FindingKind::kRaBeyond:
      snprintf(detail, size, "chunk %d, record %d: RA %lld beyond %lld, the largest RA", f.slot, f.record, value,
               bound);
      break;
    case FindingKind::kSpdBeyond:
      snprintf(detail, size, "chunk %d, record %d: SPD offset %lld beyond the zone's band, below %lld", f.slot,
               f.record, value, bound);
      break;
    case FindingKind::kNotFound:
      snprintf(detail, size, "star %lld of chunk %d is not found", value, f.slot);
      break;
    case FindingKind::kFoundElsewhere:
      snprintf(detail, size, "star %lld is found in chunk %d at byte %d, should be in chunk %d", value, f.found_slot,
               f.found_byte, f.slot);
      break;
    case FindingKind::kStoreReported:
    case FindingKind::kBadEscape:
      // kStoreReported returns before describe is called, and kBadEscape returns before it too.
      // The empty text only keeps the switch complete.
      detail[0] = '\0';
      break;
  }
}

}  // namespace

const char* aspect_name(VerifyAspect aspect) { return kAspectNames[aspect]; }

bool zone_sound(const ZoneCheck& c) {
  // An unchecked aspect also makes the zone unsound, not only a faulty one.
  for (Verdict v : c.verdict) {
    if (v != Verdict::kSound) return false;
  }
  return true;
}

// This returns true only for a bad escape that is still within the first few. Every other finding
// is printed here or not at all, and returns false.
bool report_finding(void* user, const ZoneFinding& f) {
  ZoneCheck& c = *static_cast<ZoneCheck*>(user);
  // The store has said this one in its own words already.
  if (f.kind == FindingKind::kStoreReported) {
    // Raising faults without raising hidden counts the store's message as shown, so it uses one of
    // the aspect's first few places.
    ++c.faults[f.aspect];
    return false;
  }
  if (!count_fault(c, f.aspect)) return false;
  // A bad escape code is described by the store's decoder, which names the
  // field and its table.
  if (f.kind == FindingKind::kBadEscape) return true;
  // snprintf cuts a longer detail at 255 characters.
  char detail[256];
  describe(c, f, detail, sizeof detail);
  err_printf("****%s: %s: %s\n", f.path, aspect_name(f.aspect), detail);
  return false;
}

}  // namespace vorn
