// Running a companion program with its standard output and standard error
// on a terminal (a pseudo-terminal), to see what a user at a terminal sees.
#pragma once

#include <string>
#include <vector>

namespace vorn {

struct TerminalRun {
  int status = -1;      // exit status, or 128 + signal when killed
  std::string screen;   // everything written to the terminal, in order
};

// Runs argv (argv[0] a path) with standard input from /dev/null and standard
// output and standard error on one pseudo-terminal that passes bytes through
// unchanged. `env` entries ("NAME=value") are added to the environment.
TerminalRun run_on_terminal(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

}  // namespace vorn
