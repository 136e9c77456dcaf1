// The search window of a position target.
#pragma once

#include <cstdint>

#include "query/engine.h"

namespace vorn {

// Completes the radius, sets the distance threshold and target rotation,
// derives the RA window and SPD band and searches them. Returns the records
// tested; a target wider than 45 degrees ends the process with status 1.
int32_t vorn_center(Engine& engine, double ra_deg, double dec_deg);

}  // namespace vorn
