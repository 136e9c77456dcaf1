// Counting and printing the faults the catalogue check finds.
#include <cstdarg>
#include <cstdio>

#include "core/console.h"
#include "store/store.h"
#include "tools/mkcat/check_internal.h"

namespace vorn {

namespace {

const char* const kAspectNames[kAspectCount] = {"header",   "index",     "chunks",  "numbers",
                                                "ra-order", "positions", "escapes", "lookup"};

}  // namespace

const char* aspect_name(CheckAspect aspect) { return kAspectNames[aspect]; }

bool zone_sound(const ZoneCheck& c) {
  for (Verdict v : c.verdict) {
    if (v != Verdict::kSound) return false;
  }
  return true;
}

bool count_fault(ZoneCheck& c, CheckAspect aspect) {
  c.verdict[aspect] = Verdict::kFaulty;
  if (++c.faults[aspect] - c.hidden[aspect] <= kFaultsShownPerAspect) {
    progress_clear();
    return true;
  }
  ++c.hidden[aspect];
  return false;
}

void report_fault(ZoneCheck& c, CheckAspect aspect, const char* format, ...) {
  StoreState& store = *c.store;
  if (!count_fault(c, aspect)) return;
  char detail[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(detail, sizeof detail, format, ap);
  va_end(ap);
  err_printf("****%s: %s: %s\n", store.path, aspect_name(aspect), detail);
}

void note_store_fault(ZoneCheck& c, CheckAspect aspect) {
  c.verdict[aspect] = Verdict::kFaulty;
  ++c.faults[aspect];
}

}  // namespace vorn
