// vorn-mkcat: writes a synthetic catalogue for tests and benchmarks.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "tools/mkcat/generator.h"

namespace {

const char kUsage[] =
    "Usage: vorn-mkcat [-z ZONES] [-L ZONES|auto] [-s SEED] [-q] OUTDIR\n"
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
    "  -h        this text\n";

int usage_error(const char* what, const char* value) {
  fprintf(stderr, "****vorn-mkcat: %s: %s\n%s", what, value, kUsage);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  GenConfig cfg;
  bool quiet = false;
  int opt;
  while ((opt = getopt(argc, argv, "z:L:s:qh")) != -1) {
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
        fputs(kUsage, stdout);
        return 0;
      default:
        fputs(kUsage, stderr);
        return 1;
    }
  }
  if (optind != argc - 1) {
    fprintf(stderr, "****vorn-mkcat: give one output directory\n%s", kUsage);
    return 1;
  }
  cfg.progress = !quiet && isatty(1) && isatty(2);
  return write_catalogue(cfg, argv[optind]) == 0 ? 0 : 1;
}
