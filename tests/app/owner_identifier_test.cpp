// Tests of where the owner identifier comes from: the owner file's first
// line (a regular file, read only so far), the environment (wiped where it
// stands, also in a running program), or a question at the terminal that
// shows no echo, asks twice for a new ledger and gives the echo back on
// every way out; the refusals that hold for every source; and an identifier
// that does not open the folder's ledger, asked for again at the question
// (three times in all) and refused at once from a file or the environment,
// by the screen program and every command (exit code 47), nothing changed.
#include "app/owner_identifier.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/commands/command_ledger.h"
#include "app/commands/command_line.h"
#include "app/ledger_files.h"
#include "app/open_data_file.h"
#include "platform/storage/owner_secret.h"
#include "platform/storage/storage_test_support.h"
#include "support/program_runs.h"
#include "support/scratch_folder.h"

namespace tk {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

using Key = std::array<unsigned char, kOwnerKeyBytes>;
const unsigned char kSalt[kOwnerSaltBytes] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

Key installedKey() {
  Key key{};
  Result<const unsigned char*> derived = ownerKeyForSalt(kSalt);
  EXPECT_TRUE(derived.ok());
  if (derived) std::memcpy(key.data(), derived.value(), key.size());
  return key;
}

// True when the installed secret is `identifier` (as installed directly).
bool installedIs(std::string_view identifier) {
  Key found = installedKey();
  EXPECT_TRUE(installOwnerSecret(identifier).ok());
  return installedKey() == found;
}

// A pseudo-terminal of 80 x 25.
struct Pty {
  Pty() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) master = slave = -1;
  }
  ~Pty() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  bool ok() const { return master >= 0; }
  void type(const std::string& text) const {
    ASSERT_EQ(::write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  int master = -1;
  int slave = -1;
};

// Everything the terminal shows within `milliseconds`, or until `until` has
// been seen.
std::string readTerminal(int master, int milliseconds, const std::string& until = "") {
  std::string seen;
  pollfd waiting{master, POLLIN, 0};
  while (poll(&waiting, 1, milliseconds) > 0) {
    char buffer[256];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
    if (!until.empty() && seen.find(until) != std::string::npos) break;
  }
  return seen;
}

class OwnerIdentifier : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv(kOwnerEnvironmentVariable);
    forgetOwnerSecret();
    ownerFile_ = folder_.file("owner");
    test::writeFile(ledger_.file("TALLYS.DAT"), "a ledger");  // only its being there counts
  }
  void TearDown() override { unsetenv(kOwnerEnvironmentVariable); }
  void writeOwnerFile(const std::string& text) {
    test::writeFile(ownerFile_, text);
  }

  ScratchFolder folder_;  // no ledger in it
  ScratchFolder ledger_;  // a ledger in it
  std::string ownerFile_;
};

