// Print commands through posix_spawnp and a pipe, watched for what they
// take (FIONREAD) and for their end (waitpid, polled).
#include "platform/system/print_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include "platform/system/sigpipe_held.h"
#include "platform/values/file_code.h"

extern char** environ;

namespace tk {

namespace {

using Clock = std::chrono::steady_clock;

// While waiting, the pipe and the command are looked at at least this often.
constexpr std::chrono::milliseconds kLongestLook{20};

Error commandError(std::string text) { return Error{FileCode::AccessDenied, std::move(text)}; }

Status exitStatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) return Status::success();
  if (WIFEXITED(waitStatus)) return commandError("The print command ended with status " + std::to_string(WEXITSTATUS(waitStatus)));
  if (WIFSIGNALED(waitStatus)) return commandError("The print command was ended by signal " + std::to_string(WTERMSIG(waitStatus)));
  return commandError("The print command ended abnormally");
}

std::string spanText(std::chrono::milliseconds span) {
  if (span.count() % 1000 == 0) return std::to_string(span.count() / 1000) + " s";
  return std::to_string(span.count()) + " ms";
}

// The spawn's file actions and attributes, released on every way out.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

class PrintCommandSink final : public OutputSink {
 public:
  PrintCommandSink(pid_t child, int pipeInput, PrintCommandLimits limits)
      : child_(child), input_(pipeInput), limits_(limits), lastTaken_(Clock::now()) {
    const int flags = fcntl(input_, F_GETFL);
    if (flags >= 0) fcntl(input_, F_SETFL, flags | O_NONBLOCK);
  }
  ~PrintCommandSink() override { (void)finish(); }
  PrintCommandSink(const PrintCommandSink&) = delete;
  PrintCommandSink& operator=(const PrintCommandSink&) = delete;

  Status write(std::string_view bytes) override {
    if (finished_) return fileError(FileCode::FileNotOpen);
    if (!failure_.ok()) return failure_;
    failure_ = writeAll(bytes);
    if (!failure_.ok()) endCommand();
    return failure_;
  }

  Status finish() override {
    if (finished_) return failure_;
    finished_ = true;
    if (failure_.ok()) failure_ = drain();
    ::close(input_);
    lastTaken_ = Clock::now();  // the command now has the job's end to take
    if (failure_.ok()) failure_ = awaitEnd();
    endCommand();  // a job failed before the command ended
    return failure_;
  }

 private:
  Status writeAll(std::string_view bytes) {
    SigpipeHeld sigpipeHeld;
    while (!bytes.empty()) {
      const ssize_t written = ::write(input_, bytes.data(), bytes.size());
      if (written > 0) {
        bytes.remove_prefix(static_cast<size_t>(written));
        lastTaken_ = Clock::now();
        unread_ = unreadInPipe();
        continue;
      }
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && errno == EPIPE) return stoppedReadingError();
      if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return fileError(fileCodeOfErrno(errno));
      // The pipe is full. Reading does not wake poll() until a whole page of
      // the pipe is free, so the unread bytes are looked at between waits.
      lookForTaking();
      const auto left = stallDeadline() - Clock::now();
      if (left <= Clock::duration::zero()) return stalledError();
      struct pollfd waiting {input_, POLLOUT, 0};
      const int ready = poll(&waiting, 1, static_cast<int>(lookSpan(left).count()));
      if (ready < 0 && errno != EINTR) return fileError(fileCodeOfErrno(errno));
      if (ready > 0 && (waiting.revents & POLLOUT) == 0 && (waiting.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        return stoppedReadingError();
      }
    }
    return Status::success();
  }

