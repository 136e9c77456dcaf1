// The outcome of a target, as the engine returns it to a front end.
#pragma once

namespace vorn {

// What run_target returns. Every status but kOk comes after a message
// through the sink saying why.
enum class Status : int {
  kOk = 0,          // answered (zero matches is an answer; damaged chunks met on
                    // the way were reported as messages and passed over)
  kRefused,         // this target was refused (e.g. a radius or box wider than
                    // 45 degrees); the next target may run
  kCatalogueFault,  // the catalogue cannot be read at all (no root, unusable
                    // byte order); no target will succeed
  kNoMemory,        // memory for the sorted result list was refused
  kSinkStopped,     // the sink returned a negative value (its output failed)
  kInterrupted,     // the process-wide signal flag was raised; the target
                    // ended at a safe point
};

}  // namespace vorn
