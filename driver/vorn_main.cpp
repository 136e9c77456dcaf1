#include <cstdio>

#include "driver/cli.h"

CommandLine cmdline;

// Placeholder until the command line lands.
int vorn_main(int, char**) {
  fputs("vorn: not yet built\n", stderr);
  return 1;
}
