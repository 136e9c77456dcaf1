// vorn-mkcat: writes a synthetic catalogue for tests and benchmarks, and
// checks any catalogue (--check).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/common/options.h"
#include "tools/mkcat/check.h"
#include "tools/mkcat/generator.h"
#include "tools/mkcat/manifest.h"

using namespace vorn;

namespace {

// Printed through kTable both for -h and after a usage error; its exit statuses must stay in step
// with kStatusUsage, kStatusUnsound and the returns of main.
const char kUsage[] =
    "Usage: vorn-mkcat [-z ZONES] [-L ZONES|auto] [-s SEED] [-q] OUTDIR\n"
    "       vorn-mkcat --check [-z ZONES] [-q] DIR\n"
    "       vorn-mkcat --write-manifest DIR\n"
    "Writes a synthetic catalogue of 169 zone files (z001.bin .. z169.bin) into\n"
    "OUTDIR, creating it when missing: 27425433 stars in all, each zone holding\n"
    "exactly its share of the catalogue's numbering. The same options always\n"
    "give the same bytes.\n"
    "  -z ZONES  the zones to write, e.g. 1-3,12,169 (default: all); star\n"
    "            numbers still follow the whole catalogue's numbering\n"
    "  -L ZONES  the zones written with 18-byte records, or \"none\"; the default,\n"
    "            auto, gives them to every zone whose chunks are too sparse for the\n"
    "            star-number lookup to find all of its stars in 17-byte records\n"
    "  -s SEED   seed of the pseudo-random values, an unsigned integer (default 1)\n"
    "  -q        no progress bar (it is shown only when standard output and\n"
    "            standard error are both terminals)\n"
    "  -h, --help  this text\n"
    "  --version   the version of the program\n"
    "With --check, reads the zone files in DIR (all 169, or those of -z) and\n"
    "reports, zone by zone, whether header, chunk index, chunk headers, star\n"
    "numbers, RA order, positions and escape codes are sound and whether every\n"
    "star number is found, then compares the zone files with the catalogue's\n"
    "manifest.txt (size, stars, SHA-256; \"not verified\" when there is none).\n"
    "Exit status 0 when all is sound, 2 when a fault or a difference from the\n"
    "manifest was found, 1 when nothing could be checked.\n"
    "A catalogue written here gets its manifest.txt; --write-manifest writes one\n"
    "for the zone files in DIR, for a catalogue copied from elsewhere.\n";

// Exit status of --check when check_catalogue returns a positive count of faults or differences.
constexpr int kStatusUnsound = 2;

// Row indices into kOptions, in the same order; next_option returns one of these or one of its own
// tools::kOptions values, and kOptionRows sizes the table.
enum OptionRow { kOptZones, kOptLong, kOptSeed, kOptQuiet, kOptCheck, kOptManifest, kOptionRows };

// The usage text above words the options as a whole; the rows' help is for
// the reader of this table.
constexpr tools::OptionSpec kOptions[kOptionRows] = {
    {nullptr, "-z", "ZONES", "the zones to write or check"},
    {nullptr, "-L", "ZONES|auto", "the zones written with 18-byte records"},
    {nullptr, "-s", "SEED", "seed of the pseudo-random values"},
    {nullptr, "-q", nullptr, "no progress bar"},
    {"--check", nullptr, nullptr, "check the catalogue in DIR"},
    {"--write-manifest", nullptr, nullptr, "write the manifest of the zone files in DIR"},
};

constexpr tools::OptionTable kTable{"vorn-mkcat", nullptr, kOptions, kOptionRows, tools::OptionStyle::kLetters,
                                    kUsage};

// Status 1 serves bad usage and also failures to write a catalogue or to check anything at all.
constexpr int kStatusUsage = 1;

// For a bad option value: option_error words the message from what and value, then the usage
// status is returned.
int usage_error(const char* what, const char* value) {
  tools::option_error(kTable, what, value);
  return kStatusUsage;
}

// For a wrong combination of options, with no value to quote: the message, then the full usage
// text.
int usage_error(const char* what) {
  fprintf(stderr, "****vorn-mkcat: %s\n", what);
  tools::print_usage(stderr, kTable);
  return kStatusUsage;
}

}  // namespace

