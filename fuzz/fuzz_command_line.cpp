// The command line, on any arguments: the reader must end in a known status,
// keep its buffers and pointers sound, and leave the run settings in a state
// the queries can use.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/cli.h"
#include "core/parse.h"
#include "core/record.h"
#include "core/settings.h"
#include "core/console.h"
#include "core/run_state.h"
#include "query/engine_context.h"
#include "support.h"

namespace vorn {

namespace {

// Arguments are read from a folder of their own, holding one small target
// file and one sub-folder, so that -f meets a file, a folder and names that
// do not exist, and never a device or a pipe that would block the open.
void enter_sandbox() {
  static bool entered = false;
  if (entered) return;
  entered = true;
  const std::string& dir = fuzz_temp_dir();
  FUZZ_CHECK(chdir(dir.c_str()) == 0);
  FILE* f = fopen("targets", "w");
  FUZZ_CHECK(f != nullptr);
  fputs("12 30 00 -45 30 00\n", f);
  fclose(f);
  mkdir("folder", 0700);
}

bool points_into(const char* p, const char* buffer, size_t size) {
  return p >= buffer && p < buffer + size;
}

void check_settings(const RunState& run, const CommandLine& cl, const std::vector<char*>& argv) {
  const RunSettings& settings = run.settings;
  const FieldEntry* const field_table = run.field_table;
  FUZZ_CHECK(settings.max_records >= 1);
  FUZZ_CHECK(cl.bare_count >= 0 && cl.bare_count <= 2);
  FUZZ_CHECK(strlen(cl.center) < sizeof cl.center);
  // The target text is the line buffer, the centre buffer, or an argument.
  bool known = cl.target == cl.line || cl.target == cl.center;
  for (char* arg : argv) known = known || (arg != nullptr && cl.target == arg);
  FUZZ_CHECK(known);
  for (FieldEntry* key : run.sort_keys) {
    FUZZ_CHECK(key == nullptr || points_into(reinterpret_cast<const char*>(key),
                                             reinterpret_cast<const char*>(field_table), sizeof run.field_table));
  }
  for (int i = 0; i < kFieldRows; ++i) {
    const FieldEntry& row = field_table[i];
    // -l puts every row's pair in order except a's, whose min above its max
    // is a range through RA 0. -r and -b write the r, x and y rows without
    // reordering: a minimum distance above the radius, or a box with a
    // negative side, leaves a row that nothing can match.
    const bool may_invert = row.letter == 'a' || row.letter == 'r' || row.letter == 'x' || row.letter == 'y';
    if (row.active && !may_invert) FUZZ_CHECK(row.min <= row.max);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  enter_sandbox();
  reset_fuzz_engine();
  RunState& run = fuzz_engine().run_state;
  std::vector<std::string> args = split_at_nul(data, size);
  // Paths stay inside the sandbox folder.
  for (std::string& a : args) {
    for (char& c : a) {
      if (c == '/') c = '_';
    }
  }
  args.insert(args.begin(), "vorn");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  static CommandLine cl;
  const int status = read_command_line(static_cast<int>(args.size()), argv.data(), run, cl);
  FUZZ_CHECK(status == kRunGoesOn || status == 0 || status == 1);
  if (status == kRunGoesOn) {
    check_settings(run, cl, argv);
    derive_catalogue_root(cl);
    build_active_rows(run);
  }
  if (cl.input != nullptr && cl.input != stdin) fclose(cl.input);
  cl.input = stdin;
  out_take_buffered();
  return 0;
}

}  // namespace vorn
