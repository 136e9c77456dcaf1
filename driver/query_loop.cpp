#include "driver/query_loop.h"

#include "output/out.h"

// Placeholder until the target loop lands.
void run_query_loop(CommandLine&) { vorn_exit(0); }

int32_t scan_records() { return 0; }
