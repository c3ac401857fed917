#ifndef PLATFORM_STOPSIGNALS_H
#define PLATFORM_STOPSIGNALS_H

#include <signal.h>

namespace platform {

// SIGINT and SIGTERM (Ctrl+C, a plain kill) ask the program to stop.

// Called from the signal handler, so async-signal-safe: takes the stop
// (true) when it can end what runs now (a script that never returns).
typedef bool (*StopListener)();

// Installs the handler of both signals in front of the one in place, but
// for a signal that is ignored (as the parent set it), which stays ignored.
// It notes the request, tells the listener, then lets the replaced handler
// act as before: a function (the window system's, which makes a quit
// message of the signal) is called; the default action (ending the
// process) runs only when the listener did not take the stop. The stop is
// then pending until the process ends: the next SIGINT or SIGTERM ends it at
// once with the signal's default action. Later calls do nothing.
void catchStopSignals();

// The listener of every later stop (null: none).
void setStopListener(StopListener listener);

// Whether a stop signal has arrived since catchStopSignals.
bool stopRequested();

// The first stop's signal (SIGINT or SIGTERM), 0 before one arrived.
int stopSignal();

// Blocks SIGINT and SIGTERM in the calling thread while it lives, and puts
// the thread's mask back after. A thread created meanwhile (by the engine or
// by a library it calls) starts with both blocked, so that the kernel runs
// the stop's handler on the main thread, where the scripts run, only.
class StopSignalsBlocked {
public:
  StopSignalsBlocked();
  ~StopSignalsBlocked();

  StopSignalsBlocked(const StopSignalsBlocked&) = delete;
  StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

private:
  sigset_t saved_;
};

} // namespace platform

#endif
