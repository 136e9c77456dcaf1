// vorn-mkcat: writes a synthetic catalogue for tests and benchmarks, and
// checks any catalogue (--check).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/mkcat/check.h"
#include "tools/mkcat/generator.h"
#include "tools/mkcat/manifest.h"

using namespace vorn;

namespace {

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

constexpr char kCheckOption[] = "--check";
constexpr char kManifestOption[] = "--write-manifest";
constexpr int kStatusUnsound = 2;

// The text --help or --version asked for, on standard output; a write error
// is a failure, so that a script does not take the text as given.
int print_text(const char* text) {
  if (fputs(text, stdout) >= 0 && fflush(stdout) == 0 && !ferror(stdout)) return 0;
  fprintf(stderr, "****vorn-mkcat: cannot write the output: %s\n", strerror(errno));
  return 1;
}

int usage_error(const char* what, const char* value) {
  fprintf(stderr, "****vorn-mkcat: %s: %s\n%s", what, value, kUsage);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // --check may stand anywhere among the options; the letter options are
  // read by getopt from what is left. After "--" it is a directory's name.
  std::vector<char*> args;
  bool check = false;
  bool manifest = false;
  bool options_ended = false;
  for (int i = 0; i < argc; ++i) {
    const bool option = i > 0 && !options_ended;
    if (option && strcmp(argv[i], "--help") == 0) return print_text(kUsage);
    if (option && strcmp(argv[i], "--version") == 0) return print_text("vorn-mkcat " VORN_VERSION "\n");
    if (option && strcmp(argv[i], kCheckOption) == 0) {
      check = true;
    } else if (option && strcmp(argv[i], kManifestOption) == 0) {
      manifest = true;
    } else {
      options_ended = options_ended || (i > 0 && strcmp(argv[i], "--") == 0);
      args.push_back(argv[i]);
    }
  }
  args.push_back(nullptr);
  argc = static_cast<int>(args.size()) - 1;
  argv = args.data();

  GenConfig cfg;
  bool quiet = false;
  bool generator_option = false;
  int opt;
  while ((opt = getopt(argc, argv, "z:L:s:qh")) != -1) {
    if (opt == 'L' || opt == 's') generator_option = true;
    switch (opt) {
      case 'z':
        if (!parse_zone_list(optarg, cfg.zones) || cfg.zones.empty()) return usage_error("bad zone list", optarg);
        break;
      case 'L':
        cfg.auto_long = strcmp(optarg, "auto") == 0;
        if (!cfg.auto_long && !parse_zone_list(optarg, cfg.long_zones)) return usage_error("bad zone list", optarg);
        break;
      case 's': {
        char* end = nullptr;
        errno = 0;
        cfg.seed = strtoull(optarg, &end, 10);
        if (end == optarg || *end != '\0' || errno != 0 || optarg[0] == '-') return usage_error("bad seed", optarg);
        break;
      }
      case 'q':
        quiet = true;
        break;
      case 'h':
        return print_text(kUsage);
      default:
        fputs(kUsage, stderr);
        return 1;
    }
  }
  if (manifest && (check || generator_option || !cfg.zones.empty())) {
    fprintf(stderr, "****vorn-mkcat: --write-manifest takes a directory alone\n%s", kUsage);
    return 1;
  }
  if (check && generator_option) {
    fprintf(stderr, "****vorn-mkcat: -L and -s have no meaning with --check\n%s", kUsage);
    return 1;
  }
  if (optind != argc - 1) {
    fprintf(stderr, "****vorn-mkcat: give one %s directory\n%s", check || manifest ? "catalogue" : "output", kUsage);
    return 1;
  }
  if (manifest) return write_manifest(argv[optind], {}) == 0 ? 0 : 1;
  bool progress = !quiet && isatty(1) && isatty(2);
  if (check) {
    int unsound = check_catalogue(CheckConfig{cfg.zones, progress}, argv[optind]);
    return unsound < 0 ? 1 : unsound > 0 ? kStatusUnsound : 0;
  }
  cfg.progress = progress;
  return write_catalogue(cfg, argv[optind]) == 0 ? 0 : 1;
}
