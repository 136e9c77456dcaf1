// Start state of what the output tests change, and the star of the worked
// examples.
#pragma once

#include "core/console.h"
#include "core/record.h"
#include "support/test_engine.h"

namespace vorn {

// The test's engine back to its start state, and the lines written so far
// dropped.
inline void reset_test_state(TestEngine& t) {
  t.reset();
  out_take_buffered();
}

// The star of the worked examples of the record line.
inline StarRecord example_star() {
  StarRecord r{};
  r.zone = 1;
  r.number = 12345678;
  r.ra = 123456789;
  r.spd = 300000000;
  r.sig_ra = 15;
  r.sig_dec = 20;
  r.mag = 1234;
  r.nobs = 3;
  r.epoch = 1998123;
  r.pm_ra = -123;
  r.pm_dec = 45;
  r.pm_total = -1;
  r.sig_pm_ra = 56;
  r.sig_pm_dec = 7;
  r.ncat = 5;
  r.dist = 12345;
  r.x = -8000;
  r.y = 9500;
  return r;
}

}  // namespace vorn
