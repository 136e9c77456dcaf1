/*
 * Runs the whole-sky target on an engine of its own in a walker thread and passes its rows to one
 * reader, one block at a time. The collector fills columns and calls hand_over when full, which
 * moves them into the shared `block` slot. whole_stream_next empties that slot. `lock` and
 * `changed` guard the slot, `finished` and the final status. `has_block` makes the walker wait
 * until the reader has taken the previous block. whole_stream_start must succeed before next or
 * close are used, and close sets `stop`, joins the walker and frees the engine.
 */
#include "python/src/whole_stream.h"

#include <chrono>
#include <utility>

namespace vorn::python {

namespace {

// Hands the full block to the reader, waiting while it still holds the last one.
int hand_over(void* owner) {
  auto* s = static_cast<WholeStream*>(owner);
  std::unique_lock<std::mutex> held(s->lock);
  // Waits until the reader has emptied the slot or close has begun; on stop nothing is handed over
  // and -1 goes back to the collector.
  s->changed.wait(held, [s] { return !s->has_block || s->stop; });
  if (s->stop) return -1;
  s->block = std::move(s->collector.columns);
  s->has_block = true;
  s->changed.notify_all();
  held.unlock();
  // The columns are reset and reserved outside the lock, since only the walking thread touches the
  // collector.
  s->collector.columns = Columns{};
  reserve_rows(s->collector.columns, s->collector.row_limit);
  return 0;
}

void walk(WholeStream* s) {
  TargetSummary summary;
  const Status status = run_target(*s->engine, whole_sky_target(), collecting_sink(&s->collector), &summary);
  std::unique_lock<std::mutex> held(s->lock);
  // A partly filled last block is handed over here, under the same wait as hand_over.
  if (column_rows(s->collector.columns) > 0) {
    s->changed.wait(held, [s] { return !s->has_block || s->stop; });
    if (!s->stop) {
      s->block = std::move(s->collector.columns);
      s->has_block = true;
    }
  }
  // The final status, summary and messages are stored before `finished`, under the lock, so a
  // reader that sees `finished` reads them complete.
  s->status = status;
  s->summary = summary;
  s->messages = std::move(s->collector.messages);
  s->finished = true;
  s->changed.notify_all();
}

}  // namespace

int whole_stream_start(WholeStream* s, const char* root, const CallSettings& wanted, size_t rows,
                       std::string* error) {
  s->engine = engine_create(root);
  // On this path `error` is left as it was.
  if (s->engine == nullptr) return -1;
  if (apply_settings(*s->engine, wanted, error) != 0) {
    engine_destroy(s->engine);
    s->engine = nullptr;
    return -2;
  }
  s->collector.row_limit = rows;
  s->collector.full = hand_over;
  s->collector.owner = s;
  // The collector gets the stop flag, so whole_stream_close can end a running walk.
  s->collector.cancel = &s->stop;
  reserve_rows(s->collector.columns, rows);
  // The thread starts only once the collector is fully wired to this stream.
  s->walker = std::thread(walk, s);
  return 0;
}

int whole_stream_next(WholeStream* s, int wait_ms, Columns* out) {
  std::unique_lock<std::mutex> held(s->lock);
  const bool ready = s->changed.wait_for(held, std::chrono::milliseconds(wait_ms),
                                         [s] { return s->has_block || s->finished; });
  // Neither a block nor the end arrived within `wait_ms`.
  if (!ready) return -1;
  // A waiting block is taken before the end is reported, so the block walk hands over last still
  // comes out before 0 is returned.
  if (s->has_block) {
    *out = std::move(s->block);
    s->block = Columns{};
    s->has_block = false;
    // Wakes the walker waiting in hand_over or walk for the slot to empty.
    s->changed.notify_all();
    return 1;
  }
  return 0;
}

void whole_stream_close(WholeStream* s) {
  {
    std::lock_guard<std::mutex> held(s->lock);
    s->stop = true;
    s->changed.notify_all();
  }
  // After a first close the thread is no longer joinable, and engine_destroy accepts the null left
  // behind, so a second call does nothing harmful.
  if (s->walker.joinable()) s->walker.join();
  engine_destroy(s->engine);
  s->engine = nullptr;
}

}  // namespace vorn::python
