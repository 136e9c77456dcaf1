// Verifying a zone file with the store's own reading code: what a copied
// catalogue is put through before it is trusted (vorn-mkcat --check). The
// store reads the file exactly as a query does and hands each fault it finds
// back as data; the caller counts them and says them in its own words. The
// store prints only what it prints on a query too: the "****" messages of a
// file it cannot open or read, of a chunk it refuses, and of a chunk whose
// star numbers do not follow on from the chunk before.
#pragma once

#include <cstdint>

namespace vorn {

struct StoreState;

// What is verified in a zone, in the order the checks run; a check runs
// only when those it builds on found nothing wrong.
enum VerifyAspect {
  kAspectHeader,     // the file opens; magic, record length, zone number
  kAspectIndex,      // the chunk index: first chunk after the header, entries
                     // never decreasing, slots 78 and 79 empty, the data ending
                     // where the file ends, one chunk in an 18-byte zone
  kAspectChunks,     // every chunk loads (its header fits its bytes) and
                     // carries its own slot as chunk_number
  kAspectNumbers,    // star numbers run on without gaps from the zone's first
                     // number, and the zone holds exactly its share
  kAspectRaOrder,    // records sorted by RA inside each chunk
  kAspectPositions,  // RA at most 1295999999, SPD inside the zone's band
  kAspectEscapes,    // every escape code names an entry of its chunk's table
  kAspectLookup,     // seek_number finds every star of the zone
  kAspectCount
};

enum class Verdict : uint8_t {
  kUnchecked,  // not checked: a check it builds on found a fault
  kSound,
  kFaulty,
};

// One fault. `slot`, `record`, `value` and `bound` mean what the kind says.
enum class FindingKind : uint8_t {
  kStoreReported,    // the store printed its own message (header or chunks)
  kFirstEntry,       // index entry 0 is value, not bound (the header's size)
  kEntryDecreases,   // index entry slot holds value, below entry slot-1 (bound)
  kEndEntriesDiffer, // entries 78 (value) and 79 (bound) differ
  kDataEnd,          // the data ends at value, the file holds bound bytes
  kLongZoneChunks,   // entry slot (value) of an 18-byte zone is not the end of the data (bound)
  kChunkStart,       // chunk slot begins with star value, should begin with bound
  kZoneStars,        // the zone holds value stars, should hold bound
  kRaOrder,          // chunk slot, record: RA value below the RA bound of the record before
  kRaBeyond,         // chunk slot, record: RA value beyond bound, the largest RA
  kSpdBeyond,        // chunk slot, record: SPD offset value, not below bound
  kBadEscape,        // chunk slot, record: an escape code beyond its table
  kNotFound,         // star value of chunk slot is not found by its number
  kFoundElsewhere,   // star value is found in chunk found_slot at byte found_byte, not in chunk slot
};

struct ZoneFinding {
  VerifyAspect aspect = kAspectHeader;
  FindingKind kind = FindingKind::kStoreReported;
  const char* path = nullptr;  // the zone file
  int slot = -1;
  int record = -1;
  int64_t value = 0;
  int64_t bound = 0;
  int found_slot = -1;
  int found_byte = -1;
};

// Receives each finding as it is made. Returns whether the store is to print
// its own message for it, which only a bad escape code has (the decoder's
// description of the field and its table); the return is ignored otherwise.
using FindingReport = bool (*)(void* user, const ZoneFinding& finding);

struct ZoneVerification {
  int zone = 0;
  const char* path = nullptr;  // the zone file; valid until another is opened
  int record_length = 0;       // 17 or 18; 0 when the header could not be read
  int chunks = 0;              // chunk slots that hold bytes
  int64_t stars = 0;           // records found in the chunks that loaded
  Verdict verdict[kAspectCount] = {};
  // Every star is found, but for some the lookup's guess lands on another
  // chunk and the store finds the star by the chunks' first numbers instead,
  // at the cost of a few more chunk reads.
  bool guess_misses = false;
};

// Verifies zone 1..169 of the catalogue `store` is rooted at, handing every
// fault to report. Opens the zone afresh, so that its header is read from the
// file again, and leaves it closed. Returns the number of faults found.
int64_t verify_zone(StoreState& store, int zone, FindingReport report, void* user, ZoneVerification* out);

}  // namespace vorn