TEST_F(OwnerIdentifier, OwnerFileGivesItsFirstLine) {
  struct Case {
    const char* content;
    const char* identifier;  // nullptr: refused
  };
  const Case cases[] = {
      {"abc\nsecond line\n", "abc"}, {"abc\r\n", "abc"},  {"abcdefg", "abcdefg"},
      {"ab d  \n", "ab d"},          {"abcdefgh\n", nullptr}, {"\nabc\n", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    writeOwnerFile(c.content);
    Status status = obtainOwnerIdentifier(ownerFile_, ".");
    if (c.identifier == nullptr) {
      EXPECT_FALSE(status.ok()) << c.content;
    } else {
      ASSERT_TRUE(status.ok()) << c.content << ": " << status.error().text;
      EXPECT_TRUE(installedIs(c.identifier)) << c.content;
    }
  }
  writeOwnerFile(std::string(300, 'x') + "\n");
  EXPECT_EQ(obtainOwnerIdentifier(ownerFile_, ".").error().text, kOwnerIdentifierTooLong);
}

// Only a regular file is read, and only up to its first line: a device, a
// FIFO without a writer, a folder and a huge file without a line feed are
// each refused at once, by the screen program (exit code 1) and by the
// opening of the ledger for a subcommand alike.
TEST_F(OwnerIdentifier, OwnerFileMustBeARegularFileAndIsReadOnlyToItsFirstLine) {
  const std::string fifo = folder_.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = folder_.file("huge");
  {
    std::ofstream out(huge, std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 50; ++i) out << block;
  }
  const struct {
    const char* name;
    std::string path;
    std::string refusal;
  } cases[] = {
      {"a device that never ends", "/dev/zero", "is not a regular file"},
      {"a FIFO nobody writes to", fifo, "is not a regular file"},
      {"a folder", folder_.path(), "is not a regular file"},
      {"50 MB without a line feed", huge, kOwnerIdentifierTooLong},
  };
  const char* binary = std::getenv("TALLYKEEPER_BINARY");
  // A read that waits or spins would hang the test: the alarm ends it.
  alarm(60);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Status status = obtainOwnerIdentifier(c.path, ".");
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().text.find(c.refusal), std::string::npos) << status.error().text;
    EXPECT_FALSE(hasOwnerSecret());

    CommandLedger ledger(ledger_.path());
    const std::optional<CommandRefusal> refused = openLedgerForCommand(ledger, LedgerUse::Write, c.path);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->exitCode, kExitRefused);
    EXPECT_NE(refused->reason.find(c.refusal), std::string::npos) << refused->reason;

    if (binary == nullptr) continue;  // run outside ctest
    const std::string error = folder_.file("err");
    const std::string command = "cd '" + folder_.path() + "' && '" + binary + "' --owner-file '" + c.path +
                                "' </dev/null >/dev/null 2>'" + error + "'";
    const int exit = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(exit));
    EXPECT_EQ(WEXITSTATUS(exit), 1);
    EXPECT_NE(test::readFile(error).find(c.refusal), std::string::npos) << test::readFile(error);
  }
  alarm(0);
}

TEST_F(OwnerIdentifier, ExplicitOwnerFileWinsOverTheEnvironment) {
  setenv(kOwnerEnvironmentVariable, "fromenv", 1);
  writeOwnerFile("fromfil\n");
  ASSERT_TRUE(obtainOwnerIdentifier(ownerFile_, ".").ok());
  EXPECT_TRUE(installedIs("fromfil"));
  EXPECT_EQ(getenv(kOwnerEnvironmentVariable), nullptr) << "no child inherits the secret";

  Status missing = obtainOwnerIdentifier((ownerFile_ + ".none"), ".");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().text.find(ownerFile_ + ".none"), std::string::npos);
}

TEST_F(OwnerIdentifier, EnvironmentServesWhenNoOwnerFileIsGiven) {
  setenv(kOwnerEnvironmentVariable, "envonly", 1);
  ASSERT_TRUE(obtainOwnerIdentifier(std::nullopt, ".").ok());
  EXPECT_TRUE(installedIs("envonly"));
  EXPECT_EQ(getenv(kOwnerEnvironmentVariable), nullptr);

  setenv(kOwnerEnvironmentVariable, "toolong1", 1);
  EXPECT_FALSE(obtainOwnerIdentifier(std::nullopt, ".").ok());
}

TEST_F(OwnerIdentifier, NothingToAskWithoutATerminal) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  Status status = obtainOwnerIdentifier(std::nullopt, pipeEnds[0], pipeEnds[1], folder_.path());
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  EXPECT_FALSE(status.ok());
  EXPECT_FALSE(hasOwnerSecret());
}

TEST_F(OwnerIdentifier, TerminalIsAskedWithoutEcho) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  Status status;
  std::thread asking([&] { status = obtainOwnerIdentifier(std::nullopt, pty.slave, pty.slave, ledger_.path()); });
  std::string shown = readTerminal(pty.master, 5000, kOwnerPrompt);
  EXPECT_EQ(shown, std::string(kOwnerExplanation) + "\r\n" + kOwnerPrompt) << "one line of explanation first";
  pty.type("typed7\n");
  asking.join();
  shown += readTerminal(pty.master, 200);

  ASSERT_TRUE(status.ok()) << status.error().text;
  EXPECT_EQ(shown.find("typed7"), std::string::npos) << "the answer was echoed";
  EXPECT_EQ(shown.find(kOwnerConfirmPrompt), std::string::npos) << "a ledger is there: asked once";
  EXPECT_TRUE(installedIs("typed7"));
}

