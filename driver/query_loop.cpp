#include "driver/query_loop.h"

#include <strings.h>
#include <unistd.h>

#include <cmath>

#include "astrometry/astrometry.h"
#include "driver/cli.h"
#include "driver/input.h"
#include "driver/parse.h"
#include "driver/record.h"
#include "driver/settings.h"
#include "output/format.h"
#include "output/out.h"
#include "output/result_list.h"
#include "search/traversal.h"
#include "search/window.h"
#include "store/store.h"

namespace {

const char* const kPromptNames[] = {"Center", "VORN-ID", "VORN Zone"};

[[noreturn]] void end_run() {
  store_close();
  vorn_exit(catalogue_fault_count() != 0 ? kExitCatalogueFault : 0);
}

// Said once, after the first target that met a fault, when the catalogue
// root holds no zone file at all: the root is then most likely not the
// catalogue, and the user is told where it was looked for.
void hint_catalogue_root() {
  static bool hinted = false;
  if (hinted || catalogue_fault_count() == 0 || !store_ready()) return;
  hinted = true;
  if (root_holds_zone_file()) return;
  err_printf("****No zone file (z001.bin to z169.bin) in %s: name the catalogue folder with VORNroot or -R\n",
             store.root);
}

// The 32 printable ASCII characters that are neither letters, digits nor blank.
bool is_punctuation(unsigned char c) {
  return c > ' ' && c < 127 && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

void print_header() {
  out_printf("%s\n", edit_header(settings.edit_flags));
}

// The line that follows each identification line at another epoch.
void print_epoch_line() {
  if (settings.at_epoch) out_printf("#Epoch: J%d.%03d\n", settings.epoch / 1000, settings.epoch % 1000);
}

int32_t run_center(const char* target) {
  settings.run_flags &= static_cast<uint8_t>(~kRunOutward);
  if (sort_keys[0] == &field_table[kRowR] && field_table[kRowR].sort_dir > 0) settings.run_flags |= kRunOutward;
  double ra = 0.0, dec = 0.0;
  if (cmdline.frame_given) {
    // The centre is read in the frame given, with its first component in
    // hours only where the frame has a right ascension.
    const auto frame = static_cast<SkyFrame>(cmdline.frame);
    double lon = 0.0, lat = 0.0;
    parse_sky_position(target, sky_frame_has_ra(frame), &lon, &lat);
    // A latitude beyond a pole is no sky position, as a declination beyond
    // one is not; it must not be turned into a real one.
    if (std::fabs(lat) <= 90.0) {
      frame_to_icrs(frame, lon, lat, &ra, &dec);
    } else {
      ra = dec = std::nan("");
    }
  } else {
    parse_position(target, &ra, &dec);
  }
  out_printf("#Center: %s\n", target);
  print_epoch_line();
  if (cmdline.frame_given) out_printf("#ICRS Center: %.9f %+.9f\n", ra, dec);
  print_header();
  return vorn_center(ra, dec);
}

int32_t run_number(const char* target) {
  settings.run_flags &= static_cast<uint8_t>(~kRunOutward);
  FieldEntry& row = field_table[kRowI];
  parse_number_range(target, &row.min, &row.max);
  out_printf("#VORN %s\n", target);
  print_epoch_line();
  print_header();
  return seek_number(row.min) == 0 ? scan_records() : 0;
}

int32_t run_zone(const char* target) {
  settings.run_flags &= static_cast<uint8_t>(~kRunOutward);
  out_printf("#VORN Zone %s\n", target);
  print_epoch_line();
  print_header();
  if (vorn_zopen(leading_integer(target)) != 0) return 0;
  // A zone that is already open may have been read partly by an earlier
  // target; its listing still starts at its first star.
  store_rewind_zone();
  return scan_records();
}

int32_t run_whole_sky() {
  out_printf("#VORN %s\n", "(whole)");
  print_epoch_line();
  print_header();
  return search_window(nullptr, nullptr);
}

void print_summary(int32_t tested) {
  if (counters.truncated != 0) {
    out_printf("#+++Truncated to %d out of %ld matches (%ld tested)\n", settings.max_records,
               static_cast<long>(counters.matches), static_cast<long>(tested));
  } else {
    out_printf("#--- %ld matches (%ld tested)\n", static_cast<long>(counters.matches), static_cast<long>(tested));
  }
}

}  // namespace

int32_t scan_records() {
  StarRecord rec{};
  int32_t count = 0;
  // Without the stop of "-i" with a value, a number target goes on testing
  // to the end of the scope after its last star. The numbers rise along the
  // walk, so once one lies above the range every later record is rejected:
  // the store counts them without decoding them.
  const FieldEntry& numbers = field_table[kRowI];
  const bool count_the_rest = numbers.active && settings.overrun_verdict == 0;
  while (next_record(&rec) > 0) {
    check_signal();
    ++count;
    if (accept_record(&rec) < 0) break;
    if (count_the_rest && rec.number > numbers.max) {
      bool failed = false;
      count += skip_records_above(numbers.max, &failed);
      if (failed) break;
    }
  }
  return count;
}

void run_query_loop(CommandLine& cl) {
  if (sort_keys[0] != nullptr && reserve_result_pool(settings.max_records) != 0) vorn_exit(1);
  const bool prompt = isatty(0) != 0;
  static TargetInput input;
  input.fd = fileno(cl.input);
  input.name = cl.input_name;
  // A program that writes one target and waits for its answer gets it: the
  // answers so far are written out whenever reading would wait for input.
  const bool flush_before_waiting = input_may_wait(input);
  const bool flush_each_target = isatty(1) != 0;
  const int mode = settings.query_mode >= kModeCenter && settings.query_mode <= kModeZone ? settings.query_mode : 0;
  bool last_pass = false;
  while (!last_pass) {
    check_signal();
    if (settings.whole_sky || cl.target != cl.line) {
      last_pass = true;
    } else {
      if (prompt) {
        out_printf("----Give %s: ", kPromptNames[mode]);
        out_flush();
      }
      if (flush_before_waiting && !input_ready(input)) out_flush();
      const int got = read_target_line(input, cl.line);
      if (got < 0) {
        // Input that cannot be read is no empty input: the run fails.
        store_close();
        vorn_exit(1);
      }
      if (got == 0) end_run();
      trim_line_end(cl.line);
      if (strncasecmp(cl.line, "quit", 4) == 0) end_run();
      if (is_punctuation(static_cast<unsigned char>(cl.line[0]))) {
        out_printf("%s\n", cl.line);
        continue;
      }
    }
    reset_counters();
    int32_t tested = 0;
    if (settings.whole_sky) {
      tested = run_whole_sky();
    } else if (mode == kModeNumber) {
      tested = run_number(cl.target);
    } else if (mode == kModeZone) {
      tested = run_zone(cl.target);
    } else {
      tested = run_center(cl.target);
    }
    if (sort_keys[0] != nullptr) print_results();
    print_summary(tested);
    hint_catalogue_root();
    if (flush_each_target) out_flush();
  }
  end_run();
}
