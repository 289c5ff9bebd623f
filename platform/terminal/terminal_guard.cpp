// The terminal's safety net on every way out of the program; see the header
// for which paths run what.
#include "platform/terminal/terminal_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace tk::terminal_guard {
namespace {

constexpr int kTerminatingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the signal handlers may touch: plain data only.
volatile sig_atomic_t gPendingSignal = 0;
volatile sig_atomic_t gResizePending = 0;
volatile sig_atomic_t gEmergencyArmed = 0;
int gWakeRead = -1;
int gWakeWrite = -1;
int gEmergencyFd = -1;
bool gEmergencyHaveModes = false;
termios gEmergencyModes{};
char gEmergencyBytes[512];
size_t gEmergencyLength = 0;
struct sigaction gPreviousCrashActions[sizeof(kCrashSignals) / sizeof(kCrashSignals[0])];

// What normal code uses. Never destroyed, so that the exit hook can still
// reach it while static objects are being destroyed.
struct State {
  bool installed = false;
  std::function<void()> restore;
  std::vector<std::pair<int, std::function<void()>>> hooks;
  int nextHookId = 1;
};
State& state() {
  static State* instance = new State;
  return *instance;
}

void emergencyRestore() {
  if (!gEmergencyArmed) return;
  gEmergencyArmed = 0;
  if (gEmergencyHaveModes) tcsetattr(gEmergencyFd, TCSANOW, &gEmergencyModes);
  size_t written = 0;
  while (written < gEmergencyLength) {
    ssize_t n = write(gEmergencyFd, gEmergencyBytes + written, gEmergencyLength - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
}

void wake() {
  if (gWakeWrite >= 0) {
    const char byte = 's';
    ssize_t ignored = write(gWakeWrite, &byte, 1);
    (void)ignored;
  }
}

// Ends the process as `signal` does by default; async-signal-safe.
[[noreturn]] void endBySignal(int signal) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void onTerminatingSignal(int signal) {
  const int savedErrno = errno;
  if (gPendingSignal != 0) {
    // The program did not get back to its input loop after the first
    // request: end now.
    emergencyRestore();
    endBySignal(signal);
  }
  gPendingSignal = signal;
  wake();
  errno = savedErrno;
}

void onResize(int) {
  const int savedErrno = errno;
  gResizePending = 1;
  wake();
  errno = savedErrno;
}

void onCrash(int signal, siginfo_t* info, void*) {
  emergencyRestore();
  // Hand the signal to whoever had it before (the default action, or a
  // sanitizer's report): a fault happens again on return, a signal that was
  // sent (abort, kill) is raised again.
  for (size_t i = 0; i < sizeof(kCrashSignals) / sizeof(kCrashSignals[0]); ++i) {
    if (kCrashSignals[i] == signal) sigaction(signal, &gPreviousCrashActions[i], nullptr);
  }
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

void runShutdownHooks() {
  // Take the hooks first, so that a hook that ends the program or fails
  // does not run the others twice.
  auto hooks = std::move(state().hooks);
  state().hooks.clear();
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
    try {
      it->second();
    } catch (...) {
      // a failing hook must not keep the others from running
    }
  }
}

[[noreturn]] void onTerminate() {
  restoreTerminal();
  if (std::exception_ptr error = std::current_exception()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "fatal: uncaught error: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "fatal: uncaught error\n");
    }
  } else {
    std::fprintf(stderr, "fatal: the program was terminated\n");
  }
  runShutdownHooks();
  std::fflush(stderr);
  std::abort();
}

void onExit() { restoreTerminal(); }

void setHandler(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, previous);
}

}  // namespace

void install() {
  State& s = state();
  if (s.installed) return;
  s.installed = true;

  int fds[2];
  if (pipe(fds) == 0) {
    for (int fd : fds) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    gWakeRead = fds[0];
    gWakeWrite = fds[1];
  }

  for (int signal : kTerminatingSignals) {
    struct sigaction previous;
    sigaction(signal, nullptr, &previous);
    // A signal the program was started with ignored stays ignored (nohup).
    if (previous.sa_handler == SIG_IGN) continue;
    setHandler(signal, onTerminatingSignal, nullptr);
  }
  setHandler(SIGWINCH, onResize, nullptr);
  for (size_t i = 0; i < sizeof(kCrashSignals) / sizeof(kCrashSignals[0]); ++i) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(kCrashSignals[i], &action, &gPreviousCrashActions[i]);
  }
  std::set_terminate(onTerminate);
  std::atexit(onExit);
}

int addShutdownHook(std::function<void()> hook) {
  State& s = state();
  const int id = s.nextHookId++;
  s.hooks.emplace_back(id, std::move(hook));
  return id;
}

void removeShutdownHook(int id) {
  auto& hooks = state().hooks;
  std::erase_if(hooks, [id](const auto& entry) { return entry.first == id; });
}

void setRestorer(std::function<void()> restore, const EmergencyReset& emergency) {
  gEmergencyArmed = 0;
  gEmergencyFd = emergency.fd;
  gEmergencyHaveModes = emergency.haveModes;
  gEmergencyModes = emergency.modes;
  gEmergencyLength = std::min(emergency.resetBytes.size(), sizeof gEmergencyBytes);
  std::memcpy(gEmergencyBytes, emergency.resetBytes.data(), gEmergencyLength);
  state().restore = std::move(restore);
  gEmergencyArmed = 1;
}

void restoreTerminal() {
  gEmergencyArmed = 0;
  std::function<void()> restore = std::move(state().restore);
  state().restore = nullptr;
  if (restore) restore();
}

int pendingSignal() { return gPendingSignal; }

bool takeResize() {
  if (!gResizePending) return false;
  gResizePending = 0;
  return true;
}

int wakeDescriptor() { return gWakeRead; }

void drainWake() {
  if (gWakeRead < 0) return;
  char buffer[64];
  while (read(gWakeRead, buffer, sizeof buffer) > 0) {
  }
}

void finishOnSignal(int signal) {
  restoreTerminal();
  runShutdownHooks();
  std::fflush(nullptr);
  endBySignal(signal);
}

}  // namespace tk::terminal_guard