// All arguments are parsed first, then their combinations are checked, and only then does exactly
// one of the three modes run: manifest, check or generate.
int main(int argc, char** argv) {
  // Options may stand anywhere among the directories; after "--" every
  // argument is a directory's name.
  tools::ArgCursor cursor{argc, argv};
  // Every operand is kept, not only the first, so that a count other than one can be reported.
  std::vector<const char*> dirs;
  GenConfig cfg;
  bool check = false;
  bool manifest = false;
  bool quiet = false;
  // Set by -L or -s, which only generation uses; -z is left out because --check takes it too.
  bool generator_option = false;
  while (true) {
    const char* value = nullptr;
    const int row = tools::next_option(cursor, kTable, &value);
    if (row == tools::kOptionsEnd) break;
    if (row == kOptLong || row == kOptSeed) generator_option = true;
    switch (row) {
      case tools::kOptionsOperand:
        dirs.push_back(value);
        break;
      case kOptZones:
        // An empty list is refused as well, since it would select no zone.
        if (!parse_zone_list(value, cfg.zones) || cfg.zones.empty()) return usage_error("bad zone list", value);
        break;
      case kOptLong:
        // The word auto selects the automatic choice; any other value goes through parse_zone_list
        // into long_zones.
        cfg.auto_long = strcmp(value, "auto") == 0;
        if (!cfg.auto_long && !parse_zone_list(value, cfg.long_zones)) return usage_error("bad zone list", value);
        break;
      case kOptSeed: {
        char* end = nullptr;
        // strtoull sets errno only on overflow, so it is cleared first; the leading-minus test is
        // needed because strtoull accepts a minus and wraps, so -1 would become the largest 64-bit
        // seed.
        errno = 0;
        cfg.seed = strtoull(value, &end, 10);
        if (end == value || *end != '\0' || errno != 0 || value[0] == '-') return usage_error("bad seed", value);
        break;
      }
      case kOptQuiet:
        quiet = true;
        break;
      case kOptCheck:
        check = true;
        break;
      case kOptManifest:
        manifest = true;
        break;
      // Help ends with status 0 without running any mode.
      case tools::kOptionsHelp:
        return 0;
      default:
        // Any other row ends with the usage status.
        return kStatusUsage;
    }
  }
  // The manifest mode names every zone file found, so -z and both generator options are refused
  // with it.
  if (manifest && (check || generator_option || !cfg.zones.empty())) {
    return usage_error("--write-manifest takes a directory alone");
  }
  if (check && generator_option) return usage_error("-L and -s have no meaning with --check");
  // Every mode needs exactly one directory; none, or two or more, is a usage error.
  if (dirs.size() != 1) {
    return usage_error(check || manifest ? "give one catalogue directory" : "give one output directory");
  }
  // No known entries are passed, so every zone file in the directory is read and hashed.
  if (manifest) return write_manifest(dirs[0], {}) == 0 ? 0 : 1;
  // Both descriptors 1 and 2 are tested, so redirecting either output turns the bar off.
  bool progress = !quiet && isatty(1) && isatty(2);
  if (check) {
    int unsound = check_catalogue(CheckConfig{cfg.zones, progress}, dirs[0]);
    // A negative result means nothing could be checked (status 1); a positive one means faults
    // were found (status 2).
    return unsound < 0 ? 1 : unsound > 0 ? kStatusUnsound : 0;
  }
  // Progress is stored only here, because the check branch takes it through CheckConfig instead.
  cfg.progress = progress;
  return write_catalogue(cfg, dirs[0]) == 0 ? 0 : 1;
}
