// The command line of vorn-serve.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "serve/server.h"

namespace vorn {

namespace {

const char kUsage[] =
    "Usage: vorn-serve [--root DIR] [--listen ADDR] [--port N] [--workers N]\n"
    "                  [--max-records N] [--max-radius DEG] [--time-limit SEC] [--max-pending N]\n"
    "Serves the VORN1 catalogue over HTTP: a cone search at /scs, stars at /star and\n"
    "/stars, zones at /zone, a page for people at /. Listens on 127.0.0.1 port 8080\n"
    "unless told otherwise; --port 0 takes a free port and names it on standard error.\n";

// Prints the message and its value, then the usage text, all on standard error; returning 1 lets
// every caller hand back the exit status in one step.
int bad_option(const char* message, const char* value) {
  fprintf(stderr, "****vorn-serve: %s%s\n%s", message, value, kUsage);
  return 1;
}

// Accepts only a whole decimal number within [lo, hi]: errno catches overflow, end == text catches
// an empty string, and *end catches trailing text, so "80x" fails. *value is written only on
// success.
int read_count(const char* text, long lo, long hi, long* value) {
  char* end = nullptr;
  errno = 0;
  const long v = strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return -1;
  *value = v;
  return 0;
}

}  // namespace

int read_serve_options(int argc, char** argv, ServeOptions* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    // Help ends the reading at once with status 0, so options after it go unchecked.
    if (name == "--help" || name == "-h") {
      fputs(kUsage, stdout);
      return 0;
    }
    // Every other argument takes the next one as its value, so even an unknown last argument is
    // reported as missing its value.
    if (i + 1 >= argc) return bad_option("missing value after ", argv[i]);
    const char* value = argv[++i];
    long n = 0;
    if (name == "--root") {
      o->root = value;
    } else if (name == "--listen") {
      o->listen = value;
    } else if (name == "--port") {
      if (read_count(value, 0, 65535, &n) != 0) return bad_option("--port wants 0 to 65535, not ", value);
      o->port = static_cast<int>(n);
    } else if (name == "--workers") {
      if (read_count(value, 1, 256, &n) != 0) return bad_option("--workers wants 1 to 256, not ", value);
      o->workers = static_cast<int>(n);
    } else if (name == "--max-pending") {
      if (read_count(value, 1, 100000, &n) != 0) return bad_option("--max-pending wants 1 to 100000, not ", value);
      o->max_pending = static_cast<int>(n);
    } else if (name == "--max-records") {
      if (read_count(value, 1, 10000000, &n) != 0) return bad_option("--max-records wants 1 to 10000000, not ", value);
      o->limits.max_records = static_cast<int32_t>(n);
    } else if (name == "--time-limit") {
      if (read_count(value, 1, 3600, &n) != 0) return bad_option("--time-limit wants 1 to 3600 seconds, not ", value);
      // The largest value, 3600, gives 3600000 ms, which fits in an int.
      o->time_limit_ms = static_cast<int>(n * 1000);
    } else if (name == "--max-radius") {
      char* end = nullptr;
      const double r = strtod(value, &end);
      // The engine refuses targets wider than 45 degrees.
      if (end == value || *end != '\0' || !(r > 0.0) || r > 45.0) {
        return bad_option("--max-radius wants degrees above 0 and at most 45, not ", value);
      }
      o->limits.max_radius_deg = r;
    } else {
      // Steps back from the value to the option's own name, so the message names the option.
      --i;
      return bad_option("unknown option ", argv[i]);
    }
  }
  // VORNroot is read only when --root was not given, so the command line wins.
  if (o->root.empty()) {
    const char* env = getenv("VORNroot");
    if (env != nullptr) o->root = env;
  }
  struct stat st;
  if (o->root.empty()) return bad_option("no catalogue: give --root DIR or set VORNroot", "");
  if (stat(o->root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return bad_option("catalogue folder not found: ", o->root.c_str());
  }
  return -1;
}

}  // namespace vorn
