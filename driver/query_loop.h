// The loop over targets: framing lines, dispatch by kind, summary lines.
#pragma once

#include <cstdint>

#include "driver/cli.h"
#include "query/engine.h"

namespace vorn {

// Runs every target of the command line or the input on `engine` (bound to
// the thread) with the text writer as its sink; ends the process with status
// 0 at the normal end (after closing the catalogue), or with the status and
// text of a failed target.
[[noreturn]] void run_query_loop(Engine& engine, CommandLine& cl);

}  // namespace vorn
