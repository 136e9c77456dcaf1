// The check of one zone file: the store verifies it (store/verify.h), and
// each fault it hands back is counted and, the first few of each aspect,
// printed.
#include "store/verify.h"
#include "tools/mkcat/check_internal.h"

namespace vorn {

ZoneCheck check_zone(StoreState& store, int zone) {
  ZoneCheck c;
  c.zone = zone;
  ZoneVerification v;
  verify_zone(store, zone, report_finding, &c, &v);
  c.path = v.path;
  c.record_length = v.record_length;
  c.chunks = v.chunks;
  c.stars = v.stars;
  for (int a = 0; a < kAspectCount; ++a) c.verdict[a] = v.verdict[a];
  c.guess_misses = v.guess_misses;
  return c;
}

}  // namespace vorn
