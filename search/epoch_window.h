// How far a search at the run's epoch (--epoch) widens its window. A star is
// in a cone or box when its position at that epoch is, so the catalogue
// positions are searched over the window grown by the farthest any star of
// the zones it touches can have moved; every star read is then moved and
// tested at the epoch.
#pragma once

#include <cstdint>

// The margin in mas for a window whose SPD band is [spd_lo, spd_hi]: the
// motion_margin of the largest total motion of the zones within the band
// grown by the margin itself (read with zone_motion_bound), over the longest
// interval between the run's epoch and a record's mean epoch (1998.000 to
// 2000.047). Requires settings.at_epoch. At most 180 degrees.
int32_t epoch_margin(int32_t spd_lo, int32_t spd_hi);
