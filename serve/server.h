// vorn-serve: its options and the HTTP server around the endpoints.
#pragma once

#include <string>

#include "serve/params.h"

namespace vorn {

struct ServeOptions {
  std::string root;                  // catalogue folder; VORNroot when not given
  std::string listen = "127.0.0.1";  // only this machine unless told otherwise
  int port = 8080;
  int workers = 4;                   // threads, each with its own engine state
  int max_pending = 64;              // connections waiting for a worker
  int time_limit_ms = 10000;         // a query running longer is ended
  RequestLimits limits;
};

// Reads the command line. Returns -1 when the server is to run, else the
// exit status (0 after --help, 1 after a message about a bad option).
int read_serve_options(int argc, char** argv, ServeOptions* options);

// Serves until SIGTERM or SIGINT, then finishes the requests in flight.
// Returns the exit status: 0, or 1 when the address cannot be listened on.
int run_server(const ServeOptions& options);

}  // namespace vorn
