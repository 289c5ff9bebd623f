// The terminal is put back on every way out: a signal acted on from the
// input loop (restore first, then the shutdown hooks, then the signal's own
// end), a second signal from inside the handler, an uncaught exception,
// std::exit, a crash. Each case runs in a child process of its own.
#include "platform/terminal/terminal_guard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace tk {
namespace {

class TerminalGuardTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A restorer that says so on stderr, and emergency bytes that go to stderr.
void installWithTracingRestorer() {
  terminal_guard::install();
  terminal_guard::EmergencyReset emergency;
  emergency.fd = 2;
  emergency.resetBytes = "[emergency reset]";
  terminal_guard::setRestorer([] { std::fputs("[restored]", stderr); }, emergency);
}

TEST_F(TerminalGuardTest, SignalIsActedOnFromNormalCode) {
  EXPECT_EXIT(
      {
        installWithTracingRestorer();
        terminal_guard::addShutdownHook([] { std::fputs("[first hook]", stderr); });
        const int removed = terminal_guard::addShutdownHook([] { std::fputs("[removed hook]", stderr); });
        terminal_guard::addShutdownHook([] { std::fputs("[second hook]", stderr); });
        terminal_guard::removeShutdownHook(removed);
        raise(SIGTERM);
        // The handler only records the signal and wakes the input loop.
        char byte = 0;
        if (terminal_guard::pendingSignal() != SIGTERM || read(terminal_guard::wakeDescriptor(), &byte, 1) != 1) {
          std::exit(3);
        }
        std::fputs("[still running]", stderr);
        terminal_guard::finishOnSignal(terminal_guard::pendingSignal());
      },
      ::testing::KilledBySignal(SIGTERM), "\\[still running\\]\\[restored\\]\\[second hook\\]\\[first hook\\]$");
}

TEST_F(TerminalGuardTest, EverySignalOfTheSetIsCaught) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    EXPECT_EXIT(
        {
          installWithTracingRestorer();
          raise(signal);
          std::exit(terminal_guard::pendingSignal() == signal ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << signal;
  }
}

TEST_F(TerminalGuardTest, SecondSignalEndsAtOnceWithTheEmergencyReset) {
  EXPECT_EXIT(
      {
        installWithTracingRestorer();
        terminal_guard::addShutdownHook([] { std::fputs("[hook]", stderr); });
        raise(SIGHUP);
        raise(SIGHUP);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGHUP), "^\\[emergency reset\\]$");
}

TEST_F(TerminalGuardTest, UncaughtExceptionRestoresAndRunsTheHooks) {
  EXPECT_EXIT(
      {
        installWithTracingRestorer();
        terminal_guard::addShutdownHook([] { std::fputs("[hook]", stderr); });
        // Thrown where nothing catches it.
        std::thread([] { throw std::runtime_error("disk on fire"); }).join();
      },
      ::testing::KilledBySignal(SIGABRT), "^\\[restored\\]fatal: uncaught error: disk on fire\n\\[hook\\]$");
}

TEST_F(TerminalGuardTest, ExitRestoresWithoutTheHooks) {
  EXPECT_EXIT(
      {
        installWithTracingRestorer();
        terminal_guard::addShutdownHook([] { std::fputs("[hook]", stderr); });
        std::exit(46);
      },
      ::testing::ExitedWithCode(46), "^\\[restored\\]$");
}

TEST_F(TerminalGuardTest, RestorerRunsOnce) {
  EXPECT_EXIT(
      {
        installWithTracingRestorer();
        terminal_guard::restoreTerminal();
        terminal_guard::restoreTerminal();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^\\[restored\\]$");
}

TEST_F(TerminalGuardTest, CrashGetsTheEmergencyReset) {
  EXPECT_EXIT(
      {
        installWithTracingRestorer();
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "^\\[emergency reset\\]$");
}

TEST_F(TerminalGuardTest, SignalIgnoredAtStartStaysIgnored) {
  EXPECT_EXIT(
      {
        signal(SIGHUP, SIG_IGN);
        installWithTracingRestorer();
        raise(SIGHUP);
        std::exit(terminal_guard::pendingSignal() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(TerminalGuardTest, ResizeIsReportedOnce) {
  EXPECT_EXIT(
      {
        installWithTracingRestorer();
        raise(SIGWINCH);
        const bool first = terminal_guard::takeResize();
        const bool second = terminal_guard::takeResize();
        std::exit(first && !second && terminal_guard::pendingSignal() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tk
