// Helpers shared by the files of the catalogue check; not its interface.
#pragma once

#include <cstdint>
#include <vector>

#include "store/zone_format.h"
#include "tools/mkcat/check.h"

namespace vorn {

// What the walk learnt of one chunk that loaded.
struct ChunkSpan {
  int slot;
  int32_t first;    // first_number
  int32_t count;    // whole records
};

// The first few faults of each aspect in a zone are printed; a damaged file
// can hold millions of bad records, and the rest are only counted.
constexpr int64_t kFaultsShownPerAspect = 3;

// Counts a fault of `aspect`; true when its message is to be printed.
bool count_fault(ZoneCheck& c, CheckAspect aspect);

// Counts a fault and, when it is to be printed,
// "****<zone file>: <aspect>: <detail>" on standard error.
void report_fault(ZoneCheck& c, CheckAspect aspect, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Counts a fault that the store has already reported with its own message.
void note_store_fault(ZoneCheck& c, CheckAspect aspect);

// Confirms that seek_number finds every star of the zone whose loaded
// chunks are `spans` (slot order, numbering already found sound).
void check_lookup(ZoneCheck& c, const std::vector<ChunkSpan>& spans);

// Takes the progress bar off the terminal before a message is printed; a
// no-op when no bar is shown.
void progress_clear();

}  // namespace vorn
