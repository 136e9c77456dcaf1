// Helpers shared by the files of the catalogue check; not its interface.
#pragma once

#include <cstdint>

#include "store/verify.h"
#include "tools/mkcat/check.h"

namespace vorn {

// The first few faults of each aspect in a zone are printed; a damaged file
// can hold millions of bad records, and the rest are only counted.
constexpr int64_t kFaultsShownPerAspect = 3;

// Counts a finding of the store's verification in the ZoneCheck at `user`
// and prints it, while its aspect has shown fewer than the first few, as
// "****<zone file>: <aspect>: <detail>" on standard error (a FindingReport).
bool report_finding(void* user, const ZoneFinding& finding);

// Takes the progress bar off the terminal before a message is printed; a
// no-op when no bar is shown.
void progress_clear();

}  // namespace vorn
