// The synthetic catalogue: 169 zone files holding exactly the star counts of
// the catalogue's numbering, with uneven density, every escape table in use,
// some empty chunks and some zones of 18-byte records. Everything follows
// from the seed: the same configuration gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/record.h"

namespace vorn {

struct GenConfig {
  uint64_t seed = 1;
  std::vector<int> zones;          // the zones to write; empty: all 169
  // By default a zone gets 18-byte records when the star-number lookup could
  // not find every one of its stars in the 17-byte layout (the sparse zones).
  // With auto_long false, exactly the zones in long_zones get them.
  bool auto_long = true;
  std::vector<int> long_zones;
  // Chunk slots left empty in every zone, on top of the built-in gaps. In a
  // 17-byte zone an empty slot after a filled one hides the first stars of
  // the next chunk from the lookup's guess.
  std::vector<int> empty_slots;
  bool progress = false;           // a progress bar on standard error
};

// One zone as it is written.
struct ZonePlan {
  int record_length;               // 17 or 18
  std::vector<StarRecord> stars;   // in file order, as the store decodes them
  std::vector<uint8_t> bytes;      // the zone file
};

// The stars of zone 1..169 in file order, with every field that decoding
// sets (x and y unprojected). They do not depend on the record length.
std::vector<StarRecord> zone_stars(const GenConfig& cfg, int zone);

// The stars, the record length and the bytes of one zone file.
ZonePlan plan_zone(const GenConfig& cfg, int zone);

// Writes the configured zones as dir/zNNN.bin, creating dir when it does not
// exist. Returns 0, or -1 after a "****" message on standard error.
int write_catalogue(const GenConfig& cfg, const std::string& dir);

// Reads a zone list such as "1-3,12,169" (or "none") into `zones`. Returns
// false on text that is no such list or names a zone outside 1..169.
bool parse_zone_list(const std::string& text, std::vector<int>& zones);

}  // namespace vorn
