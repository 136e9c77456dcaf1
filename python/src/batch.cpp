#include "python/src/batch.h"

namespace vorn::python {

namespace {

// Often enough that Ctrl-C answers within a fraction of a second on cones of
// the default size, rarely enough that taking the interpreter's lock costs
// nothing measurable.
constexpr size_t kTargetsPerCheck = 64;

}  // namespace

void run_batch(Engine& engine, size_t count, MakeTarget make, const void* targets, KeepGoing keep_going,
               void* keep_going_user, BatchAnswer* answer) {
  answer->summaries.reserve(count);
  const Sink sink = collecting_sink(&answer->collected);
  for (size_t i = 0; i < count; ++i) {
    if (i % kTargetsPerCheck == kTargetsPerCheck - 1 && !keep_going(keep_going_user)) {
      answer->status = Status::kInterrupted;
      answer->failed_target = static_cast<int32_t>(i);
      return;
    }
    answer->collected.target = static_cast<int32_t>(i);
    TargetSummary summary;
    const Status status = run_target(engine, make(targets, i), sink, &summary);
    answer->summaries.push_back(summary);
    if (status != Status::kOk) {
      answer->status = status;
      answer->failed_target = static_cast<int32_t>(i);
      return;
    }
    // An answer that may lack stars ends the batch: the caller raises.
    if (answer->collected.fault_target >= 0) return;
  }
}

}  // namespace vorn::python
