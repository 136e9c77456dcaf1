// The command lines of the companion programs. Each program keeps its
// options in a table of OptionSpec rows and reads them with next_option; the
// usage text is made from the same rows (or is the program's own text, for
// a program that words its usage as a whole), so the parser and the usage
// cannot disagree. Every program answers --help and --version without a row.
#pragma once

#include <cstdio>

namespace vorn::tools {

struct OptionSpec {
  const char* name;        // long form, "--format", or nullptr for a letter alone
  const char* short_name;  // short form, "-f", or nullptr
  const char* value_name;  // shown in the usage text; nullptr for a switch
  const char* help;
};

// How a program's arguments are read.
enum class OptionStyle {
  // Each argument is one option named whole: "--name", "--name=value", "-n";
  // a value may also follow as the next argument. A bare argument is an error.
  kWords,
  // Letters read as the system's getopt reads them: grouped ("-qz 1"), with a
  // value attached or in the next argument ("-z1", "-z 1"); bare arguments
  // are operands wherever they stand, and so is every argument after "--";
  // "--name" options are named whole and take no value. --help and --version
  // count wherever they stand before "--", ahead of every other option.
  // Errors are worded as getopt words them.
  kLetters,
};

struct OptionTable {
  const char* program;         // "vorn-table": messages and --version
  const char* synopsis;        // the made usage text begins "Usage: <synopsis>"
  const OptionSpec* rows;
  int count;
  OptionStyle style = OptionStyle::kWords;
  const char* usage = nullptr;  // the program's own usage text, in place of the made one
};

struct ArgCursor {
  int argc;
  char** argv;
  int next = 1;                    // index of the next argument to read
  const char* letters = nullptr;   // kLetters: the rest of the letter group being read
  bool operands_only = false;      // kLetters: "--" was read
  bool started = false;
};

constexpr int kOptionsEnd = -2;
constexpr int kOptionsHelp = -3;
constexpr int kOptionsHelpUnwritten = -4;
constexpr int kOptionsOperand = -5;

// Reads the next option: returns its row and sets *value for an option that
// takes one; returns kOptionsOperand with the argument in *value for an
// operand (kLetters), kOptionsEnd when the arguments are used up,
// kOptionsHelp after printing the usage text on standard output for
// "--help" or "-h", or "<program> <version>" for "--version",
// kOptionsHelpUnwritten after a "****" message when standard output could
// not take that text, and -1 after printing a message and the usage text on
// standard error (an unknown option, a missing value, a value given to a
// switch, a bare argument to a kWords program).
int next_option(ArgCursor& cursor, const OptionTable& table, const char** value);

// The usage text: the program's own, or "Usage: <synopsis>", one line per
// option and the lines of --help and --version.
void print_usage(FILE* stream, const OptionTable& table);

// "****<program>: <what>: <arg>" and the usage text on standard error;
// returns -1.
int option_error(const OptionTable& table, const char* what, const char* arg);

}  // namespace vorn::tools
