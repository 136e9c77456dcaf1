// A list of targets run one after another on one context, every answer
// gathered into one set of columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "python/src/collector.h"
#include "query/engine.h"

namespace vorn::python {

struct BatchAnswer {
  Collector collected;
  // One summary per target run, in order.
  std::vector<TargetSummary> summaries;
  // kOk, or how the target `failed_target` ended; no later target was run.
  Status status = Status::kOk;
  int32_t failed_target = -1;
};

// Builds target i of a batch.
using MakeTarget = Target (*)(const void* targets, size_t i);
// Asked between targets whether to go on; false ends the batch as interrupted.
using KeepGoing = bool (*)(void* user);

// Runs targets 0..count-1, stopping after a target that failed or met a
// "****" message. `keep_going` is asked every few targets (not after every
// one: it may have to take the interpreter's lock).
void run_batch(Engine& engine, size_t count, MakeTarget make, const void* targets, KeepGoing keep_going,
               void* keep_going_user, BatchAnswer* answer);

}  // namespace vorn::python
