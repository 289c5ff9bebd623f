// Print commands as printer ports: the job reaches the command's input
// unchanged, and a command that fails, stops reading or never ends fails
// the job without hanging or killing the program.
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "output_devices_test_support.h"

namespace tk {
namespace {

using test::readFile;
using testing::devicesWith;
using testing::DeviceScratchFolder;
using Clock = std::chrono::steady_clock;

constexpr Port kLpt1{Port::Kind::Printer, 1};
constexpr Port kLpt2{Port::Kind::Printer, 2};

bool sigpipePending() {
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  return sigismember(&pending, SIGPIPE) == 1;
}

class PrintCommand : public ::testing::Test {
 protected:
  // LPT2 is `command` with the scratch folder first on the PATH.
  std::unique_ptr<OutputDevices> devicesRunning(const std::string& command) {
    return devicesWith({{"PATH", folder.path() + ":/usr/bin:/bin"}, {"TALLYKEEPER_LPT2", "|" + command}});
  }

  DeviceScratchFolder folder;
};

TEST_F(PrintCommand, JobReachesTheCommandUnchangedWithItsArguments) {
  folder.script("copy-job", "cat > \"$1\"; echo \"request id is $2\"; echo warning >&2");
  auto devices = devicesRunning("copy-job " + folder.file("job") + " office");
  ASSERT_TRUE(devices->printerReady(kLpt2));

  auto sink = devices->openPort(kLpt2);
  ASSERT_TRUE(sink.ok()) << sink.error().text;
  const std::string header = testing::everyByteValue();
  const std::string body(1 << 20, 'x');  // far more than a pipe holds
  ASSERT_TRUE(sink.value()->write(header));
  ASSERT_TRUE(sink.value()->write(body));
  ASSERT_TRUE(sink.value()->finish());
  EXPECT_EQ(readFile(folder.file("job")), header + body);
}

TEST_F(PrintCommand, EachSinkIsOneJobAndASinkOnlyDestroyedStillPrints) {
  folder.script("append-job", "cat >> \"$1\"; echo END >> \"$1\"");
  auto devices = devicesRunning("append-job " + folder.file("jobs"));
  {
    auto first = devices->openPort(kLpt2);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(first.value()->write("one\r\n"));
  }
  auto second = devices->openPort(kLpt2);
  ASSERT_TRUE(second.ok());
  ASSERT_TRUE(second.value()->write("two\r\n"));
  ASSERT_TRUE(second.value()->finish());
  EXPECT_EQ(readFile(folder.file("jobs")), "one\r\nEND\ntwo\r\nEND\n");
}

TEST_F(PrintCommand, FirstPrinterUsesLpFromThePathByDefault) {
  folder.script("lp", "cat > \"" + folder.file("queued") + "\"");
  auto devices = devicesWith({{"PATH", folder.path()}});
  ASSERT_TRUE(devices->printerReady(kLpt1));
  auto sink = devices->openPort(kLpt1);
  ASSERT_TRUE(sink.ok());
  ASSERT_TRUE(sink.value()->write("page\r\n\x0C\x0D"));
  ASSERT_TRUE(sink.value()->finish());
  EXPECT_EQ(readFile(folder.file("queued")), "page\r\n\x0C\x0D");
}

TEST_F(PrintCommand, CommandExitingOtherThanZeroFailsTheJob) {
  folder.script("refuse-job", "cat >/dev/null; exit 1");
  auto devices = devicesRunning("refuse-job");
  ASSERT_TRUE(devices->printerReady(kLpt2));  // readiness cannot know; the job's end tells
  auto sink = devices->openPort(kLpt2);
  ASSERT_TRUE(sink.ok());
  EXPECT_TRUE(sink.value()->write("line\r\n"));
  const Status finished = sink.value()->finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().text, "The print command ended with status 1");
}

TEST_F(PrintCommand, CommandThatStopsReadingIsAFailedWriteNotASigpipe) {
  folder.script("drop-job", "exit 0");
  auto devices = devicesRunning("drop-job");
  auto sink = devices->openPort(kLpt2);
  ASSERT_TRUE(sink.ok());
  const std::string body(1 << 20, 'x');
  Status written;
  for (int block = 0; block < 8 && written.ok(); ++block) written = sink.value()->write(body);
  ASSERT_FALSE(written);  // EPIPE, and this process still alive
  EXPECT_FALSE(sink.value()->write("more")) << "a failed sink takes nothing more";
  EXPECT_FALSE(sink.value()->finish()) << "the command exited 0, but the job did not reach it";
  EXPECT_FALSE(sigpipePending());
}

TEST_F(PrintCommand, CommandThatNeverReadsIsGivenUpAfterTheLimit) {
  folder.script("stuck-job", "exec sleep 30");
  auto devices = devicesRunning("stuck-job");
  auto sink = devices->openPort(kLpt2);
  ASSERT_TRUE(sink.ok());
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(sink.value()->write(std::string(1 << 20, 'x')));
  EXPECT_FALSE(sink.value()->finish());
  const auto elapsed = Clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(300));
  EXPECT_LT(elapsed, std::chrono::seconds(10));
}

