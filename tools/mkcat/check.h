// The catalogue check (vorn-mkcat --check DIR): reads every zone file of a
// catalogue through the store's own code and tells, zone by zone, whether
// the file is sound, so that a copied catalogue can be trusted before it is
// queried. It works on any catalogue, not only on generated ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

// What is checked in each zone, in the order the checks run; a check runs
// only when those it builds on found nothing wrong.
enum CheckAspect {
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

// The name of an aspect in the report and in fault messages ("ra-order").
const char* aspect_name(CheckAspect aspect);

enum class Verdict : uint8_t {
  kUnchecked,  // not checked: a check it builds on found a fault
  kSound,
  kFaulty,
};

struct StoreState;

struct ZoneCheck {
  StoreState* store = nullptr;  // the store that reads the zone
  int zone = 0;
  int record_length = 0;   // 17 or 18; 0 when the header could not be read
  int chunks = 0;          // chunk slots that hold bytes
  int64_t stars = 0;       // records found in the chunks that loaded
  Verdict verdict[kAspectCount] = {};
  int64_t faults[kAspectCount] = {};   // faults found by each check
  int64_t hidden[kAspectCount] = {};   // of these, the ones not printed
  // Every star is found, but for some the lookup's guess lands on another
  // chunk and the store finds the star by the chunks' first numbers instead,
  // at the cost of a few more chunk reads.
  bool guess_misses = false;
};

// True when no check found a fault and every check ran.
bool zone_sound(const ZoneCheck& c);

// Checks zone 1..169 of the catalogue the store is rooted at, printing a
// "****" message on standard error for each fault found (the first few of
// each aspect; the store's own messages for files it cannot read). Leaves the
// zone closed.
ZoneCheck check_zone(StoreState& store, int zone);

struct CheckConfig {
  std::vector<int> zones;   // the zones to check; empty: all 169
  bool progress = false;    // a progress bar on standard error
};

// Roots the store at `dir`, checks the configured zones and writes the
// report on standard output: one line per zone, then a summary line.
// Returns the number of unsound zones, or -1 after a "****" message when
// `dir` is no directory that can be read.
int check_catalogue(const CheckConfig& cfg, const std::string& dir);

}  // namespace vorn
