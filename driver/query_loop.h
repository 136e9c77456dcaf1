// The loop over targets: framing lines, dispatch by kind, summary lines.
#pragma once

#include <cstdint>

#include "driver/cli.h"

namespace vorn {

// Runs every target of the command line or the input; ends the process with
// status 0 at the normal end (after closing the catalogue).
[[noreturn]] void run_query_loop(CommandLine& cl);

// Reads forward from the store's position, offering each record to
// accept_record; returns the number of records read.
int32_t scan_records();

}  // namespace vorn
