// The fixed-column text writer as a sink: the framing lines of each target,
// the header, one line per record, the summary, and the messages, all on the
// process console (standard output through its buffer, standard error).
#pragma once

#include <cstdint>

#include "core/sink.h"

namespace vorn {

struct TextWriter {
  int32_t edit_flags = 6;  // the listing's columns (kEdit* bits)
};

// The sink that writes for `writer`, which must outlive its use. Every event
// returns -1 once standard output has failed (out_failed), which ends the
// target; the front end then reports the failure (out_error_end).
Sink text_sink(TextWriter& writer);

}  // namespace vorn
