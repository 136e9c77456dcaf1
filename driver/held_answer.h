// An answer held in memory until its turn: the bytes the text writer would
// print for one target (or one piece of the whole sky), with each message
// kept in its place among the lines, and the sink that fills it.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "core/sink.h"
#include "output/text_sink.h"

namespace vorn {

struct HeldAnswer {
  // A run of bytes for one stream: standard output, or a diagnostic for
  // standard error.
  struct Run {
    size_t end;  // offset in `bytes` one past the run
    bool diagnostic;
  };
  std::vector<char> bytes;  // grown, never shrunk: a reused answer allocates no more
  size_t used = 0;
  // The runs before the last one, which ends at `used` and is a diagnostic
  // when `last_diagnostic`: a record line only moves `used`.
  std::vector<Run> runs;
  bool last_diagnostic = false;
};

// Empties `answer`, keeping its room.
void clear_answer(HeldAnswer& answer);
// Appends n bytes meant for standard output, or for standard error when
// `diagnostic`.
void hold_bytes(HeldAnswer& answer, const char* data, size_t n, bool diagnostic);

// What the sink of a held answer works with.
struct HoldingSink {
  HeldAnswer* answer = nullptr;
  TextWriter writer;
  // False for a piece of a longer listing: its records only, no framing lines.
  bool framing = true;
  // Set when the run gives up the answers in progress: the next record stops
  // the target.
  const std::atomic<bool>* abandon = nullptr;
  // Past this many bytes, `hand_over` is called to pass on what is held (the
  // answer is then empty again); -1 from it stops the target.
  size_t hand_over_at = 0;
  int (*hand_over)(void* user) = nullptr;
  void* hand_over_user = nullptr;
};

// The sink that holds what the text writer would print for `holder`.
Sink holding_sink(HoldingSink& holder);

// Writes the held bytes to the process console in order, leaving out the
// first `*skip` bytes meant for standard output (written before) and
// lowering `*skip` by what it left out. With `stop_at_diagnostic`, stops
// before the first diagnostic and returns 1 (the bytes before it written);
// otherwise returns 0. `*written`, when not null, grows by the bytes of
// standard output written.
int write_held(const HeldAnswer& answer, size_t* skip, bool stop_at_diagnostic, size_t* written);

}  // namespace vorn
