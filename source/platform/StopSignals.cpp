#include "platform/StopSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

namespace platform {

namespace {

const int kSignals[] = {SIGINT, SIGTERM};

std::atomic<StopListener> s_listener(nullptr);
std::atomic<bool> s_requested(false);
std::atomic<bool> s_installed(false);
// The handlers that were in place, by the index of their signal in kSignals.
struct sigaction s_replaced[2];

void onStop(int signal, siginfo_t* info, void* context);

void putInFront(int signal) {
  struct sigaction ours = {};
  ours.sa_sigaction = onStop;
  ours.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&ours.sa_mask);
  ::sigaction(signal, &ours, nullptr);
}

void onStop(int signal, siginfo_t* info, void* context) {
  int savedErrno = errno;
  s_requested.store(true);
  StopListener listener = s_listener.load();
  bool taken = listener && listener();
  const struct sigaction& replaced = s_replaced[signal == SIGINT ? 0 : 1];
  if (replaced.sa_flags & SA_SIGINFO) {
    replaced.sa_sigaction(signal, info, context);
    putInFront(signal);
  } else if (replaced.sa_handler == SIG_DFL) {
    if (!taken) {
      // Delivered, with the default action, once this handler returns.
      ::sigaction(signal, &replaced, nullptr);
      ::raise(signal);
    }
  } else if (replaced.sa_handler != SIG_IGN) {
    // It may have put itself back in place (signal(2) in it, as SDL's does).
    replaced.sa_handler(signal);
    putInFront(signal);
  }
  errno = savedErrno;
}

} // namespace

void catchStopSignals() {
  if (s_installed.exchange(true))
    return;
  for (int i = 0; i < 2; ++i) {
    ::sigaction(kSignals[i], nullptr, &s_replaced[i]);
    putInFront(kSignals[i]);
  }
}

void setStopListener(StopListener listener) { s_listener.store(listener); }

bool stopRequested() { return s_requested.load(); }

} // namespace platform
