// Where the synthetic stars lie: a smooth density over the southern sky with
// a bright band along a tilted great circle, a bulge on it, and two dense
// clouds near the pole. Each zone's fixed star count is spread over a grid of
// cells in proportion to that density.
#pragma once

#include <cstdint>
#include <vector>

namespace vorn {

constexpr int kRaCellShift = 20;                 // cells 2^20 mas (0.29 degree) wide in RA
constexpr int kRaCellsPerChunk = 1 << (24 - kRaCellShift);
constexpr int kRaCells = 1236;                   // the last cell ends at 360 degrees, short
constexpr int kSpdCells = 4;                     // cells 0.125 degree high in SPD

// Relative star density at a position, in degrees of RA and of SPD.
double sky_density(double ra_deg, double spd_deg);

// True when `slot` of `zone` is left without stars: the built-in survey gaps
// (a run of leading slots in one zone, of trailing slots in another) and the
// slots listed in `empty_slots`, which apply to every zone.
bool slot_is_gap(int zone, int slot, const std::vector<int>& empty_slots);

// The RA range [lo, hi) of a cell in mas.
inline int32_t cell_ra_lo(int cell) { return cell << kRaCellShift; }
int32_t cell_ra_hi(int cell);

// The weight of every cell of a zone, indexed cell * kSpdCells + spd cell:
// density times area, zero in gap slots.
std::vector<double> zone_cell_weights(int zone, const std::vector<int>& empty_slots);

}  // namespace vorn
