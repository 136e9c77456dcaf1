// Helpers shared by the fuzz harnesses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

// Ends the run with a message and an abort, which libFuzzer reports as a
// finding with the input that caused it.
[[noreturn]] void fuzz_fail(const char* file, int line, const char* what);
#define FUZZ_CHECK(cond)                                 \
  do {                                                   \
    if (!(cond)) fuzz_fail(__FILE__, __LINE__, #cond);   \
  } while (0)

// A fresh folder under the system's temporary directory, made once per
// process and left to the system to clean (a harness never returns).
const std::string& fuzz_temp_dir();

// Puts the run settings, the field table, the unit scale and the output
// buffer back to their start state.
void reset_run_state();

// Splits the bytes at every NUL into separate texts; the last text needs no
// NUL after it. Each text is NUL-terminated in the result.
std::vector<std::string> split_at_nul(const uint8_t* data, size_t size);

}  // namespace vorn