// For a folder without a ledger the question is asked twice; only two
// answers that agree install the identifier (trailing blanks are padding).
TEST_F(OwnerIdentifier, ANewLedgerIsAskedForTwice) {
  const struct {
    const char* name;
    std::string first, second;
    bool agreed;
  } cases[] = {
      {"the same twice", "Ab3", "Ab3", true},
      {"a trailing blank", "Ab3", "Ab3 ", true},
      {"a typing error", "Ab3", "Ab4", false},
      {"case differs", "ab3", "Ab3", false},
      {"the second too long", "Ab3", "Ab3Ab3Ab3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    forgetOwnerSecret();
    Pty pty;
    ASSERT_TRUE(pty.ok());
    Status status;
    std::thread asking([&] { status = obtainOwnerIdentifier(std::nullopt, pty.slave, pty.slave, folder_.path()); });
    EXPECT_NE(readTerminal(pty.master, 5000, kOwnerPrompt).find(kOwnerPrompt), std::string::npos);
    pty.type(c.first + "\n");
    EXPECT_NE(readTerminal(pty.master, 5000, kOwnerConfirmPrompt).find(kOwnerConfirmPrompt), std::string::npos);
    pty.type(c.second + "\n");
    asking.join();
    if (c.agreed) {
      ASSERT_TRUE(status.ok()) << status.error().text;
      EXPECT_TRUE(installedIs(c.first));
    } else {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().text, kOwnerIdentifiersDiffer);
      EXPECT_FALSE(hasOwnerSecret());
    }
  }
  EXPECT_FALSE(fs::exists(folder_.file("TALLYS.DAT")));
}

// The new identifier of a rekey: asked twice without echo (or read from its
// file) under the rules of every identifier, and left in the buffer, never
// installed over the run's own.
TEST_F(OwnerIdentifier, ANewIdentifierIsAskedTwiceWithoutEchoAndNotInstalled) {
  const struct {
    const char* name;
    std::string first, second;
    const char* refusal;  // nullptr: taken
  } cases[] = {
      {"the same twice", "New7", "New7", nullptr},
      {"a trailing blank", "New7", "New7 ", nullptr},
      {"a typing error", "New7", "Nwe7", kNewOwnerIdentifiersDiffer},
      {"too long", "Newer888", "", kOwnerIdentifierTooLong},
      {"a tab", "New\t7", "", kOwnerIdentifierControlCharacter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(installOwnerSecret("Current").ok());
    Pty pty;
    ASSERT_TRUE(pty.ok());
    Status status;
    SecretBuffer identifier(kOwnerFileReadLimit);
    std::thread asking([&] { status = obtainNewOwnerIdentifier(std::nullopt, pty.slave, pty.slave, identifier); });
    std::string shown = readTerminal(pty.master, 5000, kNewOwnerPrompt);
    EXPECT_NE(shown.find(kNewOwnerPrompt), std::string::npos);
    pty.type(c.first + "\n");
    if (!c.second.empty()) {
      shown += readTerminal(pty.master, 5000, kNewOwnerConfirmPrompt);
      pty.type(c.second + "\n");
    }
    asking.join();
    shown += readTerminal(pty.master, 200);
    EXPECT_EQ(shown.find(c.first), std::string::npos) << "the answer was echoed";
    if (c.refusal == nullptr) {
      ASSERT_TRUE(status.ok()) << status.error().text;
      EXPECT_EQ(identifier.view(), c.first);
    } else {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().text, c.refusal);
    }
    EXPECT_TRUE(installedIs("Current"));
  }
  writeOwnerFile("Filed7\nsecond line\n");
  SecretBuffer filed(kOwnerFileReadLimit);
  ASSERT_TRUE(obtainNewOwnerIdentifier(ownerFile_, -1, -1, filed).ok());
  EXPECT_EQ(filed.view(), "Filed7");
}

