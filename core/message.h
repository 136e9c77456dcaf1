// Messages of the engine: the "****" texts and the trace lines. Engine code
// reports through err_printf and trace_printf at the point of failure; the
// text goes to the message route of the calling thread, which an engine call
// points at its sink for the call's length. Without a route, messages go to
// the process console (core/console.h) as they always have: trace lines into
// standard output among the records, diagnostics to standard error after
// standard output is flushed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn {

// Where a message belongs.
enum class MessageChannel : uint8_t {
  kListing,     // a trace line that belongs among the records (verbose mode;
                // the text writer puts it on standard output in place)
  kDiagnostic,  // a "****" message or a trace line meant for standard error
};

using MessageFn = void (*)(void* user, MessageChannel channel, const char* text, size_t length);

struct MessageRoute {
  MessageFn fn = nullptr;  // null: the process console
  void* user = nullptr;
};

// Makes `route` the calling thread's route and returns the one it replaces.
MessageRoute set_message_route(MessageRoute route);

// A diagnostic ("****..." texts, and trace lines meant for standard error).
void err_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A trace line that belongs among the records.
void trace_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vorn
