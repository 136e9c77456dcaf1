#include "e2e/catalogue_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <sstream>

#include "astrometry/star_epoch.h"
#include "driver/cli.h"
#include "core/parse.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "output/format.h"
#include "search/filter.h"
#include "search/geometry.h"
#include "support/test_engine.h"
#include "tools/mkcat/generator.h"

namespace vorn {

const std::vector<int> kFixtureZones = {1, 2, 3, 4, 12, 13, 59, 60, 61, 62, 63, 169};

namespace {

// Every test of this program runs in a process of its own, so the catalogue
// is written once into the build tree and shared; the name carries the test
// program's own time stamp, so a rebuilt generator writes a fresh one.
std::string write_shared_catalogue() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto stamp = fs::last_write_time("/proc/self/exe", ec).time_since_epoch().count();
  const fs::path base = VORN_FIXTURE_DIR;
  const fs::path dir = base.string() + "-" + std::to_string(stamp);
  if (fs::exists(dir / "z169.bin")) return dir.string();
  fs::create_directories(base.parent_path(), ec);
  // Catalogues of earlier builds go; this build's, finished or being
  // written by another test, stay.
  for (const auto& entry : fs::directory_iterator(base.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(base.filename().string() + "-", 0) == 0 && name.rfind(dir.filename().string(), 0) != 0) {
      fs::remove_all(entry.path(), ec);
    }
  }
  const fs::path scratch = dir.string() + ".tmp" + std::to_string(getpid());
  GenConfig cfg;
  cfg.zones = kFixtureZones;
  if (write_catalogue(cfg, scratch.string()) != 0) ADD_FAILURE() << "cannot write the fixture catalogue";
  // Another test may have finished the same catalogue meanwhile: keep one.
  fs::rename(scratch, dir, ec);
  if (ec) fs::remove_all(scratch, ec);
  return dir.string();
}

}  // namespace

const std::string& fixture_root() {
  static const std::string root = write_shared_catalogue();
  return root;
}

std::vector<StarRecord> fixture_zone(int zone) {
  static std::map<int, std::vector<StarRecord>> zones;
  auto it = zones.find(zone);
  if (it == zones.end()) {
    GenConfig cfg;
    it = zones.emplace(zone, zone_stars(cfg, zone)).first;
  }
  return it->second;
}

const std::vector<StarRecord>& fixture_stars() {
  static const std::vector<StarRecord> stars = [] {
    std::vector<StarRecord> all;
    for (int z : kFixtureZones) {
      std::vector<StarRecord> zs = fixture_zone(z);
      all.insert(all.end(), zs.begin(), zs.end());
    }
    return all;
  }();
  return stars;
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
      targets.push_back({line, {}, "", {}, ""});
      open = &targets.back();
    } else if (open != nullptr && open->header.empty() &&
               (line.rfind("#Epoch: ", 0) == 0 || line.rfind("#ICRS Center: ", 0) == 0)) {
      // The lines of --epoch and --frame between identification and header.
      open->notes.push_back(line);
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

const std::vector<StarRecord>& fixture_stars_at(int32_t epoch) {
  static std::map<int32_t, std::vector<StarRecord>> moved;
  auto it = moved.find(epoch);
  if (it != moved.end()) return it->second;
  std::vector<StarRecord>& stars = moved[epoch];
  for (StarRecord star : fixture_stars()) {
    if (star_to_epoch(&star, epoch) == 0) stars.push_back(star);
  }
  return stars;
}

std::map<int32_t, std::string> reference_cone(const std::vector<std::string>& args, const std::string& centre) {
  // The same settings and field table as the run, read by the same reader,
  // into an engine of its own.
  TestEngine t;
  RunSettings& settings = t.settings;
  GeometryState& geometry = t.geometry;
  std::vector<std::string> words = {"vorn"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  static CommandLine cl;
  EXPECT_EQ(read_command_line(static_cast<int>(argv.size()), argv.data(), t.run, cl), kRunGoesOn);
  build_active_rows(t.run);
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
  // With --epoch every star is moved before it is tested, here without any
  // window: the brute-force answer a windowed search must equal.
  for (StarRecord star : settings.at_epoch ? fixture_stars_at(settings.epoch) : fixture_stars()) {
    if (filter_record(t.run, geometry, &star) != 1) continue;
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
  return out;
}

std::string position_text(Centre c) {
  char text[64];
  snprintf(text, sizeof text, "%.7f %+.7f", c.ra, c.dec);
  return text;
}

// The stars that differ between two answers, or "" when they agree.
std::string describe_difference(const std::map<int32_t, std::string>& got,
                                const std::map<int32_t, std::string>& want) {
  std::string d;
  // Appended piece by piece: GCC 12 at -O3 takes "text" + std::string for
  // an overlapping copy (a false -Wrestrict).
  auto note = [&d](const auto&... parts) { ((d += parts), ...); };
  for (const auto& [number, text] : want) {
    auto it = got.find(number);
    if (it == got.end()) {
      note(" missing ", std::to_string(number), " (", text, ")");
    } else if (it->second != text) {
      note(" ", std::to_string(number), " shows ", it->second, " not ", text);
    }
  }
  for (const auto& [number, text] : got) {
    if (want.count(number) == 0) note(" extra ", std::to_string(number), " (", text, ")");
  }
  return d;
}

// Runs every centre as one line of standard input and compares each answer
// with the reference for the same options.
void expect_cones_match_reference(const std::vector<std::string>& args, const std::vector<Centre>& centres,
                                  const char* what) {
  std::string input;
  for (Centre c : centres) input += position_text(c) + "\n";
  std::vector<std::string> run_args = args;
  run_args.insert(run_args.end(), {"-m", "1000000"});
  RunResult r = run_vorn(run_args, input);
  ASSERT_EQ(r.status, 0) << what << "\n" << r.err;
  std::vector<TargetAnswer> answers = split_targets(r.out);
  ASSERT_EQ(answers.size(), centres.size()) << what;
  for (size_t i = 0; i < centres.size(); ++i) {
    std::map<int32_t, std::string> want = reference_cone(run_args, position_text(centres[i]));
    std::map<int32_t, std::string> got = lines_by_number(answers[i].records);
    EXPECT_EQ(describe_difference(got, want), "") << what << ", centre " << position_text(centres[i]);
    EXPECT_EQ(answers[i].summary.rfind("#--- " + std::to_string(want.size()) + " matches (", 0), 0u)
        << what << ": " << answers[i].summary;
  }
}


}  // namespace vorn
