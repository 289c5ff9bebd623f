// Print commands through posix_spawnp and a pipe.
#include "platform/system/print_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/system/descriptor_sink.h"
#include "platform/values/file_code.h"

extern char** environ;

namespace tk {

namespace {

using Clock = std::chrono::steady_clock;

Error commandError(std::string text) { return Error{codeNumber(FileCode::AccessDenied), std::move(text)}; }

Status exitStatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) return Status::success();
  if (WIFEXITED(waitStatus)) return commandError("The print command ended with status " + std::to_string(WEXITSTATUS(waitStatus)));
  if (WIFSIGNALED(waitStatus)) return commandError("The print command was ended by signal " + std::to_string(WTERMSIG(waitStatus)));
  return commandError("The print command ended abnormally");
}

// Waits for `child` to exit, at most `limit`; kills it after that.
Status waitForExit(pid_t child, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  auto pause = std::chrono::milliseconds(1);
  while (true) {
    int waitStatus = 0;
    const pid_t answered = waitpid(child, &waitStatus, WNOHANG);
    if (answered == child) return exitStatusOf(waitStatus);
    if (answered < 0 && errno == EINTR) continue;
    if (answered < 0) return commandError("The print command's ending could not be learnt");
    if (Clock::now() >= deadline) {
      kill(child, SIGKILL);
      while (waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
      }
      return commandError("The print command did not end");
    }
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(20)) pause *= 2;
  }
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
  PrintCommandSink(pid_t child, int pipeInput, std::chrono::milliseconds stallLimit)
      : child_(child), input_(pipeInput, stallLimit), stallLimit_(stallLimit) {}
  ~PrintCommandSink() override { (void)finish(); }

  Status write(std::string_view bytes) override { return input_.write(bytes); }

  Status finish() override {
    if (finished_) return outcome_;
    finished_ = true;
    const Status written = input_.finish();
    if (input_.failed()) kill(child_, SIGTERM);
    const Status exited = waitForExit(child_, stallLimit_);
    outcome_ = !written.ok() ? written : exited;
    return outcome_;
  }

 private:
  pid_t child_;
  DescriptorSink input_;
  std::chrono::milliseconds stallLimit_;
  bool finished_ = false;
  Status outcome_;
};

}  // namespace

Result<std::unique_ptr<OutputSink>> startPrintCommand(const std::string& program,
                                                      const std::vector<std::string>& arguments,
                                                      std::chrono::milliseconds stallLimit) {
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
  return std::unique_ptr<OutputSink>(std::make_unique<PrintCommandSink>(child, writeEnd, stallLimit));
}

}  // namespace tk
