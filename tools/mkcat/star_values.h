// The catalogue values of a synthetic star: magnitude, errors, epoch, counts
// and motions over their real ranges, with a small share beyond the direct
// ranges of the packed record so that every escape table is used.
#pragma once

#include <cstdint>
#include <vector>

#include "core/record.h"
#include "tools/mkcat/rng.h"

namespace vorn {

// The Nobs values above 17 that stars may have; a chunk's nobs_table holds
// them all, so a star's Nobs code is 16 + its place here.
constexpr int kNobsLadderSize = 16;
extern const int16_t kNobsLadder[kNobsLadderSize];

// Escape values are drawn from small per-zone palettes, so that any grouping
// of a zone's stars into chunks (one chunk in an 18-byte zone) keeps every
// side table within its 255 entries, and the magnitude escapes within the 74
// codes 950..1023.
struct ZonePalettes {
  std::vector<int32_t> pm16;   // motions beyond +-204.7 mas/yr that pm_table16 can hold
  std::vector<int32_t> pm32;   // motions beyond what pm_table16 can hold
};

ZonePalettes make_palettes(Rng& rng);

// Every field of `star` but its position, number and zone.
void fill_star_values(StarRecord& star, Rng& rng, const ZonePalettes& palettes);

// Gives a few stars of the zone the extreme values that every code rule has
// to meet: both motion tables, both magnitude escapes, the last Nobs and Ncat
// codes, the direct limits of magnitude, motion and epoch.
void plant_extremes(std::vector<StarRecord>& stars, Rng& rng, const ZonePalettes& palettes);

}  // namespace vorn
