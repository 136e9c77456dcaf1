// The endpoints, apart from HTTP: a path and a raw query string in, a
// status, a content type and a body out. The HTTP layer (server.cpp) adds
// nothing but the transport, so the answers can be tested without it.
#pragma once

#include <string>
#include <string_view>

#include "serve/params.h"
#include "serve/query_adapter.h"

namespace vorn {

struct ServeReply {
  int status = 200;
  std::string content_type;
  std::string body;
  long rows = 0;  // records in the answer, for the request log
};

// Gives the calling thread's query worker, made on first use.
using WorkerGetter = QueryWorker* (*)();

// Answers a GET (or HEAD) of path?query, asking for the thread's worker
// only when a query runs (the page and the health check need none).
void handle_request(WorkerGetter worker, const RequestLimits& limits, std::string_view path,
                    std::string_view query, ServeReply* reply);

// The answer when no worker is free to take a request.
void busy_reply(std::string_view path, ServeReply* reply);

}  // namespace vorn
