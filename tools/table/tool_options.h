// The command lines of the companion programs. Each program keeps its
// options in a table of OptionSpec rows; the parser and the usage text both
// read that table, so they cannot disagree.
#pragma once

#include <cstdio>

namespace vorn {

struct OptionSpec {
  const char* name;        // long form, "--format"
  const char* short_name;  // short form, "-f", or nullptr
  const char* value_name;  // shown in the usage text; nullptr for a switch
  const char* help;
};

struct ArgCursor {
  int argc;
  char** argv;
  int next;  // index of the next argument to read, starting at 1
};

constexpr int kOptionsEnd = -2;
constexpr int kOptionsHelp = -3;
constexpr int kOptionsHelpUnwritten = -4;

// Reads the next option: returns its row in option_rows and sets *value for an
// option that takes one ("--name value", "--name=value", "-n value");
// returns kOptionsEnd when the arguments are used up, kOptionsHelp after
// printing the usage text on standard output for "--help" or "-h", or
// "<program> <version>" for "--version" (every program has them; they need
// no row), kOptionsHelpUnwritten after a "****" message when standard output
// could not take that text, and -1 after printing
// "****<program>: ..." and the usage text on standard error (an unknown
// option, a missing value, a value given to a switch, a bare argument).
int next_option(ArgCursor& cursor, const OptionSpec* option_rows, int count, const char* synopsis,
                const char** value);

// Prints "Usage: <synopsis>", one line per option and the lines of --help
// and --version.
void print_usage(FILE* stream, const char* synopsis, const OptionSpec* option_rows, int count);

}  // namespace vorn