  // Waits until the command has taken everything written: success; or it
  // exits first, or stalls (then it is ended): the job's failure.
  Status drain() {
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
      lookForTaking();
      if (unread_ == 0) return Status::success();
      if (ended()) {
        lookForTaking();  // it may have taken the rest just before it exited
        if (unread_ == 0) return Status::success();
        if (!ending_->ok()) return *ending_;
        return commandError("The print command did not take all of the job");
      }
      const auto left = stallDeadline() - Clock::now();
      if (left <= Clock::duration::zero()) {
        endCommand();
        return stalledError();
      }
      std::this_thread::sleep_for(std::min<Clock::duration>(pause, left));
      pause = std::min(pause * 2, kLongestLook);
    }
  }

  // Waits for the command, which has taken the whole job, to exit: its
  // exit status; when it stalls it is ended and the job has failed.
  Status awaitEnd() {
    if (waitForEnd(stallDeadline())) return *ending_;
    endCommand();
    return commandError("The print command did not end");
  }

  // SIGTERM, the grace, SIGKILL; nothing when the command has ended.
  void endCommand() {
    if (ended()) return;
    kill(child_, SIGTERM);
    if (waitForEnd(Clock::now() + limits_.endGrace)) return;
    kill(child_, SIGKILL);
    int waitStatus = 0;
    pid_t answered = 0;
    while ((answered = waitpid(child_, &waitStatus, 0)) < 0 && errno == EINTR) {
    }
    ending_ = answered == child_ ? exitStatusOf(waitStatus) : lostEndingError();
  }

  // True once the command has ended, by `deadline` at the latest.
  bool waitForEnd(Clock::time_point deadline) {
    auto pause = std::chrono::milliseconds(1);
    while (!ended()) {
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) return false;
      std::this_thread::sleep_for(std::min<Clock::duration>(pause, left));
      pause = std::min(pause * 2, kLongestLook);
    }
    return true;
  }

  // True once the command has ended; ending_ then tells how.
  bool ended() {
    if (ending_) return true;
    int waitStatus = 0;
    const pid_t answered = waitpid(child_, &waitStatus, WNOHANG);
    if (answered == child_) ending_ = exitStatusOf(waitStatus);
    if (answered < 0 && errno != EINTR) ending_ = lostEndingError();
    return ending_.has_value();
  }

  // Fewer bytes waiting in the pipe than at the last look: the command took some.
  void lookForTaking() {
    const size_t unread = unreadInPipe();
    if (unread < unread_) lastTaken_ = Clock::now();
    unread_ = unread;
  }

  // The bytes written and not yet read. The pipe keeps them after its
  // reader has gone, so this still tells after the command exited. (It
  // cannot fail on a pipe; were it to, the exit status alone would decide.)
  size_t unreadInPipe() const {
    int unread = 0;
    if (ioctl(input_, FIONREAD, &unread) != 0 || unread < 0) return 0;
    return static_cast<size_t>(unread);
  }

  Clock::time_point stallDeadline() const { return lastTaken_ + limits_.stallLimit; }

  // How long to wait for poll(): what is left, rounded up, at most the longest look.
  static std::chrono::milliseconds lookSpan(Clock::duration left) {
    return std::min(std::chrono::ceil<std::chrono::milliseconds>(left), kLongestLook);
  }

  Error stalledError() const { return commandError("The print command took nothing for " + spanText(limits_.stallLimit)); }
  static Error stoppedReadingError() { return commandError("The print command stopped reading the job"); }
  static Error lostEndingError() { return commandError("The print command's ending could not be learnt"); }

  pid_t child_;
  int input_;  // the pipe's write end, closed by finish()
  PrintCommandLimits limits_;
  // The later of the command's last taking and what it was last handed.
  Clock::time_point lastTaken_;
  size_t unread_ = 0;              // bytes in the pipe at the last look
  std::optional<Status> ending_;  // once the command has ended and been reaped
  Status failure_;
  bool finished_ = false;
};

}  // namespace

Result<std::unique_ptr<OutputSink>> startPrintCommand(const std::string& program,
                                                      const std::vector<std::string>& arguments,
                                                      PrintCommandLimits limits) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return fileError(fileCodeOfErrno(errno));
  const int readEnd = pipeEnds[0];
  const int writeEnd = pipeEnds[1];

  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, readEnd, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&defaults, signal);
  sigset_t emptyMask;
  sigemptyset(&emptyMask);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &emptyMask);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t child = 0;
  const int spawned = posix_spawnp(&child, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  ::close(readEnd);
  if (spawned != 0) {
    ::close(writeEnd);
    return fileError(fileCodeOfErrno(spawned));
  }
  return std::unique_ptr<OutputSink>(std::make_unique<PrintCommandSink>(child, writeEnd, limits));
}

}  // namespace tk
