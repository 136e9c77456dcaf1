/*
 * Reads the options, then serves unless reading already ended the run.
 */
#include "serve/server.h"

int main(int argc, char** argv) {
  vorn::ServeOptions options;
  const int status = vorn::read_serve_options(argc, argv, &options);
  if (status >= 0) return status;
  return vorn::run_server(options);
}
