/*
 * Models relative star density over the sky and turns it into per-cell weights for one zone.
 * sky_density adds a narrow and a wide Gaussian band about a great circle and three Gaussian blobs
 * to a floor of 1; zone_cell_weights samples it at each cell's centre and multiplies by the cell's
 * area, leaving zero in slots that slot_is_gap reports. Positions are in degrees of RA and SPD,
 * with Dec = SPD - 90.
 */
#include "tools/mkcat/sky_model.h"

#include <algorithm>
#include <cmath>

#include "store/store.h"

namespace vorn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadPerDeg = kPi / 180.0;

// A Gaussian bump added to the density: centre in RA and Dec, spread in degrees, and a unitless
// peak.
struct Blob {
  double ra_deg;
  double dec_deg;
  double sigma_deg;
  double amplitude;
};

// The band: a great circle whose pole lies at RA 192, Dec +27 degrees, so
// that it dips to Dec -63 and crosses the southern zones twice.
constexpr double kBandPoleRa = 192.0;
constexpr double kBandPoleDec = 27.0;
constexpr double kBandSigmaDeg = 4.0;
constexpr double kBandAmplitude = 16.0;
constexpr double kWideBandSigmaDeg = 15.0;
constexpr double kWideBandAmplitude = 2.0;

constexpr Blob kBlobs[] = {
    {266.0, -29.0, 9.0, 20.0},   // the bulge on the band
    {80.0, -70.0, 2.5, 150.0},   // the larger cloud
    {14.0, -73.0, 1.2, 120.0},   // the smaller cloud
};

// Survey gaps: zone 12 lacks its first three chunks, zone 13 its last three.
constexpr int kLeadingGapZone = 12;
constexpr int kLeadingGapSlots = 3;
constexpr int kTrailingGapZone = 13;
constexpr int kTrailingGapSlots = 3;

double angular_distance_deg(double ra1, double dec1, double ra2, double dec2) {
  double c = std::sin(dec1 * kRadPerDeg) * std::sin(dec2 * kRadPerDeg) +
             std::cos(dec1 * kRadPerDeg) * std::cos(dec2 * kRadPerDeg) * std::cos((ra1 - ra2) * kRadPerDeg);
  // Rounding can push c slightly beyond [-1, 1], where acos would give NaN.
  return std::acos(std::clamp(c, -1.0, 1.0)) / kRadPerDeg;
}

double gauss(double x, double sigma) { return std::exp(-0.5 * (x / sigma) * (x / sigma)); }

}  // namespace

double sky_density(double ra_deg, double spd_deg) {
  double dec = spd_deg - 90.0;
  // b is the angular distance from the band's great circle, 90 minus the distance to its pole; a
  // point on the circle gives b = 0 and density 1 + 16 + 2 = 19 before the blobs.
  double b = 90.0 - angular_distance_deg(ra_deg, dec, kBandPoleRa, kBandPoleDec);
  double rho = 1.0 + kBandAmplitude * gauss(b, kBandSigmaDeg) + kWideBandAmplitude * gauss(b, kWideBandSigmaDeg);
  for (const Blob& blob : kBlobs) {
    rho += blob.amplitude * gauss(angular_distance_deg(ra_deg, dec, blob.ra_deg, blob.dec_deg), blob.sigma_deg);
  }
  return rho;
}

bool slot_is_gap(int zone, int slot, const std::vector<int>& empty_slots) {
  if (zone == kLeadingGapZone && slot < kLeadingGapSlots) return true;
  if (zone == kTrailingGapZone && slot >= kChunkSlots - kTrailingGapSlots) return true;
  return std::find(empty_slots.begin(), empty_slots.end(), slot) != empty_slots.end();
}

int32_t cell_ra_hi(int cell) {
  // Computed in 64 bits and cut at kRaLimit, so the last cell ends at the limit instead of at 1236
  // << 20.
  return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(cell + 1) << kRaCellShift, kRaLimit));
}

std::vector<double> zone_cell_weights(int zone, const std::vector<int>& empty_slots) {
  std::vector<double> w(static_cast<size_t>(kRaCells) * kSpdCells);
  // Zones are 0.5 degree high in SPD, zone 1 starting at SPD 0.
  double spd0 = (zone - 1) * 0.5;
  double cell_height = 0.5 / kSpdCells;
  double band_area[kSpdCells];
  for (int s = 0; s < kSpdCells; ++s) {
    double lo = (spd0 + s * cell_height) * kRadPerDeg;
    // Area of the SPD strip per radian of RA is cos(lo) - cos(hi), because SPD is measured from
    // the pole; strips near SPD 0 get almost none.
    band_area[s] = std::cos(lo) - std::cos(lo + cell_height * kRadPerDeg);
  }
  for (int cell = 0; cell < kRaCells; ++cell) {
    // A cell's chunk slot is its index divided by the cells per chunk; cells in gap slots keep
    // weight 0.
    if (slot_is_gap(zone, cell / kRaCellsPerChunk, empty_slots)) continue;
    double width = cell_ra_hi(cell) - cell_ra_lo(cell);
    double ra_mid = (cell_ra_lo(cell) + width / 2) / kMasPerDegree;
    for (int s = 0; s < kSpdCells; ++s) {
      double spd_mid = spd0 + (s + 0.5) * cell_height;
      w[static_cast<size_t>(cell) * kSpdCells + s] = sky_density(ra_mid, spd_mid) * width * band_area[s];
    }
  }
  return w;
}

}  // namespace vorn
