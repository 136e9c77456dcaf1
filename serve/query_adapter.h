// The one place where the service meets the query engine: a checked
// request in, the accepted records in final order and the target's counts
// out. Each worker thread owns one QueryWorker and never shares it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/record.h"
#include "serve/params.h"

namespace vorn {

struct QueryAnswer {
  std::vector<StarRecord> records;  // in the order the listing prints them
  int64_t matches = 0;              // records that passed the filter
  int64_t tested = 0;               // records read
  bool truncated = false;           // max_records cut the answer
  std::string message;              // the engine's message when it failed
};

struct QueryConfig {
  std::string root;        // the catalogue folder
  int time_limit_ms = 10000;
};

struct QueryWorker;

// A worker's engine state, made on its first use. Returns nullptr after a
// message when it cannot be made.
QueryWorker* query_worker_new(const QueryConfig& config);
void query_worker_free(QueryWorker* worker);

// Runs the request (whose centre is already in degrees) into *answer.
// Returns 0, -1 with answer->message set when the catalogue failed, or -2
// when the query ran past the time limit.
int run_query(QueryWorker* worker, const ServeRequest& rq, QueryAnswer* answer);

// Reads a position in any notation vorn reads into degrees, in `frame`: a
// sexagesimal first component is hours only where the frame has a right
// ascension (galactic and ecliptic longitudes are degrees, as with
// `vorn --frame`). Returns 0, or -1 when the text names no position on the
// sphere.
int read_position_text(const std::string& text, SkyFrame frame, double* ra_deg, double* dec_deg);

}  // namespace vorn
