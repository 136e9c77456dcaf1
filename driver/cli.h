// The command line: options into the run settings and the field table, the
// standard texts, and the state the query loop works on afterwards.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/run_state.h"

namespace vorn {

constexpr int kLineSize = 16384;  // 16383 characters and a terminating NUL
// The most workers --jobs takes.
constexpr int kMaxJobs = 256;

struct CommandLine {
  char line[kLineSize];        // one input line
  char center[kLineSize];      // the text -c builds
  const char* target;          // the current target; == line while targets come from the input
  FILE* input;                 // stdin, or the file opened by -f
  const char* input_name;      // "standard input", or the -f file's name
  int bare_count;              // bare numeric arguments accepted so far (at most 2)
  const char* program_path;    // argv[0]; cleared by -R
  bool root_given;             // -R was seen
  bool frame_given;            // --frame was seen: centres are read in `frame`
  uint8_t frame;               // a SkyFrame (astrometry/astrometry.h)
  int jobs;                    // --jobs: the workers; 0 for one per processor
};

// The three standard texts.
extern const char kUsageText[];
extern const char kOptionSummary[];
extern const char kColumnText[];
// The long options, after the two texts above in --help.
extern const char kLongOptionText[];

// read_command_line's result when the run goes on to the queries.
constexpr int kRunGoesOn = -1;

// Reads the options of argv[1..argc-1] into the run settings and the field
// table of `run` and into `cl`, after setting `cl` to its start state (program path argv[0],
// target text the line buffer, input stdin). Returns kRunGoesOn when the run
// goes on to the queries; otherwise the exit status the run ends with, after
// its text or error message was printed (0 after -h or -H, 1 after an option
// error). Requires the run settings and the field table in their start state.
int read_command_line(int argc, char** argv, RunState& run, CommandLine& cl);

// Sets VORNroot from the program path (.../bin/vorn gives .../bindat) unless
// -R was given or VORNroot is present in the environment, even empty.
// Returns 0, or -1 after a "****" message when the environment cannot take
// the entry.
int derive_catalogue_root(const CommandLine& cl);

// The whole start-up: no-argument usage, signal handlers, options, catalogue
// root, active rows; then the query loop. Returns the exit status.
int vorn_main(int argc, char** argv);

}  // namespace vorn