// A line break or any other control character is refused, whichever source
// the identifier comes from. The file's first line and the terminal's line
// end at a line feed, so those rows leave them out; a terminal takes its
// own editing keys (Delete) and turns a carriage return into a line feed.
TEST_F(OwnerIdentifier, ControlCharactersAreRefusedFromEverySource) {
  const struct {
    const char* name;
    std::string identifier;
    bool inFile, atTerminal;
  } cases[] = {
      {"a line feed", "ab\ncd", false, false},
      {"a carriage return inside", "ab\rcd", true, false},
      {"a tab", "ab\tcd", true, true},
      {"an escape sequence", "a\x1b[2J", true, true},
      {"Ctrl+A", "a\x01z", true, true},
      {"a delete", "ab\x7f", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    forgetOwnerSecret();
    setenv(kOwnerEnvironmentVariable, c.identifier.c_str(), 1);
    Status status = obtainOwnerIdentifier(std::nullopt, ".");
    EXPECT_EQ(status.ok() ? "" : status.error().text, kOwnerIdentifierControlCharacter) << "the environment";
    EXPECT_EQ(getenv(kOwnerEnvironmentVariable), nullptr);

    if (c.inFile) {
      writeOwnerFile(c.identifier + "\n");
      status = obtainOwnerIdentifier(ownerFile_, ".");
      EXPECT_EQ(status.ok() ? "" : status.error().text, kOwnerIdentifierControlCharacter) << "the owner file";
    }
    if (c.atTerminal) {
      Pty pty;
      ASSERT_TRUE(pty.ok());
      std::thread asking([&] { status = obtainOwnerIdentifier(std::nullopt, pty.slave, pty.slave, ledger_.path()); });
      readTerminal(pty.master, 5000, kOwnerPrompt);
      pty.type(c.identifier + "\n");
      asking.join();
      EXPECT_EQ(status.ok() ? "" : status.error().text, kOwnerIdentifierControlCharacter) << "the terminal";
    }
    EXPECT_FALSE(hasOwnerSecret());
  }
}

// The question runs in a child process whose controlling terminal is a
// pseudo-terminal; each way out of it leaves the terminal's echo on.
TEST_F(OwnerIdentifier, EchoComesBackOnEveryWayOutOfTheQuestion) {
  const struct {
    const char* name;
    std::string typed;  // at the prompt
    int signal;         // sent instead, when typed is empty
    int endedBy;        // the signal that ended the child, or 0 for an exit
  } cases[] = {
      {"Ctrl+C", "\x03", 0, SIGINT},
      {"SIGTERM", "", SIGTERM, SIGTERM},
      {"a hangup", "", SIGHUP, SIGHUP},
      {"Ctrl+D", "\x04", 0, 0},
      {"an answer", "Ab3\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int master = -1;
    testing::Pipe start;  // the question waits until the parent has seen the echo on
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
      start.closeWriting();
      start.receive();
      const Status status = obtainOwnerIdentifier(std::nullopt, STDIN_FILENO, STDERR_FILENO, ledger_.path());
      _exit(status.ok() ? 0 : 1);
    }
    start.closeReading();
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios modes{};
    ASSERT_EQ(tcgetattr(slave, &modes), 0);
    ASSERT_TRUE(modes.c_lflag & ECHO) << "echo on before the question";
    start.send('x');
    readTerminal(master, 5000, kOwnerPrompt);
    ASSERT_EQ(tcgetattr(slave, &modes), 0);
    EXPECT_FALSE(modes.c_lflag & ECHO) << "no echo while it is asked";

    if (c.typed.empty()) {
      kill(child, c.signal);
    } else {
      ASSERT_EQ(write(master, c.typed.data(), c.typed.size()), static_cast<ssize_t>(c.typed.size()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.endedBy != 0) {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), c.endedBy);
    } else {
      EXPECT_TRUE(WIFEXITED(status)) << status;
    }
    ASSERT_EQ(tcgetattr(slave, &modes), 0);
    EXPECT_TRUE(modes.c_lflag & ECHO) << "echo back after the question";
    close(slave);
    close(master);
  }
}

// The program itself, started with the identifier in its environment: once
// it runs, neither /proc/PID/environ nor anything else in /proc shows the
// identifier, and the process may not write a core file.
TEST_F(OwnerIdentifier, ARunningProgramKeepsNoIdentifierInItsEnvironment) {
  const char* binary = std::getenv("TALLYKEEPER_BINARY");
  if (binary == nullptr) GTEST_SKIP() << "TALLYKEEPER_BINARY is not set (run through ctest)";
  const std::string identifier = "Zq8w3xV";
  const std::string variable = std::string(kOwnerEnvironmentVariable) + "=" + identifier;
  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(folder_.path().c_str()) != 0) _exit(126);
    // Core files allowed as far as this process may allow them, so that the
    // program's own limit shows.
    rlimit core{RLIM_INFINITY, RLIM_INFINITY};
    if (setrlimit(RLIMIT_CORE, &core) != 0 && getrlimit(RLIMIT_CORE, &core) == 0) {
      core.rlim_cur = core.rlim_max;
      setrlimit(RLIMIT_CORE, &core);
    }
    const char* arguments[] = {binary, nullptr};
    const char* environment[] = {"TERM=xterm-256color", "LANG=C.UTF-8", variable.c_str(), nullptr};
    execve(binary, const_cast<char* const*>(arguments), const_cast<char* const*>(environment));
    _exit(127);
  }
  const std::string shown = readTerminal(master, 20000, "there!");  // the greeting: the screen has started
  EXPECT_NE(shown.find("there!"), std::string::npos) << shown;

  const std::string proc = "/proc/" + std::to_string(child);
  std::ifstream environ(proc + "/environ", std::ios::binary);
  if (environ) {  // a process that is not dumpable keeps even this from other users
    const std::string text(std::istreambuf_iterator<char>(environ), {});
    EXPECT_NE(text.find("TERM=xterm-256color"), std::string::npos) << "the environment was read";
    EXPECT_EQ(text.find(identifier), std::string::npos) << "the identifier is readable in " << proc << "/environ";
  }
  const std::string limits = test::readFile(proc + "/limits");
  const std::string heading = "Max core file size";
  const size_t core = limits.find(heading);
  ASSERT_NE(core, std::string::npos) << limits;
  std::istringstream line(limits.substr(core + heading.size(), limits.find('\n', core) - core - heading.size()));
  std::string soft, hard;
  line >> soft >> hard;
  EXPECT_EQ(soft + " " + hard, "0 0") << "the soft and hard limits of core files";

  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(master);
}


