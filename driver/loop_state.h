// What the loop over targets works with, and its steps, shared by the one
// thread that runs every target in turn and the run on several workers
// (driver/parallel_loop.h), which must print the same bytes.
#pragma once

#include "driver/cli.h"
#include "driver/input.h"
#include "output/text_sink.h"
#include "query/engine.h"

namespace vorn {

struct LoopState {
  Engine* engine = nullptr;  // the command line's engine, bound to the main thread
  CommandLine* cl = nullptr;
  TextWriter writer;         // the settings of the listing; icrs_* change per target
  Sink sink;                 // the text writer on `writer`
  TargetInput* input = nullptr;
  int mode = 0;              // kModeCenter, kModeNumber or kModeZone
  bool prompt = false;       // standard input is a terminal: ask for each target
  bool flush_before_waiting = false;
  bool flush_each_target = false;
};

// What the next input line asks for; the line is in cl->line.
enum class LineStep { kEnd, kEcho, kTarget };

// Reads the next input line (after the prompt, and after writing out the
// answers so far when the read would wait). The end of input and a "quit"
// line give kEnd, a line that starts with punctuation kEcho. Input that
// cannot be read ends the run with status 1.
LineStep next_line(LoopState& st);
// The target of the current text (cl->target) in the run's mode and frame.
Target current_target(const LoopState& st);
// Echoes a comment line as the loop does.
void echo_line(const char* line);
// Runs one target on the command line's engine through the text writer; a
// failed target ends the run as it always has.
void run_one_target(LoopState& st, const Target& target);
// After each target: the catalogue-root hint, the flush to a terminal.
void after_target(LoopState& st);
// The end of a failed target's run: its status and text.
[[noreturn]] void end_on_failure(Status status);
// The normal end: status 0, or kExitCatalogueFault after a catalogue fault.
[[noreturn]] void end_run(Engine& engine);

}  // namespace vorn
