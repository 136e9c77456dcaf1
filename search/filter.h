// The per-record test of a target's distance and the active field limits.
#pragma once

#include "driver/record.h"

// 1 when rec passes every test, 0 when it fails one, or the overrun verdict
// when its number lies above the i row's maximum. Writes dist, x, y and
// pm_total into rec as it computes them.
int filter_record(StarRecord* rec);