// A folder with a real ledger in it, made under kLedgersOwner.
class OwnerAgainstTheLedger : public ::testing::Test {
 protected:
  static constexpr const char* kLedgersOwner = "Right1";
  void SetUp() override {
    unsetenv(kOwnerEnvironmentVariable);
    ASSERT_TRUE(installOwnerSecret(kLedgersOwner).ok());
    ExpenseFile file(ledger_.path());
    ASSERT_EQ(file.create(), FileCode::None);
    forgetOwnerSecret();
    before_ = testing::folderContents(ledger_.path());
  }
  void TearDown() override {
    unsetenv(kOwnerEnvironmentVariable);
    EXPECT_EQ(testing::folderContents(ledger_.path()), before_) << "the ledger's folder changed";
  }

  ScratchFolder ledger_;
  ScratchFolder elsewhere_;  // the owner files
  std::map<std::string, std::string> before_;
};

// Each wrong answer is told and asked for again; the third ends the
// question with the refusal (exit code 47 for the start-up).
TEST_F(OwnerAgainstTheLedger, TheQuestionAsksAgainForAnIdentifierThatDoesNotOpenTheLedger) {
  const struct {
    const char* name;
    std::vector<std::string> answers;
    bool taken;
  } cases[] = {
      {"right at once", {kLedgersOwner}, true},
      {"right at the second", {"Wrong1", kLedgersOwner}, true},
      {"right at the third", {"Wrong1", "right1", kLedgersOwner}, true},
      {"wrong three times", {"Wrong1", "Wrong2", "Wrong3"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    forgetOwnerSecret();
    Pty pty;
    ASSERT_TRUE(pty.ok());
    Status status;
    std::thread asking([&] { status = obtainOwnerIdentifier(std::nullopt, pty.slave, pty.slave, ledger_.path()); });
    std::string shown;
    for (const std::string& answer : c.answers) {
      shown += readTerminal(pty.master, 5000, kOwnerPrompt);
      pty.type(answer + "\n");
    }
    asking.join();
    shown += readTerminal(pty.master, 200);

    std::string expected = std::string(kOwnerExplanation) + "\r\n";
    for (size_t i = 0; i < c.answers.size(); ++i) {
      expected += std::string(kOwnerPrompt) + "\r\n";
      if (i + 1 < c.answers.size() || !c.taken) expected += std::string(kOwnerNotTheLedgers) + "\r\n";
    }
    EXPECT_EQ(shown, expected);
    if (c.taken) {
      ASSERT_TRUE(status.ok()) << status.error().text;
      EXPECT_TRUE(installedIs(kLedgersOwner));
    } else {
      ASSERT_FALSE(status.ok());
      EXPECT_TRUE(identifierRefusedByLedger(status.error()));
      EXPECT_EQ(status.error().text, kOwnerDoesNotOpenLedger);
      EXPECT_FALSE(hasOwnerSecret());
    }
  }
}

// From a file or the environment there is nobody to ask again: refused at
// once, by the opening of a command's ledger too (exit code 47), and by
// the built program's every command with one line on standard error.
TEST_F(OwnerAgainstTheLedger, AnIdentifierGivenThatDoesNotOpenTheLedgerIsRefusedAtOnce) {
  const std::string wrongFile = elsewhere_.file("wrong");
  const std::string rightFile = elsewhere_.file("right");
  test::writeFile(wrongFile, "Wrong1\n");
  test::writeFile(rightFile, std::string(kLedgersOwner) + "\n");

  const Status fromFile = obtainOwnerIdentifier(wrongFile, ledger_.path());
  ASSERT_FALSE(fromFile.ok());
  EXPECT_TRUE(identifierRefusedByLedger(fromFile.error()));
  EXPECT_EQ(fromFile.error().text, kOwnerDoesNotOpenLedger);
  EXPECT_FALSE(hasOwnerSecret());
  setenv(kOwnerEnvironmentVariable, "Wrong1", 1);
  const Status fromEnvironment = obtainOwnerIdentifier(std::nullopt, ledger_.path());
  ASSERT_FALSE(fromEnvironment.ok());
  EXPECT_TRUE(identifierRefusedByLedger(fromEnvironment.error()));
  EXPECT_FALSE(hasOwnerSecret());
  setenv(kOwnerEnvironmentVariable, kLedgersOwner, 1);
  EXPECT_TRUE(obtainOwnerIdentifier(std::nullopt, ledger_.path()).ok());
  EXPECT_TRUE(obtainOwnerIdentifier(rightFile, ledger_.path()).ok());

  for (const LedgerUse use : {LedgerUse::Read, LedgerUse::Write}) {
    CommandLedger ledger(ledger_.path());
    const std::optional<CommandRefusal> refused = openLedgerForCommand(ledger, use, wrongFile);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->exitCode, kExitInvalidDeclaration);
    EXPECT_EQ(refused->reason, kOwnerDoesNotOpenLedger);
    EXPECT_FALSE(ledger.file.isOpen());
  }

  SKIP_WITHOUT_PROGRAM();
  test::writeFile(elsewhere_.file("rows.csv"), "Date,Time,Category,Description,Amount\n"
                                                       "2026-12-22,07:49:45,Groceries,Weekly shop,87.45\n");
  const std::string commands[] = {"report summary-by-category", "export",
                                  "import '" + elsewhere_.file("rows.csv") + "'", "add Food Bread 2.50"};
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const test::CommandRun run =
        test::runShell(ledger_.path(), "\"$TK\" " + command + " --owner-file '" + wrongFile + "' </dev/null");
    EXPECT_EQ(run.exitCode, 47) << run;
    EXPECT_EQ(run.error, std::string("tallykeeper: ") + kOwnerDoesNotOpenLedger + "\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace tk
