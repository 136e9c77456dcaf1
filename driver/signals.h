// The signal handling of a run: a signal that asks the run to stop is noted,
// and the run ends at its next safe point through stop_on_signal (output/out.h).
#pragma once

namespace vorn {

// The signal numbers the handler is offered for.
constexpr int kFirstHandledSignal = 1;
constexpr int kLastHandledSignal = 34;

// Installs the noting handler for the numbers 1 to 34, except those whose
// default a run must keep (crashes, job control, the harmless notifications)
// and those ignored when the process started. Numbers the host refuses are
// skipped silently.
void install_signal_handlers();

// True when install_signal_handlers leaves `signo` at its default action.
bool signal_keeps_default(int signo);

}  // namespace vorn
