// Planning each zone file and writing the catalogue.
#include "tools/mkcat/generator.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/store.h"
#include "tools/mkcat/manifest.h"
#include "tools/mkcat/zone_writer.h"

namespace vorn {

namespace {

constexpr int kProgressWidth = 40;

bool contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// The directory exists (it is created when missing) and takes new files.
bool prepare_directory(const std::string& dir) {
  // EEXIST is accepted here. A plain file of that name is caught below as ENOTDIR.
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    fprintf(stderr, "****Can't create the catalogue directory %s: %s\n", dir.c_str(), strerror(errno));
    return false;
  }
  struct stat st;
  int err = stat(dir.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  // Write permission is needed to create the zone files and search permission to open them by
  // path.
  if (err == 0 && access(dir.c_str(), W_OK | X_OK) != 0) err = errno;
  if (err != 0) {
    fprintf(stderr, "****Can't write zone files in %s: %s\n", dir.c_str(), strerror(err));
    return false;
  }
  return true;
}

void show_progress(int64_t done, int64_t total, int zone) {
  // With 40 cells, half the stars done gives 20 '#' and 20 '.'.
  int filled = static_cast<int>(kProgressWidth * done / total);
  char bar[kProgressWidth + 1];
  memset(bar, '#', static_cast<size_t>(filled));
  memset(bar + filled, '.', static_cast<size_t>(kProgressWidth - filled));
  bar[kProgressWidth] = '\0';
  // The leading '\r' redraws on the same line. The line is ended after the last zone or on a
  // failure.
  fprintf(stderr, "\rvorn-mkcat [%s] %3d%% z%03d", bar, static_cast<int>(100 * done / total), zone);
  fflush(stderr);
}

}  // namespace

ZonePlan plan_zone(const GenConfig& cfg, int zone) {
  ZonePlan plan;
  plan.stars = zone_stars(cfg, zone);
  bool long_records = contains(cfg.long_zones, zone);
  ZoneLayout layout;
  // This tries the 17-byte layout first and takes 18 bytes only when the lookup would miss a star.
  // long_zones is ignored in this case.
  if (cfg.auto_long) {
    layout = layout_zone(plan.stars, kRecordLength17);
    long_records = !lookup_finds_every_star(layout);
  }
  if (long_records) {
    layout = layout_zone(plan.stars, kRecordLength18);
  } else if (!cfg.auto_long) {
    layout = layout_zone(plan.stars, kRecordLength17);
  }
  plan.record_length = layout.record_length;
  plan.bytes = encode_zone(zone, plan.stars, layout);
  return plan;
}

int write_catalogue(const GenConfig& cfg, const std::string& dir) {
  std::vector<int> zones = cfg.zones;
  if (zones.empty()) {
    for (int z = 1; z <= kZoneCount; ++z) zones.push_back(z);
  }
  // Every zone is checked before the directory is touched, so a bad list writes nothing.
  for (int z : zones) {
    if (z < 1 || z > kZoneCount) {
      fprintf(stderr, "****Zone %d does not exist: zones run from 1 to %d\n", z, kZoneCount);
      return -1;
    }
  }
  if (!prepare_directory(dir)) return -1;
  int64_t total = 0;
  for (int z : zones) total += zone_start[z] - zone_start[z - 1];
  int64_t done = 0;
  std::vector<ManifestEntry> written;
  for (int z : zones) {
    ZonePlan plan = plan_zone(cfg, z);
    char name[16];
    snprintf(name, sizeof name, "/z%03d.bin", z);
    if (!replace_file(dir, dir + name, plan.bytes.data(), plan.bytes.size())) {
      // The bar's line is ended before returning. Zones already written stay, and no manifest is
      // written.
      if (cfg.progress) fputc('\n', stderr);
      return -1;
    }
    // The manifest lists only the zones of this run.
    written.push_back(manifest_entry(z, plan.bytes));
    done += static_cast<int64_t>(plan.stars.size());
    if (cfg.progress) show_progress(done, total, z);
  }
  if (cfg.progress) fputc('\n', stderr);
  return write_manifest(dir, written);
}

bool parse_zone_list(const std::string& text, std::vector<int>& zones) {
  zones.clear();
  if (text == "none") return true;
  size_t at = 0;
  auto number = [&](int& out) {
    size_t from = at;
    long v = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && v <= kZoneCount) v = v * 10 + (text[at++] - '0');
    out = static_cast<int>(v);
    // at > from rejects an empty number, as in "1-" or ",5". Zero is rejected too.
    return at > from && v >= 1 && v <= kZoneCount;
  };
  while (true) {
    int lo;
    int hi;
    if (!number(lo)) return false;
    hi = lo;
    if (at < text.size() && text[at] == '-') {
      ++at;
      // A descending range such as "5-3" is rejected.
      if (!number(hi) || hi < lo) return false;
    }
    for (int z = lo; z <= hi; ++z) {
      // Duplicates are dropped and first mentions keep their order: "3,1-3" gives 3, 1, 2.
      if (!contains(zones, z)) zones.push_back(z);
    }
    if (at == text.size()) return true;
    // A trailing comma, as in "1,", fails on the next empty number.
    if (text[at++] != ',') return false;
  }
}

}  // namespace vorn
