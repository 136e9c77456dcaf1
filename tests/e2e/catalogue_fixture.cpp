#include "e2e/catalogue_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "driver/cli.h"
#include "driver/parse.h"
#include "driver/settings.h"
#include "output/format.h"
#include "search/filter.h"
#include "search/geometry.h"
#include "tools/mkcat/generator.h"

const std::vector<int> kFixtureZones = {1, 2, 3, 4, 12, 13, 59, 60, 61, 62, 63, 169};

namespace {

struct Fixture {
  TempDir dir;
  std::vector<StarRecord> stars;
  Fixture() {
    GenConfig cfg;
    cfg.zones = kFixtureZones;
    if (write_catalogue(cfg, dir.path) != 0) ADD_FAILURE() << "cannot write the fixture catalogue";
    for (int z : kFixtureZones) {
      std::vector<StarRecord> zs = zone_stars(cfg, z);
      stars.insert(stars.end(), zs.begin(), zs.end());
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

}  // namespace

const std::string& fixture_root() { return fixture().dir.path; }
const std::vector<StarRecord>& fixture_stars() { return fixture().stars; }

std::vector<StarRecord> fixture_zone(int zone) {
  std::vector<StarRecord> out;
  for (const StarRecord& s : fixture_stars()) {
    if (s.zone == zone) out.push_back(s);
  }
  return out;
}

RunResult run_vorn(const std::vector<std::string>& args, const std::string& input) {
  std::vector<std::string> argv = {VORN_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, input, {"VORNroot=" + fixture_root()});
}

std::vector<TargetAnswer> split_targets(const std::string& out, std::vector<std::string>* other) {
  std::vector<TargetAnswer> targets;
  std::istringstream in(out);
  std::string line;
  TargetAnswer* open = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("#Center: ", 0) == 0 || line.rfind("#VORN ", 0) == 0) {
      targets.push_back({line, "", {}, ""});
      open = &targets.back();
    } else if (open != nullptr && open->header.empty()) {
      open->header = line;
    } else if (open != nullptr && (line.rfind("#---", 0) == 0 || line.rfind("#+++", 0) == 0)) {
      open->summary = line;
      open = nullptr;
    } else if (open != nullptr) {
      open->records.push_back(line);
    } else if (other != nullptr) {
      other->push_back(line);
    }
  }
  return targets;
}

std::map<int32_t, std::string> lines_by_number(const std::vector<std::string>& records) {
  std::map<int32_t, std::string> out;
  for (const std::string& r : records) {
    const size_t semi = r.find(" ; ");
    out[std::stoi(r.substr(0, 8))] = semi == std::string::npos ? "" : r.substr(semi + 3);
  }
  return out;
}

std::map<int32_t, std::string> reference_cone(const std::vector<std::string>& args, const std::string& centre) {
  // The same settings and field table as the run, read by the same reader.
  reset_field_table();
  settings = RunSettings{};
  std::vector<std::string> words = {"vorn"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  static CommandLine cl;
  EXPECT_EQ(read_command_line(static_cast<int>(argv.size()), argv.data(), cl), kRunGoesOn);
  build_active_rows();
  double ra_deg = 0.0, dec_deg = 0.0;
  parse_position(centre.c_str(), &ra_deg, &dec_deg);
  ra_deg = std::fmod(ra_deg, 360.0);
  if (ra_deg < 0.0) ra_deg += 360.0;

  double radius = settings.search_radius;
  if (radius == 0.0 && settings.box_y == 0.0) radius = 0.125;
  if (settings.box_y > 0.0) radius = std::sqrt(settings.box_x * settings.box_x + settings.box_y * settings.box_y);
  geometry.rotation = center_rotation(ra_deg, dec_deg);
  const double chord = 2.0 * std::sin(radius / 2.0 * kDegToRad);
  geometry.distance_threshold = chord * chord;

  std::map<int32_t, std::string> out;
  char text[kRecordLineMax];
  for (StarRecord star : fixture_stars()) {
    if (filter_record(&star) != 1) continue;
    int n = 0;
    if (settings.edit_flags & kEditXY) {
      n = edit_dist(text, star.x);
      text[n++] = ' ';
      n += edit_dist(text + n, star.y);
    } else {
      n = edit_dist(text, star.dist);
    }
    out[star.number] = std::string(text, static_cast<size_t>(n));
  }
  geometry = GeometryState{};
  return out;
}
