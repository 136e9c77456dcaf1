// Helpers of the store tests: small generated catalogues, a fresh store
// pointed at them, and the capture of what an operation prints.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/record.h"
#include "store/store.h"
#include "support/test_engine.h"
#include "support/test_support.h"
#include "tools/mkcat/generator.h"

namespace vorn {

// The zones of the shared fixture catalogue (default configuration, seed 1):
// 18-byte zones 1, 2, 168 and 169; 17-byte zones 5, 12 (its first three
// slots empty), 13 (its last three slots empty) and 41 (a dense cloud: its
// chunks differ in size many times over).
extern const std::vector<int> kFixtureZones;

// The folder of the shared fixture catalogue, written on first use.
const std::string& fixture_dir();

// Forgets any open zone and the root of `store`, clears the run settings the
// store reads, and points VORNroot at `dir`.
void use_catalogue(StoreState& store, const std::string& dir);

// Writes `zones` with `cfg` into `dir`, failing the test when that fails.
void write_zones(GenConfig cfg, const std::vector<int>& zones, const std::string& dir);

struct Printed {
  std::string out;
  std::string err;
};
// Runs `what` and returns what it printed on standard output and error.
Printed capture(const std::function<void()>& what);

// Stars of one chunk slot (17-byte zone) or of the whole zone (slot -1).
std::vector<StarRecord> slot_stars(const std::vector<StarRecord>& zone, int slot);

// Every field that decoding sets agrees with what the generator wrote, with
// pm_total and dist at -1.
testing::AssertionResult same_star(const StarRecord& got, const StarRecord& want);

// The absolute position of chunk `slot` in a zone file's bytes, from its index.
int32_t chunk_position(const std::string& bytes, int slot);

}  // namespace vorn
