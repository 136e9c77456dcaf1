#include "driver/cli.h"
#include "driver/query_loop.h"
#include "core/record.h"
#include "driver/signals.h"
#include "query/engine_context.h"
#include "core/console.h"
#include "core/run_state.h"

namespace vorn {

namespace {
constexpr int kExitNoArguments = 1;
constexpr int kExitNoEnvironment = 1;
}  // namespace

int vorn_main(int argc, char** argv) {
  if (argc < 2) {
    err_printf("%s%s", kUsageText, kOptionSummary);
    vorn_exit(kExitNoArguments);
  }
  install_signal_handlers();
  // The command line's one engine: the option handlers fill its run state. Its root is read from VORNroot when the
  // first target opens the catalogue, after derive_catalogue_root.
  Engine* engine = engine_create(nullptr);
  if (engine == nullptr) {
    err_printf("****Can't allocate the query context\n");
    vorn_exit(1);
  }
  // The targets' text may point into the command line until the run ends.
  static CommandLine cmdline;
  int status = read_command_line(argc, argv, engine->run_state, cmdline);
  if (status != kRunGoesOn) vorn_exit(status);
  if (derive_catalogue_root(cmdline) != 0) vorn_exit(kExitNoEnvironment);
  build_active_rows(engine->run_state);
  run_query_loop(*engine, cmdline);
}

}  // namespace vorn
