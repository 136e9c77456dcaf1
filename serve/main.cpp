#include "serve/server.h"

int main(int argc, char** argv) {
  ServeOptions options;
  const int status = read_serve_options(argc, argv, &options);
  if (status >= 0) return status;
  return run_server(options);
}
