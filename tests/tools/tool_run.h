// Running the companion programs from the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace vorn {

// Runs VORN_BIN_DIR/<program> with args and input on standard input.
inline RunResult run_tool(const std::string& program, std::vector<std::string> args,
                          const std::string& input) {
  args.insert(args.begin(), std::string(VORN_BIN_DIR) + "/" + program);
  return run_program(args, input);
}

// A run that must fail: its exit status and how its message begins.
struct Refusal {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int status;
  const char* message;
};

// Runs each case; each must end with its status, print a message that
// begins as given, and write nothing on standard output.
inline void expect_refusals(const std::string& program, const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = run_tool(program, c.args, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace vorn
