#include "core/message.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/console.h"

namespace vorn {

namespace {

// Each thread has its own route, so that engines running in several threads
// each reach their own sink.
constinit thread_local MessageRoute route;

void deliver(MessageChannel channel, const char* format, va_list ap) {
  char text[1024];
  va_list again;
  va_copy(again, ap);
  const int n = vsnprintf(text, sizeof text, format, ap);
  if (n < 0) {
    va_end(again);
    return;
  }
  const char* bytes = text;
  char* big = nullptr;
  // A long message (the usage text, a long path): format again at its size.
  if (static_cast<size_t>(n) >= sizeof text) {
    big = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
    if (big == nullptr) {
      va_end(again);
      return;
    }
    vsnprintf(big, static_cast<size_t>(n) + 1, format, again);
    bytes = big;
  }
  va_end(again);
  if (route.fn != nullptr) {
    route.fn(route.user, channel, bytes, static_cast<size_t>(n));
  } else {
    console_message(channel, bytes, static_cast<size_t>(n));
  }
  free(big);
}

}  // namespace

MessageRoute set_message_route(MessageRoute next) {
  const MessageRoute previous = route;
  route = next;
  return previous;
}

void err_printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  deliver(MessageChannel::kDiagnostic, format, ap);
  va_end(ap);
}

void trace_printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  deliver(MessageChannel::kListing, format, ap);
  va_end(ap);
}

}  // namespace vorn
