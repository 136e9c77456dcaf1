#include "driver/cli_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "astrometry/astrometry.h"
#include "core/convert.h"
#include "core/parse.h"
#include "core/record.h"
#include "core/settings.h"
#include "output/format.h"
#include "query/engine_context.h"
#include "core/console.h"
#include "core/run_state.h"

namespace vorn {

namespace {

constexpr int kSecondValuePresent = 0x02;  // parse_pair read something after the separator
constexpr int32_t kWholeSkyMaxRecords = 999999999;
constexpr int32_t kNumberOverrunStops = -1;  // a number above the range ends the scan
constexpr double kArcminutesPerDegree = 60.0;
constexpr double kArcsecondsPerDegree = 3600.0;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The unit of a -b or -r value, chosen by the character after the letter:
// d degrees, s arcseconds, anything else arcminutes.
double unit_of(const char* option) {
  switch (option[2]) {
    case 'd':
      return 1.0;
    case 's':
      return 1.0 / kArcsecondsPerDegree;
    default:
      return 1.0 / kArcminutesPerDegree;
  }
}

// Reads a -b or -r value in degrees.
int read_angle_pair(const char* option, const char* value, double* a, double* b) {
  return parse_pair(value, a, b, unit_of(option));
}

// Appends `text` after `separator` to the centre buffer; false when the
// buffer cannot hold it.
bool append_center(CommandLine& cl, size_t* used, const char* separator, const char* text) {
  constexpr size_t kCenterRoom = kLineSize - 1;  // the NUL needs the last byte
  size_t n_sep = strlen(separator);
  size_t n_text = strlen(text);
  if (n_sep > kCenterRoom - *used || n_text > kCenterRoom - *used - n_sep) return false;
  memcpy(cl.center + *used, separator, n_sep);
  memcpy(cl.center + *used + n_sep, text, n_text);
  *used += n_sep + n_text;
  cl.center[*used] = '\0';
  return true;
}

// An argument that goes on a -c centre: a digit, or a sign directly
// followed by a digit.
bool continues_center(const char* arg) {
  if (is_digit(arg[0])) return true;
  return (arg[0] == '+' || arg[0] == '-') && is_digit(arg[1]);
}

}  // namespace

int argument_error(const char* arg) {
  err_printf("****Unknown argument: %s\n%s", arg, kUsageText);
  return kExitOptionError;
}

int show_columns(const char*, const char*, ArgCursor&, RunState&, CommandLine&) {
  out_write(kColumnText, strlen(kColumnText));
  return kExitHelp;
}

int show_usage(const char*, const char*, ArgCursor&, RunState&, CommandLine&) {
  clearerr(stderr);
  err_printf("%s%s", kUsageText, kOptionSummary);
  // The text was asked for; when it cannot be written, the run did not do
  // its job (and there is nowhere left to say so).
  return ferror(stderr) ? kExitOptionError : kExitHelp;
}

int show_help(const char*, const char*, ArgCursor&, RunState&, CommandLine&) {
  out_printf("%s%s%s", kUsageText, kOptionSummary, kLongOptionText);
  return kExitHelp;
}

int show_version(const char*, const char*, ArgCursor&, RunState&, CommandLine&) {
  out_printf("vorn %s\n", VORN_VERSION);
  return kExitHelp;
}

int set_root(const char*, const char* value, ArgCursor&, RunState&, CommandLine& cl) {
  // Without the entry the store would look in the default root instead.
  if (setenv("VORNroot", value, 1) != 0) {
    err_printf("****Can't put VORNroot into the environment: %s\n", strerror(errno));
    return kExitOptionError;
  }
  cl.program_path = nullptr;
  cl.root_given = true;
  return kRunGoesOn;
}

int set_box(const char* option, const char* value, ArgCursor&, RunState& run, CommandLine&) {
  double width = 0.0, height = 0.0;
  if (!(read_angle_pair(option, value, &width, &height) & kSecondValuePresent)) height = width;
  set_box_rows(run, width / 2, height / 2);
  return kRunGoesOn;
}

int set_radius(const char* option, const char* value, ArgCursor&, RunState& run, CommandLine&) {
  double lo = 0.0, hi = 0.0;
  if (!(read_angle_pair(option, value, &lo, &hi) & kSecondValuePresent)) {
    hi = lo;
    lo = 0.0;
  }
  set_radius_rows(run, lo, hi);
  return kRunGoesOn;
}

int set_bare_radius(RunState& run, const char* arg) {
  double radius = 0.0, unused = 0.0;
  parse_pair(arg, &radius, &unused);
  run.settings.search_radius = radius / kArcminutesPerDegree;
  return kRunGoesOn;
}

int set_center(const char*, const char* value, ArgCursor& args, RunState&, CommandLine& cl) {
  size_t used = 0;
  bool fits = append_center(cl, &used, "", value);
  while (fits && args.next < args.argc && continues_center(args.argv[args.next])) {
    fits = append_center(cl, &used, " ", args.argv[args.next++]);
  }
  // A centre cut short would name another place; refuse it instead.
  if (!fits) {
    err_printf("****Center too long in -c argument (at most %d characters)\n%s", kLineSize - 1, kUsageText);
    return kExitOptionError;
  }
  cl.target = cl.center;
  return kRunGoesOn;
}

int set_edit_flags(const char*, const char* value, ArgCursor&, RunState& run, CommandLine&) {
  run.settings.edit_flags = 0;
  if (is_digit(value[0])) {
    run.settings.edit_flags = leading_integer(value);
    return kRunGoesOn;
  }
  for (const char* p = value; *p != '\0'; ++p) {
    switch (*p) {
      case 's':
        run.settings.edit_flags |= kEditSexa;
        break;
      case 'i':
        run.settings.edit_flags |= kEditNumber;
        break;
      case 'e':
        run.settings.edit_flags |= kEditEpoch;
        break;
      case 'x':
        run.settings.edit_flags |= kEditXY;
        break;
      case 'm':
        run.settings.edit_flags |= kEditMas;
        break;
      case ' ':
      case '.':
      case 'd':
        break;
      default:
        err_printf("****Bad argument: -e '%s'\n%s", p, kUsageText);
        return kExitOptionError;
    }
  }
  return kRunGoesOn;
}

int open_input(const char*, const char* value, ArgCursor&, RunState&, CommandLine& cl) {
  // Without O_NONBLOCK a FIFO would hold the run in open() until a writer
  // comes, where a stop signal cannot end it cleanly; the reader waits for
  // the writer instead (driver/input.h).
  const int fd = open(value, O_RDONLY | O_NONBLOCK);
  int err = errno;
  FILE* file = fd >= 0 ? fdopen(fd, "r") : nullptr;
  if (fd >= 0 && file == nullptr) {
    err = errno;
    close(fd);
  }
  // A folder opens for reading here but yields no lines; the run would end
  // at once as if the input were empty.
  struct stat st;
  if (file != nullptr && fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
    fclose(file);
    file = nullptr;
    err = EISDIR;
  }
  if (file == nullptr) {
    err_printf("%s: %s\n", value, strerror(err));
    return kExitOptionError;
  }
  // An earlier -f file stays open; only the stream the targets come from changes.
  cl.input = file;
  cl.input_name = value;
  return kRunGoesOn;
}

int set_number_mode(const char*, const char* value, ArgCursor&, RunState& run, CommandLine& cl) {
  run.settings.query_mode = kModeNumber;
  run.field_table[kRowI].active = 1;
  if (value != nullptr) {
    run.settings.overrun_verdict = kNumberOverrunStops;
    cl.target = value;
  }
  return kRunGoesOn;
}

int set_limits(const char* option, const char* value, ArgCursor&, RunState& run, CommandLine&) {
  double a = 0.0, b = 0.0;
  int present = parse_pair(value, &a, &b);
  if (set_field_limits(run, option[2], a, b, present) != 0) {
    err_printf("****Unknown field in %s\n%s", option, kUsageText);
    return kExitOptionError;
  }
  return kRunGoesOn;
}

int set_max_records(const char*, const char* value, ArgCursor&, RunState& run, CommandLine&) {
  int32_t n = leading_integer(value);
  run.settings.max_records = n > 0 ? n : 1;
  return kRunGoesOn;
}

int set_sort(const char* option, const char* value, ArgCursor&, RunState& run, CommandLine&) {
  if (set_sort_keys(run, value) != 0) {
    const char* holder = value == option + 2 ? option : value;
    err_printf("****Unknown field in -s %s\n%s", holder, kUsageText);
    return kExitOptionError;
  }
  return kRunGoesOn;
}

int set_verbose(const char*, const char*, ArgCursor&, RunState& run, CommandLine&) {
  run.settings.run_flags |= kRunVerbose;
  return kRunGoesOn;
}

int set_whole_sky(const char*, const char*, ArgCursor&, RunState& run, CommandLine&) {
  run.settings.whole_sky = 1;
  run.settings.max_records = kWholeSkyMaxRecords;
  return kRunGoesOn;
}

int set_zone_mode(const char*, const char* value, ArgCursor&, RunState& run, CommandLine& cl) {
  run.settings.query_mode = kModeZone;
  if (value != nullptr) {
    run.settings.scan_scope = kScopeZone;
    cl.target = value;
  }
  return kRunGoesOn;
}

int set_epoch(const char*, const char* value, ArgCursor&, RunState& run, CommandLine&) {
  int32_t epoch = 0;
  if (parse_epoch(value, &epoch) != 0) {
    err_printf("****Unreadable epoch '%s': a Julian year such as 2016.0 or J2016.0\n%s", value, kUsageText);
    return kExitOptionError;
  }
  set_epoch_setting(run.settings, true, epoch);
  return kRunGoesOn;
}

int set_frame(const char*, const char* value, ArgCursor&, RunState&, CommandLine& cl) {
  SkyFrame frame = SkyFrame::kIcrs;
  if (parse_sky_frame(value, &frame) != 0) {
    err_printf("****Unknown frame '%s': icrs, fk5, fk4, galactic or ecliptic\n%s", value, kUsageText);
    return kExitOptionError;
  }
  cl.frame_given = true;
  cl.frame = static_cast<uint8_t>(frame);
  return kRunGoesOn;
}

int set_jobs(const char*, const char* value, ArgCursor&, RunState&, CommandLine& cl) {
  int n = 0;
  const char* p = value;
  for (; is_digit(*p) && n <= kMaxJobs; ++p) n = 10 * n + (*p - '0');
  if (p == value || *p != '\0' || n < 1 || n > kMaxJobs) {
    err_printf("****Bad value for --jobs: '%s' (a whole number from 1 to %d)\n%s", value, kMaxJobs, kUsageText);
    return kExitOptionError;
  }
  cl.jobs = n;
  return kRunGoesOn;
}

}  // namespace vorn
