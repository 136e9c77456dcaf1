/*
 * Hands the arguments to vorn_main and returns its exit status.
 */
#include "driver/cli.h"

using namespace vorn;

int main(int argc, char** argv) { return vorn_main(argc, argv); }
