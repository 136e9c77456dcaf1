// The stars of one zone: positions spread over the zone's cells by the sky
// density, sorted by RA, then their values.
#include <algorithm>
#include <utility>

#include "store/store.h"
#include "tools/mkcat/generator.h"
#include "tools/mkcat/rng.h"
#include "tools/mkcat/sky_model.h"
#include "tools/mkcat/star_values.h"

namespace vorn {

namespace {

constexpr int32_t kSpdCellHeight = kZoneHeight / kSpdCells;
constexpr size_t kMinStarsForTie = 8;   // chunks this full get three stars on one RA

// How many of the zone's stars fall into each cell: each star picks a cell
// with probability proportional to its weight.
std::vector<uint32_t> cell_counts(Rng& rng, const std::vector<double>& weights, int32_t stars) {
  std::vector<double> cumulative(weights.size());
  double sum = 0;
  for (size_t i = 0; i < weights.size(); ++i) cumulative[i] = sum += weights[i];
  // With every slot left empty there is nowhere to put the stars; they are
  // spread evenly then.
  if (sum == 0) {
    for (size_t i = 0; i < weights.size(); ++i) cumulative[i] = static_cast<double>(i + 1);
    sum = static_cast<double>(weights.size());
  }
  size_t last_filled = weights.size() - 1;
  while (last_filled > 0 && cumulative[last_filled] == cumulative[last_filled - 1]) --last_filled;
  std::vector<uint32_t> counts(weights.size(), 0);
  for (int32_t i = 0; i < stars; ++i) {
    double u = rng.uniform() * sum;
    size_t cell = static_cast<size_t>(std::upper_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin());
    // Rounding can put u at the very top, past every cell.
    ++counts[std::min(cell, last_filled)];
  }
  return counts;
}

// Positions (ra, spd) in mas, sorted by RA.
std::vector<std::pair<int32_t, int32_t>> place_stars(Rng& rng, int zone, const std::vector<uint32_t>& counts) {
  std::vector<std::pair<int32_t, int32_t>> pos;
  pos.reserve(static_cast<size_t>(zone_start[zone] - zone_start[zone - 1]));
  int32_t spd_base = (zone - 1) * kZoneHeight;
  for (int cell = 0; cell < kRaCells; ++cell) {
    size_t from = pos.size();
    uint32_t width = static_cast<uint32_t>(cell_ra_hi(cell) - cell_ra_lo(cell));
    for (int s = 0; s < kSpdCells; ++s) {
      for (uint32_t n = counts[static_cast<size_t>(cell) * kSpdCells + s]; n > 0; --n) {
        int32_t ra = cell_ra_lo(cell) + static_cast<int32_t>(rng.below(width));
        int32_t spd = spd_base + s * kSpdCellHeight + static_cast<int32_t>(rng.below(kSpdCellHeight));
        pos.emplace_back(ra, spd);
      }
    }
    std::sort(pos.begin() + static_cast<std::ptrdiff_t>(from), pos.end());
  }
  return pos;
}

// In every well-filled chunk slot, three neighbours take the same RA, so that
// positioning by RA meets equal keys.
void make_ties(Rng& rng, std::vector<std::pair<int32_t, int32_t>>& pos) {
  size_t i = 0;
  while (i < pos.size()) {
    size_t end = i;
    while (end < pos.size() && pos[end].first / kChunkWidth == pos[i].first / kChunkWidth) ++end;
    if (end - i >= kMinStarsForTie) {
      size_t at = i + rng.below(static_cast<uint32_t>(end - i - 2));
      pos[at + 1].first = pos[at].first;
      pos[at + 2].first = pos[at].first;
    }
    i = end;
  }
}

}  // namespace

std::vector<StarRecord> zone_stars(const GenConfig& cfg, int zone) {
  Rng rng(zone_seed(cfg.seed, zone));
  int32_t count = zone_start[zone] - zone_start[zone - 1];
  std::vector<uint32_t> counts = cell_counts(rng, zone_cell_weights(zone, cfg.empty_slots), count);
  std::vector<std::pair<int32_t, int32_t>> pos = place_stars(rng, zone, counts);
  make_ties(rng, pos);

  ZonePalettes palettes = make_palettes(rng);
  std::vector<StarRecord> stars(pos.size());
  for (size_t i = 0; i < pos.size(); ++i) {
    StarRecord& s = stars[i];
    s.zone = static_cast<int16_t>(zone);
    s.number = zone_start[zone - 1] + static_cast<int32_t>(i);
    s.ra = pos[i].first;
    s.spd = pos[i].second;
    fill_star_values(s, rng, palettes);
  }
  plant_extremes(stars, rng, palettes);
  return stars;
}

}  // namespace vorn
