// The targets of one run answered on several workers, each with its own
// engine, and written by this thread strictly in input order: the bytes on
// standard output and standard error are those one thread would write.
//
// Only answers that one thread would write the same way are spread: not
// sorted ones (a sort needs the whole answer), not traced ones, not a run
// that prompts at a terminal. The first answer that holds a message (a
// catalogue fault, a target out of range) or fails hands the run back to one
// thread: that answer and everything after it are answered again on the
// command line's engine, so that what the messages say, and where, does not
// depend on which worker met the fault first.
#pragma once

#include "driver/loop_state.h"

namespace vorn {

// The worker count when --jobs is not given: the processors online.
int default_job_count();

// Answers the input's targets on the workers until the input ends (returns
// 0: every answer written) or hands the run back (returns 1: the lines read
// so far are answered, the caller goes on reading with one thread). Returns
// 1 at once when the run must stay on one thread.
int run_batch_on_workers(LoopState& st);

// The whole-sky listing in pieces of consecutive star numbers, one piece per
// worker at a time, its summary the sum of theirs. Returns 0 when the
// listing was written, 1 when the caller must write it on one thread (the
// run is not spread, or nothing was written yet).
int run_whole_sky_on_workers(LoopState& st);

}  // namespace vorn
