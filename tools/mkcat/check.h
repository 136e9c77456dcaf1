// The catalogue check (vorn-mkcat --check DIR): has the store verify every
// zone file of a catalogue (store/verify.h) and tells, zone by zone, whether
// the file is sound, so that a copied catalogue can be trusted before it is
// queried. It works on any catalogue, not only on generated ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/verify.h"

namespace vorn {

// The name of an aspect in the report and in fault messages ("ra-order").
const char* aspect_name(VerifyAspect aspect);

struct StoreState;

// What the check of one zone found: the store's verification of the zone,
// and the faults of each aspect that were counted and those left unprinted.
struct ZoneCheck {
  int zone = 0;
  const char* path = nullptr;  // the zone file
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
