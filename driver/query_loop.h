// The loop over targets: framing lines, dispatch by kind, summary lines.
#pragma once

#include <cstdint>

#include "driver/cli.h"
#include "query/engine.h"

namespace vorn {

// The status of a run that ended normally but met a catalogue fault (a zone
// file missing, unreadable or damaged) in any of its targets: its listings
// may lack stars. Above every signal number, so that it cannot be mistaken
// for one.
constexpr int kExitCatalogueFault = 74;

// Runs every target of the command line or the input on `engine` with the
// text writer as its sink; at the normal end (after closing the catalogue)
// ends the process with status 0, or kExitCatalogueFault when the store
// reported a catalogue fault; a failed target ends it with its own status
// and text.
[[noreturn]] void run_query_loop(Engine& engine, CommandLine& cl);

}  // namespace vorn
