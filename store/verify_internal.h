// What the files of the zone verification share; not its interface.
#pragma once

#include <vector>

#include "store/verify.h"

namespace vorn {

// A verification under way: where its findings go and what it has found.
struct Verifier {
  StoreState& store;
  FindingReport report;
  void* user;
  ZoneVerification* out;
  int64_t faults = 0;
};

// What the walk learnt of one chunk that loaded.
struct ChunkSpan {
  int slot;
  int32_t first;    // first_number
  int32_t count;    // whole records
};

// Marks the aspect faulty, counts the finding and hands it to the caller;
// returns what the caller's report returned.
bool found(Verifier& v, ZoneFinding finding);

// Confirms that seek_number finds every star of the zone whose loaded
// chunks are `spans` (slot order, numbering already found sound).
void verify_lookup(Verifier& v, const std::vector<ChunkSpan>& spans);

}  // namespace vorn
