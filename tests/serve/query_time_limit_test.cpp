// The time limit of a query: a walk that runs past it ends with its own
// error instead of holding the worker, and the worker answers the next
// request.
#include <gtest/gtest.h>

#include <string>

#include "serve/query_adapter.h"
#include "support/test_support.h"

namespace vorn {
namespace {

ServeRequest zone_request(int zone) {
  ServeRequest rq;
  rq.kind = RequestKind::zone;
  rq.zone = zone;
  rq.max_records = 20000;
  return rq;
}

TEST(QueryTimeLimit, AWalkPastTheLimitEndsWithTheTimeLimitErrorAndTheWorkerGoesOn) {
  TempDir dir;
  RunResult made = run_program({VORN_MKCAT_EXE, "-q", "-z", "20", dir.path});
  ASSERT_EQ(made.status, 0) << made.err;

  struct Case {
    int time_limit_ms;
    int status;
  };
  // A limit of 0 ms has passed at the first look at the clock; 10 s is
  // ample for one zone.
  for (const Case& c : {Case{0, -2}, Case{10000, 0}}) {
    QueryConfig config;
    config.root = dir.path;
    config.time_limit_ms = c.time_limit_ms;
    QueryWorker* worker = query_worker_new(config);
    ASSERT_NE(worker, nullptr);
    QueryAnswer answer;
    EXPECT_EQ(run_query(worker, zone_request(20), &answer), c.status) << c.time_limit_ms;
    if (c.status == -2) {
      EXPECT_EQ(answer.message, "the query ran past the time limit of 0 ms");
      // The same worker answers a request that needs no clock check.
      QueryAnswer next;
      ServeRequest small = zone_request(20);
      small.max_records = 10;
      EXPECT_EQ(run_query(worker, small, &next), 0) << next.message;
      EXPECT_EQ(next.records.size(), 10u);
    } else {
      EXPECT_EQ(answer.records.size(), 20000u);
      EXPECT_TRUE(answer.truncated);
    }
    query_worker_free(worker);
  }
}

}  // namespace
}  // namespace vorn
