#include "driver/cli.h"
#include "driver/query_loop.h"
#include "driver/record.h"
#include "driver/signals.h"
#include "output/out.h"

CommandLine cmdline;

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
  int status = read_command_line(argc, argv, cmdline);
  if (status != kRunGoesOn) vorn_exit(status);
  if (derive_catalogue_root(cmdline) != 0) vorn_exit(kExitNoEnvironment);
  build_active_rows();
  run_query_loop(cmdline);
}
