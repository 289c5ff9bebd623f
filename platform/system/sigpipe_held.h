// SigpipeHeld: SIGPIPE blocked for the lifetime of the guard, so that a
// write to a pipe or socket whose reader went away fails with EPIPE instead
// of ending the program. A SIGPIPE raised meanwhile stays pending while
// blocked; the guard takes it back before restoring the mask, unless one
// was already pending before (that one is not ours). Per thread.
#pragma once

#include <signal.h>

#include <cerrno>
#include <ctime>

namespace tk {

class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipeOnly_);
    sigaddset(&pipeOnly_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previousMask_);
    pendingBefore_ = pending();
  }
  ~SigpipeHeld() {
    if (!pendingBefore_ && pending()) {
      const struct timespec noWait {};
      while (sigtimedwait(&pipeOnly_, nullptr, &noWait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  static bool pending() {
    sigset_t set;
    sigemptyset(&set);
    sigpending(&set);
    return sigismember(&set, SIGPIPE) == 1;
  }

  sigset_t pipeOnly_;
  sigset_t previousMask_;
  bool pendingBefore_ = false;
};

}  // namespace tk
