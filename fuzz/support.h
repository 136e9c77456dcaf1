// Helpers shared by the fuzz harnesses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "query/engine_context.h"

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

// The harnesses' engine context, made on first use.
Engine& fuzz_engine();
// Puts the engine back to its start state with the engine's own reset (the
// one the tests use), and the output buffer with it.
void reset_fuzz_engine();

// Splits the bytes at every NUL into separate texts; the last text needs no
// NUL after it. Each text is NUL-terminated in the result.
std::vector<std::string> split_at_nul(const uint8_t* data, size_t size);

// Roots the store at fuzz_temp_dir(), where place_zone_file puts the files.
void root_store_in_temp_dir();

// Closes the store and writes the bytes as the zone file that their header
// names (zone 1 when it names none of the catalogue's) under the temporary
// catalogue root, removing the file the previous input left. Returns the
// zone.
int place_zone_file(const uint8_t* data, size_t size);

// A big-endian 32-bit value from the input's bytes, 0 past their end.
int32_t value_at(const uint8_t* data, size_t size, size_t at);

}  // namespace vorn
