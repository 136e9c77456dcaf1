// The catalogue check over a directory: the report, one line per zone and a
// summary, and the progress bar.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/console.h"
#include "core/run_state.h"
#include "store/store.h"
#include "tools/mkcat/check_internal.h"
#include "tools/mkcat/manifest.h"

namespace vorn {

namespace {

// The bar is drawn with the cursor put back to the start of its line, so a
// message printed while it shows (the store prints its own, which cannot be
// told to take the bar off first) writes over it. The shortest of them,
// "****" + a zone file's path + ": " + the system's shortest text, is longer
// than the bar, which therefore never shows through a message.
constexpr int kBarCells = 10;
constexpr int kBarWidth = 22;   // "100% z169 [" + cells + "]"

bool bar_enabled = false;
bool bar_shown = false;

void draw_bar(int64_t done, int64_t total, int zone) {
  char cells[kBarCells + 1];
  int filled = static_cast<int>(kBarCells * done / total);
  memset(cells, '#', static_cast<size_t>(filled));
  memset(cells + filled, '.', static_cast<size_t>(kBarCells - filled));
  cells[kBarCells] = '\0';
  err_printf("\r%3d%% z%03d [%s]\r", static_cast<int>(100 * done / total), zone, cells);
  bar_shown = true;
}

const char* verdict_text(const ZoneCheck& c, VerifyAspect a) {
  switch (c.verdict[a]) {
    case Verdict::kSound:
      return a == kAspectLookup && c.guess_misses ? "ok*" : "ok";
    case Verdict::kFaulty:
      return "BAD";
    case Verdict::kUnchecked:
      break;
  }
  return "--";
}

void print_heading() {
  out_printf("zone  rec chunks    stars ");
  for (int a = 0; a < kAspectCount; ++a) out_printf(" %s", aspect_name(static_cast<VerifyAspect>(a)));
  out_printf("\n");
}

// "z012   17     75    18708  ok     ok    ok ...", a column per aspect.
void print_zone_line(const ZoneCheck& c) {
  if (c.record_length == 0) {
    out_printf("z%03d   --     --       -- ", c.zone);
  } else {
    out_printf("z%03d   %2d %6d %8lld ", c.zone, c.record_length, c.chunks, static_cast<long long>(c.stars));
  }
  for (int a = 0; a < kAspectCount; ++a) {
    VerifyAspect aspect = static_cast<VerifyAspect>(a);
    int width = a + 1 < kAspectCount ? static_cast<int>(strlen(aspect_name(aspect))) : 0;
    out_printf(" %-*s", width, verdict_text(c, aspect));
  }
  out_printf("\n");
}

// The count of the faults whose messages were left out, per aspect.
void report_hidden(const ZoneCheck& c) {
  for (int a = 0; a < kAspectCount; ++a) {
    if (c.hidden[a] == 0) continue;
    progress_clear();
    err_printf("****%s: %s: %lld more faults like these\n", c.path, aspect_name(static_cast<VerifyAspect>(a)),
               static_cast<long long>(c.hidden[a]));
  }
}

bool readable_directory(const std::string& dir) {
  struct stat st;
  int err = stat(dir.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (err == 0 && access(dir.c_str(), R_OK | X_OK) != 0) err = errno;
  if (err != 0) {
    err_printf("****vorn-mkcat: can't check %s: %s\n", dir.c_str(), strerror(err));
    return false;
  }
  return true;
}

}  // namespace

void progress_clear() {
  if (!bar_shown) return;
  err_printf("\r%*s\r", kBarWidth, "");
  bar_shown = false;
}

int check_catalogue(const CheckConfig& cfg, const std::string& dir) {
  if (!readable_directory(dir)) return -1;
  // A store of the check's own, rooted at `dir`; the run state holds the
  // settings it reads (no trace lines) and any fault it meets.
  RunState run;
  reset_run_state(run);
  std::unique_ptr<StoreState> owned = std::make_unique<StoreState>();
  StoreState& store = *owned;
  store.run = &run;
  store.configured_root = dir.c_str();
  if (store_init(store) != 0) {
    err_printf("****vorn-mkcat: can't use %s as the catalogue root\n", dir.c_str());
    store_reset(store);
    return -1;
  }
  std::vector<int> zones = cfg.zones;
  if (zones.empty()) {
    for (int z = 1; z <= kZoneCount; ++z) zones.push_back(z);
  }
  int64_t total = 0;
  for (int z : zones) total += zone_start[z] - zone_start[z - 1];

  bar_enabled = cfg.progress;
  print_heading();
  int64_t done = 0;
  int64_t stars = 0;
  bool any_guess_misses = false;
  int bad = 0;
  std::string unsound;   // " z012 z013"

  for (int z : zones) {
    ZoneCheck c = check_zone(store, z);
    report_hidden(c);
    progress_clear();
    print_zone_line(c);
    // Each line is out as soon as its zone is checked: reading a catalogue
    // from a cold disk takes a while, and the lines show how far it got.
    out_flush();
    stars += c.stars;
    any_guess_misses = any_guess_misses || c.guess_misses;
    if (!zone_sound(c)) {
      char name[8];
      snprintf(name, sizeof name, " z%03d", z);
      unsound += name;
      ++bad;
    }
    done += zone_start[z] - zone_start[z - 1];
    if (bar_enabled) draw_bar(done, total, z);
  }
  progress_clear();
  bar_enabled = false;

  if (any_guess_misses) {
    out_printf("ok*: every star is found, some only after the lookup's first guess missed their chunk\n"
               "     (a search over the chunks' first numbers, a few more chunk reads)\n");
  }
  if (bad == 0) {
    out_printf("%zu zones checked, %lld stars: all sound\n", zones.size(), static_cast<long long>(stars));
  } else {
    out_printf("%zu zones checked: %zu sound, %d unsound (%s)\n", zones.size(), zones.size() - static_cast<size_t>(bad),
               bad, unsound.c_str() + 1);
  }
  out_flush();
  store_reset(store);
  // Damage inside the records passes every structural check; only the
  // manifest's digests can see it.
  const int differ = verify_manifest(dir, zones);
  return differ > 0 ? bad + differ : bad;
}

}  // namespace vorn
