// The settings of one call from Python, put into an engine context only when
// they differ from what the context already holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "query/engine.h"

namespace vorn::python {

struct FieldLimit {
  char letter = 0;
  double min = 0.0;
  double max = 0.0;
  bool operator==(const FieldLimit&) const = default;
};

// Angles in degrees, limits in the units of the -l options. A radius_hi
// of 0 leaves the engine's default radius; a box_width of 0 means no box.
struct CallSettings {
  double radius_lo = 0.0;
  double radius_hi = 0.0;
  double box_width = 0.0;
  double box_height = 0.0;
  std::vector<FieldLimit> limits;
  std::string sort;
  int32_t max_records = 100;
  // The kind of target the settings are for: a zone target reads its own
  // zone only, a number target stops after its range (neither may hold for
  // the other kinds: a number walk crosses zones, a cone's numbers do not rise).
  TargetKind kind = TargetKind::kCenter;
  // Positions at Julian year `epoch_year` (as --epoch) when at_epoch is set.
  bool at_epoch = false;
  double epoch_year = 0.0;
  bool operator==(const CallSettings&) const = default;
};

// Puts the context back to its defaults and applies `s`: x and y are always
// wanted, so that every centre answer carries its offsets. Returns 0, or -1
// with `error` saying which limit letter, sort key or epoch the engine
// refused.
int apply_settings(Engine& engine, const CallSettings& s, std::string* error);

}  // namespace vorn::python
