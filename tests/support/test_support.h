// Helpers shared by the test programs: running the real executables and
// temporary folders.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vorn {

struct RunResult {
  int status = -1;        // exit status, or 128 + signal when killed
  std::string out;        // standard output
  std::string err;        // standard error
};

// Runs `argv` (argv[0] a path) with `input` on standard input. `env` entries
// ("NAME=value") are added to the environment; "-NAME" removes NAME.
RunResult run_program(const std::vector<std::string>& argv, const std::string& input = "",
                      const std::vector<std::string>& env = {});

// In a child process after fork(): applies `env` as run_program does and
// executes argv; never returns (status 127 when the program cannot start).
[[noreturn]] void exec_in_child(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// A fresh temporary folder, removed with its contents when the object dies.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// The first python3 that can run `imports` (a line of Python imports): the
// one on PATH, then the system's own (a PATH python may be a separate
// installation without astropy). Empty when none can.
std::string python_with_astropy(const std::string& imports);

// In a child process (a death test): holds the address space to what the
// process uses now plus `slack` bytes.
void hold_address_space(size_t slack);
// The same with a little slack, then takes every byte malloc will still
// give, so that the next request for memory is refused.
void refuse_further_memory();

// True in a build under AddressSanitizer, where no address-space limit can
// be set.
#if defined(__SANITIZE_ADDRESS__)
#define VORN_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_TEST_UNDER_ASAN 1
#endif
#endif

}  // namespace vorn