TEST_F(PrintCommand, CommandThatNeverEndsIsKilledAtFinish) {
  folder.script("lingering-job", "cat >/dev/null; exec sleep 30");
  auto devices = devicesRunning("lingering-job");
  auto sink = devices->openPort(kLpt2);
  ASSERT_TRUE(sink.ok());
  ASSERT_TRUE(sink.value()->write("line\r\n"));
  const Clock::time_point start = Clock::now();
  const Status finished = sink.value()->finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().text, "The print command did not end");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

// A job the pipe holds whole is taken from us whatever the command does:
// only what the command read of it and how it ended tell whether it printed.
// A command that stalls is asked to end and, ignoring that, killed after the
// grace (200 ms here), whether it stalls while the job is written, while
// the pipe drains, or after the pipe is closed.
TEST_F(PrintCommand, JobPrintsOnlyWhenTheCommandTookAllOfItAndExitedZero) {
  const std::string pidFile = folder.file("pid");
  folder.script("idle-job", "exec sleep 30");
  folder.script("stubborn-job", "echo $$ > \"$1\"; trap '' TERM; exec sleep 30");
  folder.script("stubborn-reader", "echo $$ > \"$1\"; trap '' TERM; cat >/dev/null; exec sleep 30");
  const size_t kSmall = 1000, kBig = 1 << 20;
  const struct {
    const char* name;
    std::string command;
    size_t jobBytes;
    const char* failure;  // nullptr: any failure
    bool ignoresTerm;
  } cases[] = {
      {"reads nothing and exits 0", "true", kSmall, nullptr, false},
      {"reads 10 bytes and exits 0", "head -c 10", kSmall, "The print command did not take all of the job", false},
      {"sleeps without reading", "idle-job", kSmall, "The print command took nothing for 300 ms", false},
      {"ignores SIGTERM while the pipe drains", "stubborn-job " + pidFile, kSmall,
       "The print command took nothing for 300 ms", true},
      {"ignores SIGTERM while the job is written", "stubborn-job " + pidFile, kBig,
       "The print command took nothing for 300 ms", true},
      {"ignores SIGTERM after reading all", "stubborn-reader " + pidFile, kSmall, "The print command did not end", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(pidFile);
    auto devices = devicesRunning(c.command);
    auto sink = devices->openPort(kLpt2);
    ASSERT_TRUE(sink.ok()) << sink.error().text;
    const Clock::time_point start = Clock::now();
    (void)sink.value()->write(std::string(c.jobBytes, 'x'));
    const Status finished = sink.value()->finish();
    const auto elapsed = Clock::now() - start;
    ASSERT_FALSE(finished);
    if (c.failure != nullptr) {
      EXPECT_EQ(finished.error().text, c.failure);
    }
    EXPECT_LT(elapsed, std::chrono::seconds(10)) << "the command was ended";
    if (c.ignoresTerm) {
      EXPECT_GE(elapsed, std::chrono::milliseconds(500)) << "killed only after the stall limit and the grace";
      const pid_t pid = std::stoi(readFile(pidFile));
      EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << "the command is gone";
    }
  }
}

// The stall limit counts from the command's last taking: a command that
// reads the job slowly, never pausing for the limit, prints it however long
// it takes.
TEST_F(PrintCommand, CommandReadingSlowlyButSteadilyPrints) {
  folder.script("slow-job", "i=0; while [ $i -lt 24 ]; do head -c 1024 >> \"$1\"; sleep 0.1; i=$((i+1)); done");
  auto devices = devicesWith({{"PATH", folder.path() + ":/usr/bin:/bin"}, {"TALLYKEEPER_LPT2", "|slow-job " + folder.file("job")}},
                             std::chrono::seconds(1));
  auto sink = devices->openPort(kLpt2);
  ASSERT_TRUE(sink.ok());
  std::string job;  // read in about 2.4 s, more than the limit
  for (int i = 0; i < 24 * 1024; ++i) job += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(sink.value()->write(job));
  ASSERT_TRUE(sink.value()->finish());
  EXPECT_EQ(readFile(folder.file("job")), job);
}

TEST_F(PrintCommand, CommandNotOnThePathIsNotReadyAndDoesNotOpen) {
  auto devices = devicesRunning("no-such-print-command -d office");
  EXPECT_FALSE(devices->printerReady(kLpt2));
  auto sink = devices->openPort(kLpt2);
  ASSERT_FALSE(sink.ok());
  EXPECT_EQ(sink.error().code, FileCode::FileNotFound);
}

TEST_F(PrintCommand, PortWithoutSettingIsNotReadyAndDoesNotOpen) {
  auto devices = devicesWith({{"PATH", folder.path()}});  // no lp there either
  for (const Port port : {kLpt1, kLpt2, Port{Port::Kind::Serial, 1}}) {
    EXPECT_FALSE(devices->printerReady(port)) << port.name();
    auto sink = devices->openPort(port);
    ASSERT_FALSE(sink.ok()) << port.name();
    EXPECT_EQ(sink.error().text, port.name() + " is not set up (TALLYKEEPER_" + port.name() + ")");
  }
}

}  // namespace
}  // namespace tk
