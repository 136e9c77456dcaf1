#include "driver/query_loop.h"

#include <strings.h>
#include <unistd.h>

#include <cmath>

#include "astrometry/astrometry.h"
#include "core/console.h"
#include "core/parse.h"
#include "core/run_state.h"
#include "driver/input.h"
#include "driver/loop_state.h"
#include "driver/parallel_loop.h"
#include "output/text_sink.h"
#include "query/engine.h"
#include "query/engine_context.h"
#include "store/store.h"

namespace vorn {

namespace {

const char* const kPromptNames[] = {"Center", "VORN-ID", "VORN Zone"};

// Said once, after the first target that met a fault, when the catalogue
// root holds no zone file at all: the root is then most likely not the
// catalogue, and the user is told where it was looked for.
void hint_catalogue_root(StoreState& store) {
  static bool hinted = false;
  if (hinted || catalogue_fault_count(store) == 0 || !store_ready(store)) return;
  hinted = true;
  if (root_holds_zone_file(store)) return;
  err_printf("****No zone file (z001.bin to z169.bin) in %s: name the catalogue folder with VORNroot or -R\n",
             store.root);
}

// The 32 printable ASCII characters that are neither letters, digits nor blank.
bool is_punctuation(unsigned char c) {
  return c > ' ' && c < 127 && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

// The target of the current text in the run's mode.
Target target_of(const RunSettings& settings, const char* text, int mode) {
  if (settings.whole_sky) return whole_sky_target();
  if (mode == kModeNumber) {
    int32_t first = 0, last = 0;
    parse_number_range(text, &first, &last);
    return range_target(first, last, text);
  }
  if (mode == kModeZone) return zone_target(leading_integer(text), text);
  double ra = 0.0, dec = 0.0;
  parse_position(text, &ra, &dec);
  return center_target(ra, dec, text);
}

// A centre read in the frame of --frame, with its first component in hours
// only where the frame has a right ascension, turned into ICRS.
Target framed_center_target(const char* text, SkyFrame frame) {
  double lon = 0.0, lat = 0.0, ra = 0.0, dec = 0.0;
  parse_sky_position(text, sky_frame_has_ra(frame), &lon, &lat);
  // A latitude beyond a pole is no sky position, as a declination beyond
  // one is not; it must not be turned into a real one.
  if (std::fabs(lat) <= 90.0) {
    frame_to_icrs(frame, lon, lat, &ra, &dec);
  } else {
    ra = dec = std::nan("");
  }
  return center_target(ra, dec, text);
}

}  // namespace

void end_run(Engine& engine) {
  const int status = catalogue_fault_count(engine.store_state) != 0 ? kExitCatalogueFault : 0;
  engine_destroy(&engine);
  vorn_exit(status);
}

// The end of the run that a failed target calls for, with the text and
// status the command line has always given.
void end_on_failure(Status status) {
  switch (status) {
    case Status::kInterrupted:
      stop_on_signal(noted_signal());
    case Status::kSinkStopped:
      out_error_end();
      vorn_exit(1);
    case Status::kCatalogueFault:
      vorn_exit(2);
    default:
      vorn_exit(1);
  }
}

LineStep next_line(LoopState& st) {
  CommandLine& cl = *st.cl;
  if (st.prompt) {
    out_printf("----Give %s: ", kPromptNames[st.mode]);
    if (out_flush() != 0) out_error_end();
  }
  if (st.flush_before_waiting && !input_ready(*st.input) && out_flush() != 0) out_error_end();
  const int got = read_target_line(*st.input, cl.line);
  if (got < 0) {
    // Input that cannot be read is no empty input: the run fails.
    store_close(st.engine->store_state);
    vorn_exit(1);
  }
  if (got == 0) return LineStep::kEnd;
  trim_line_end(cl.line);
  if (strncasecmp(cl.line, "quit", 4) == 0) return LineStep::kEnd;
  if (is_punctuation(static_cast<unsigned char>(cl.line[0]))) return LineStep::kEcho;
  return LineStep::kTarget;
}

Target current_target(const LoopState& st) {
  const CommandLine& cl = *st.cl;
  Target target = target_of(engine_settings(*st.engine), cl.target, st.mode);
  if (cl.frame_given && target.kind == TargetKind::kCenter) {
    target = framed_center_target(cl.target, static_cast<SkyFrame>(cl.frame));
  }
  return target;
}

void echo_line(const char* line) { out_printf("%s\n", line); }

void after_target(LoopState& st) {
  hint_catalogue_root(st.engine->store_state);
  if (st.flush_each_target && out_flush() != 0) out_error_end();
}

void run_one_target(LoopState& st, const Target& target) {
  st.writer.icrs_ra = target.ra_deg;
  st.writer.icrs_dec = target.dec_deg;
  const Status status = run_target(*st.engine, target, st.sink);
  if (status != Status::kOk) end_on_failure(status);
  after_target(st);
}

void run_query_loop(Engine& engine, CommandLine& cl) {
  const RunSettings& settings = engine_settings(engine);
  LoopState st;
  st.engine = &engine;
  st.cl = &cl;
  st.writer.edit_flags = settings.edit_flags;
  if (settings.at_epoch) st.writer.epoch = settings.epoch;
  st.writer.show_icrs_center = cl.frame_given;
  st.sink = text_sink(st.writer);
  static TargetInput input;
  input.fd = fileno(cl.input);
  input.name = cl.input_name;
  st.input = &input;
  st.prompt = isatty(0) != 0;
  // A program that writes one target and waits for its answer gets it: the
  // answers so far are written out whenever reading would wait for input.
  st.flush_before_waiting = input_may_wait(input);
  st.flush_each_target = isatty(1) != 0;
  st.mode = settings.query_mode >= kModeCenter && settings.query_mode <= kModeZone ? settings.query_mode : 0;
  check_signal();
  if (settings.whole_sky || cl.target != cl.line) {
    const Target target = current_target(st);
    if (target.kind != TargetKind::kWholeSky || run_whole_sky_on_workers(st) != 0) run_one_target(st, target);
    end_run(engine);
  }
  // The workers answer the targets until the input ends, or hand the rest
  // back to this thread.
  if (run_batch_on_workers(st) == 0) end_run(engine);
  for (;;) {
    check_signal();
    const LineStep step = next_line(st);
    if (step == LineStep::kEnd) end_run(engine);
    if (step == LineStep::kEcho) {
      echo_line(cl.line);
      continue;
    }
    run_one_target(st, current_target(st));
  }
}

}  // namespace vorn
