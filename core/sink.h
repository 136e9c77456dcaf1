// What the engine hands out: the kinds of target, the figures of one target,
// and the sink that receives records, events and messages. Every floor
// speaks these words, so they live on the ground floor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/message.h"
#include "core/record.h"

namespace vorn {

// The kinds of target.
enum class TargetKind : uint8_t {
  kCenter,    // a cone or box around (ra_deg, dec_deg)
  kNumber,    // one star number
  kRange,     // the star numbers first..last
  kZone,      // every star of one zone file (1..169)
  kWholeSky,  // every star of the catalogue
};

// The figures of one target, as target_end reports them.
struct TargetSummary {
  int32_t matches = 0;      // records that passed every test
  int32_t tested = 0;       // records read and tested
  int32_t delivered = 0;    // records handed to sink.record
  int32_t max_records = 0;  // the limit in force for this target
  bool truncated = false;   // more matches than max_records: some were not delivered
};

// The receiver of the answers: plain function pointers and the caller's
// pointer, handed back on every call. A null member ignores its event. The
// events of one target come in this order: target_begin, then records (in
// final order: sorted and truncated when a sort is set) and messages, then
// target_end. A negative return from record, target_begin or target_end
// stops the target; run_target then returns kSinkStopped.
struct Sink {
  void* user = nullptr;
  int (*target_begin)(void* user, TargetKind kind, const char* text) = nullptr;
  int (*record)(void* user, const StarRecord& rec) = nullptr;
  int (*target_end)(void* user, const TargetSummary& summary) = nullptr;
  // `text` holds `length` bytes and ends with a newline; it is not NUL-terminated.
  void (*message)(void* user, MessageChannel channel, const char* text, size_t length) = nullptr;
};

}  // namespace vorn
