// The run settings of one engine: what the options (or a front end's setters)
// ask of every target, and the edit-flag bits of the listing.
#pragma once

#include <cstdint>

namespace vorn {

// Edit flag bits: what the listing shows.
constexpr int kEditSexa = 0x01;    // sexagesimal positions (unless kEditMas)
constexpr int kEditNumber = 0x02;  // number column
constexpr int kEditEpoch = 0x04;   // no effect
constexpr int kEditXY = 0x08;      // x and y in place of the distance
constexpr int kEditMas = 0x10;     // positions as integers in mas

constexpr uint8_t kRunVerbose = 0x01;  // verbose trace lines
constexpr uint8_t kRunOutward = 0x10;  // traverse the window from the centre outward

enum QueryMode { kModeCenter = 0, kModeNumber = 1, kModeZone = 2 };
enum ScanScope { kScopeCatalogue = 0, kScopeZone = 1, kScopeChunk = 2 };

struct RunSettings {
  uint8_t run_flags = 0;
  int32_t max_records = 100;
  double search_radius = 0.0;   // degrees; 0 means none given
  int32_t edit_flags = 6;
  double box_x = 0.0;           // box half-sizes, degrees
  double box_y = 0.0;
  int32_t query_mode = kModeCenter;
  uint8_t whole_sky = 0;
  int32_t overrun_verdict = 0;  // what the i row returns above its maximum
  int32_t scan_scope = kScopeCatalogue;
  // --epoch: every star is answered at this epoch (0.001 Julian year)
  // instead of its own mean epoch.
  bool at_epoch = false;
  int32_t epoch = 0;
};


}  // namespace vorn
