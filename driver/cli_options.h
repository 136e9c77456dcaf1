// The effects of the command-line options on the run settings, the field
// table and the command-line state. Used by the option table of cli.cpp.
#pragma once

#include "core/run_state.h"
#include "driver/cli.h"

namespace vorn {

constexpr int kExitHelp = 0;
constexpr int kExitOptionError = 1;

// The arguments still to be read; an option that takes values advances `next`.
struct ArgCursor {
  int argc;
  char** argv;
  int next;  // index of the next unread argument
};

// Every handler receives the option argument as typed, its value (nullptr
// when it takes none or none followed), and the cursor for options that read
// further arguments. Returns kRunGoesOn, or the exit status after printing
// its text or message.
using OptionHandler = int (*)(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);

int show_columns(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int show_usage(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
// --help: the usage text and option summary on standard output; --version:
// "vorn <version>" on standard output.
int show_help(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int show_version(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int set_root(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int set_box(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int set_radius(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int set_center(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int set_edit_flags(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int open_input(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int set_number_mode(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int set_limits(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int set_max_records(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int set_sort(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int set_verbose(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int set_whole_sky(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int set_zone_mode(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int set_epoch(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
int set_frame(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);
// --jobs N: a whole number from 1 to kMaxJobs, digits only.
int set_jobs(const char* option, const char* value, ArgCursor& args, RunState& run, CommandLine& cl);

// A bare number after the target: the search radius in arcminutes.
int set_bare_radius(RunState& run, const char* arg);

// Prints the argument error for `arg` with the usage text; returns its status.
int argument_error(const char* arg);

}  // namespace vorn
