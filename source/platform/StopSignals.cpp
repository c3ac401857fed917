#include "platform/StopSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>

namespace platform {

namespace {

const int kSignals[] = {SIGINT, SIGTERM};

std::atomic<StopListener> s_listener(nullptr);
std::atomic<bool> s_requested(false);
std::atomic<int> s_signal(0); // the first stop's
std::atomic<bool> s_installed(false);
// The handlers that were in place, by the index of their signal in kSignals.
struct sigaction s_replaced[2];
// Whether ours is in front of the signal's (not when it was ignored).
bool s_caught[2];

void onStop(int signal, siginfo_t* info, void* context);

void putInFront(int signal) {
  struct sigaction ours = {};
  ours.sa_sigaction = onStop;
  ours.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&ours.sa_mask);
  ::sigaction(signal, &ours, nullptr);
}

void setDefault(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// A stop is pending until the process ends: the next one takes the default
// action, as the stand-alone interpreter has it.
void endAtTheNext() {
  for (int i = 0; i < 2; ++i)
    if (s_caught[i])
      setDefault(kSignals[i]);
}

void onStop(int signal, siginfo_t* info, void* context) {
  int savedErrno = errno;
  int none = 0;
  s_signal.compare_exchange_strong(none, signal);
  if (s_requested.exchange(true)) {
    // The second stop, in the first one's handler: delivered, with the
    // default action, once this handler returns.
    setDefault(signal);
    ::raise(signal);
    errno = savedErrno;
    return;
  }
  StopListener listener = s_listener.load();
  bool taken = listener && listener();
  const struct sigaction& replaced = s_replaced[signal == SIGINT ? 0 : 1];
  if (replaced.sa_flags & SA_SIGINFO) {
    replaced.sa_sigaction(signal, info, context);
  } else if (replaced.sa_handler == SIG_DFL) {
    if (!taken)
      ::raise(signal);
  } else {
    replaced.sa_handler(signal);
  }
  endAtTheNext();
  errno = savedErrno;
}

} // namespace

void catchStopSignals() {
  if (s_installed.exchange(true))
    return;
  for (int i = 0; i < 2; ++i) {
    ::sigaction(kSignals[i], nullptr, &s_replaced[i]);
    // One the parent set to be ignored (a background job's SIGINT) stays so.
    s_caught[i] = (s_replaced[i].sa_flags & SA_SIGINFO) || s_replaced[i].sa_handler != SIG_IGN;
    if (s_caught[i])
      putInFront(kSignals[i]);
  }
}

void setStopListener(StopListener listener) { s_listener.store(listener); }

bool stopRequested() { return s_requested.load(); }

int stopSignal() { return s_signal.load(); }

StopSignalsBlocked::StopSignalsBlocked() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal : kSignals)
    sigaddset(&stops, signal);
  pthread_sigmask(SIG_BLOCK, &stops, &saved_);
}

StopSignalsBlocked::~StopSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

} // namespace platform
