// The whole sky as a stream of blocks of rows: the engine walks the catalogue
// in a thread of its own, on a context of its own, and hands over a block
// each time it has gathered enough rows; it waits while the reader has not
// taken the last block, so at most two blocks are held at any time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "python/src/collector.h"
#include "python/src/run_settings.h"
#include "query/engine.h"

namespace vorn::python {

struct WholeStream {
  Engine* engine = nullptr;
  Collector collector;  // written by the walking thread only
  std::thread walker;
  std::mutex lock;
  std::condition_variable changed;
  // Shared under `lock`:
  Columns block;
  bool has_block = false;
  bool finished = false;  // the walk has ended and its last block is handed over
  // The reader has gone: the walk ends at the next record it delivers (a
  // walk whose limits reject every star still reads to its end).
  std::atomic<bool> stop = false;
  Status status = Status::kOk;
  TargetSummary summary;
  std::string messages;
};

// Starts the walk. Returns 0; -1 when memory for the context was refused;
// -2 with `error` set when the engine refused the settings. The stream is
// then not started.
int whole_stream_start(WholeStream* s, const char* root, const CallSettings& wanted, size_t rows,
                       std::string* error);

// Waits up to `wait_ms` for the next block. 1: a block was moved into `out`;
// 0: the walk has ended and every block was taken (status, summary and
// messages are final); -1: nothing yet, ask again.
int whole_stream_next(WholeStream* s, int wait_ms, Columns* out);

// Ends the walk if it still runs, waits for its thread and frees the context.
// Safe to call more than once.
void whole_stream_close(WholeStream* s);

}  // namespace vorn::python
