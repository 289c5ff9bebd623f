// Finds the owner identifier of the run: an owner file, the environment or
// a question at the terminal, hands it to the owner secret and checks it
// against the ledger in the folder.
#include "app/owner_identifier.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "app/ledger_files.h"
#include "platform/storage/ledger_swap.h"
#include "platform/storage/owner_check.h"
#include "platform/storage/owner_secret.h"
#include "platform/values/fixed_text.h"

namespace tk {
namespace {

// Room for a line well past 7 characters, so that a long value is seen as
// long (and refused) rather than cut at the buffer's end.
constexpr size_t kLineCapacity = 256;

constexpr const char* kNoGuardedMemory = "No guarded memory is left for the owner identifier.";

// ---- Rules for every source --------------------------------------------------

bool holdsControlCharacter(std::string_view identifier) {
  for (const char c : identifier) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

// `overflow`: the value did not fit the buffer that holds it.
Status install(const SecretBuffer& identifier, bool overflow) {
  if (holdsControlCharacter(identifier.view())) return Error{FileCode::None, kOwnerIdentifierControlCharacter};
  if (overflow) return Error{FileCode::None, kOwnerIdentifierTooLong};
  return installOwnerSecret(identifier.view());
}

std::string dataFileIn(const std::string& folder) { return folder + "/" + dataFileName(tallysDeclaration().label); }

// True when the installed identifier certainly does not open the folder's
// ledger; false also when there is none, or when the check cannot tell.
bool ledgerRefuses(const std::string& folder) {
  return checkOwnerIdentifier(dataFileIn(folder)) == OwnerCheck::DoesNotOpen;
}

Error refusedByLedger() {
  forgetOwnerSecret();
  return Error{FileCode::InvalidRecordDeclaration, kOwnerDoesNotOpenLedger};
}

// A value from the owner file or the environment: there is no asking
// again, so one that does not open the ledger is refused at once.
Status installChecked(const SecretBuffer& identifier, bool overflow, const std::string& ledgerFolder) {
  if (Status installed = install(identifier, overflow); !installed) return installed;
  if (ledgerRefuses(ledgerFolder)) return refusedByLedger();
  return Status{};
}

// ---- The environment ------------------------------------------------------------

// Copies the variable's value into `value` and wipes every copy of it where
// it stands, the process's initial environment included, then removes the
// variable. Returns false when it is not set.
bool takeFromEnvironment(SecretBuffer& value, bool& overflow) {
  const std::string_view name = kOwnerEnvironmentVariable;
  bool found = false;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.size() <= name.size() || text.substr(0, name.size()) != name || text[name.size()] != '=') continue;
    char* bytes = *entry + name.size() + 1;
    const size_t length = ::strlen(bytes);
    if (!found) {
      for (size_t i = 0; i < length; ++i) {
        if (!value.append(bytes[i])) overflow = true;
      }
      found = true;
    }
    ::explicit_bzero(bytes, length);
  }
  ::unsetenv(kOwnerEnvironmentVariable);
  return found;
}

// ---- The owner file -------------------------------------------------------------

Error unreadable(const std::string& path, int error) {
  return Error{FileCode::None, "The owner file " + path + " cannot be read: " + ::strerror(error) + "."};
}

// The first line of a regular file, read without waiting: a FIFO or a
// device is refused before a byte is read, and no more than
// kOwnerFileReadLimit bytes are read in any case. `overflow`: the line did
// not end within them.
Status readOwnerFile(const std::string& path, SecretBuffer& line, bool& overflow) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return unreadable(path, errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    return unreadable(path, error);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    return Error{FileCode::None, "The owner file " + path + " is not a regular file. Give a file that holds the identifier "
                                               "on its first line."};
  }
  if (!line.ok()) {
    ::close(fd);
    return Error{FileCode::None, kNoGuardedMemory};
  }
  overflow = false;
  bool ended = false;  // by a line feed or the end of the file
  for (size_t read = 0; read < kOwnerFileReadLimit && !ended;) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return unreadable(path, error);
    }
    if (n == 0 || c == '\n') {
      ended = true;
      break;
    }
    ++read;
    line.append(c);
  }
  ::close(fd);
  if (!ended) overflow = true;  // a first line of kOwnerFileReadLimit bytes or more
  if (!overflow && line.size() > 0 && line.view().back() == '\r') line.removeLast();
  return Status{};
}

Status fromOwnerFile(const std::string& path, const std::string& ledgerFolder) {
  SecretBuffer line(kOwnerFileReadLimit);
  bool overflow = false;
  if (Status read = readOwnerFile(path, line, overflow); !read) return read;
  return installChecked(line, overflow, ledgerFolder);  // an empty file gives an empty identifier
}

// ---- The question at the terminal ------------------------------------------------

// While the question runs, a signal that ends the program (Ctrl+C, Ctrl+\,
// a hangup, SIGTERM) first puts the terminal's modes back; then it ends the
// program as it would have.
constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr size_t kEndingSignalCount = std::size(kEndingSignals);
int gQuietInput = -1;
termios gSpeakingModes{};
struct sigaction gPreviousActions[kEndingSignalCount];
bool gCaught[kEndingSignalCount] = {};

void restoreModesAndEnd(int signal) {
  ::tcsetattr(gQuietInput, TCSANOW, &gSpeakingModes);
  for (size_t i = 0; i < kEndingSignalCount; ++i) {
    if (kEndingSignals[i] == signal) ::sigaction(signal, &gPreviousActions[i], nullptr);
  }
  ::raise(signal);  // delivered as the handler returns, under the previous action
}

// Echo off (the end of the line still shows) for as long as it lives.
class QuietTerminal {
 public:
  explicit QuietTerminal(int input) {
    if (::tcgetattr(input, &gSpeakingModes) != 0) return;
    quiet_ = true;
    gQuietInput = input;
    struct sigaction action {};
    action.sa_handler = restoreModesAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
    for (size_t i = 0; i < kEndingSignalCount; ++i) {
      ::sigaction(kEndingSignals[i], nullptr, &gPreviousActions[i]);
      gCaught[i] = gPreviousActions[i].sa_handler != SIG_IGN;  // an ignored signal stays ignored
      if (gCaught[i]) ::sigaction(kEndingSignals[i], &action, nullptr);
    }
    termios quiet = gSpeakingModes;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(input, TCSANOW, &quiet);
  }
  ~QuietTerminal() {
    if (!quiet_) return;
    ::tcsetattr(gQuietInput, TCSANOW, &gSpeakingModes);
    for (size_t i = 0; i < kEndingSignalCount; ++i) {
      if (gCaught[i]) ::sigaction(kEndingSignals[i], &gPreviousActions[i], nullptr);
    }
  }
  QuietTerminal(const QuietTerminal&) = delete;
  QuietTerminal& operator=(const QuietTerminal&) = delete;

 private:
  bool quiet_ = false;
};

void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// Asks once: the prompt, then one line without echo into `answer` (without
// its end, and without a carriage return before it). Sets `overflow` when
// the line did not fit.
Status ask(int input, int output, std::string_view prompt, SecretBuffer& answer, bool& overflow) {
  QuietTerminal quiet(input);
  writeAll(output, prompt);
  bool any = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(input, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{FileCode::None, "The owner identifier could not be read from the terminal."};
    if (n == 0) break;
    any = true;
    if (c == '\n') break;
    if (!answer.append(c)) overflow = true;
  }
  if (!any) return Error{FileCode::None, "No owner identifier was given."};
  if (!overflow && answer.size() > 0 && answer.view().back() == '\r') answer.removeLast();
  return Status{};
}

// A swap of the ledger's files that a crash interrupted leaves a ledger,
// even while its data file is away; an empty data file is none.
bool holdsNoLedger(const std::string& folder) { return !ledgerIsPresent(tallysDeclaration(), folder); }

// One answer to the question, refused as every source's value would be.
Status askOnce(int input, int output, std::string_view prompt, SecretBuffer& answer) {
  bool overflow = false;
  if (Status asked = ask(input, output, prompt, answer, overflow); !asked) return asked;
  if (holdsControlCharacter(answer.view())) return Error{FileCode::None, kOwnerIdentifierControlCharacter};
  if (overflow) return Error{FileCode::None, kOwnerIdentifierTooLong};
  return Status{};
}

// The second typing of a new identifier, into `second`: refused with
// `differ` unless it is the first one (trailing blanks aside).
Status confirmTyped(int input, int output, std::string_view prompt, const SecretBuffer& first, SecretBuffer& second,
                    const char* differ) {
  bool overflow = false;
  if (Status asked = ask(input, output, prompt, second, overflow); !asked) return asked;
  if (overflow || trimRight(first.view()) != trimRight(second.view())) return Error{FileCode::None, differ};
  return Status{};
}

// A new ledger is enciphered under what is typed now, for good: a typing
// error would lock the owner out of it, so it is typed twice.
Status forNewLedger(int input, int output) {
  SecretBuffer first(kLineCapacity);
  SecretBuffer second(kLineCapacity);
  if (!first.ok() || !second.ok()) return Error{FileCode::None, kNoGuardedMemory};
  if (Status asked = askOnce(input, output, kOwnerPrompt, first); !asked) return asked;
  if (Status same = confirmTyped(input, output, kOwnerConfirmPrompt, first, second, kOwnerIdentifiersDiffer); !same) {
    return same;
  }
  return install(first, false);
}

// The ledger is there: asked until an answer does not fail to open it, at
// most kOwnerQuestions times.
Status forLedger(int input, int output, const std::string& ledgerFolder) {
  for (int question = 1;; ++question) {
    SecretBuffer answer(kLineCapacity);
    if (!answer.ok()) return Error{FileCode::None, kNoGuardedMemory};
    if (Status asked = askOnce(input, output, kOwnerPrompt, answer); !asked) return asked;
    if (Status installed = install(answer, false); !installed) return installed;
    if (!ledgerRefuses(ledgerFolder)) return Status{};
    writeAll(output, std::string(kOwnerNotTheLedgers) + "\n");
    if (question == kOwnerQuestions) return refusedByLedger();
  }
}

Status fromTerminal(int input, int output, const std::string& ledgerFolder) {
  writeAll(output, std::string(kOwnerExplanation) + "\n");
  return holdsNoLedger(ledgerFolder) ? forNewLedger(input, output) : forLedger(input, output, ledgerFolder);
}

// The rules of every identifier, for one that is not installed: no control
// character, not too long, not empty.
Status checkNewIdentifier(const SecretBuffer& identifier, bool overflow) {
  if (holdsControlCharacter(identifier.view())) return Error{FileCode::None, kOwnerIdentifierControlCharacter};
  if (overflow) return Error{FileCode::None, kOwnerIdentifierTooLong};
  return checkIdentifierRules(identifier.view());
}

Status copyInto(const SecretBuffer& from, SecretBuffer& to) {
  for (const char c : from.view()) {
    if (!to.append(c)) return Error{FileCode::None, kOwnerIdentifierTooLong};
  }
  return Status{};
}

// The question goes where the user sees it: standard error, unless only
// standard output is the terminal.
int questionOutput() { return !::isatty(STDERR_FILENO) && ::isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDERR_FILENO; }

}  // namespace

Status obtainOwnerIdentifier(const std::optional<std::string>& ownerFile, int terminalInput, int terminalOutput,
                             const std::string& ledgerFolder) {
  // Taken out of the environment whichever source wins: not wanted, not to
  // be read in /proc, and not to be inherited.
  SecretBuffer fromEnvironment(kLineCapacity);
  bool environmentOverflow = false;
  const bool inEnvironment = takeFromEnvironment(fromEnvironment, environmentOverflow);
  if (ownerFile) return fromOwnerFile(*ownerFile, ledgerFolder);
  if (inEnvironment) {
    if (!fromEnvironment.ok()) return Error{FileCode::None, kNoGuardedMemory};
    return installChecked(fromEnvironment, environmentOverflow, ledgerFolder);
  }
  if (::isatty(terminalInput)) return fromTerminal(terminalInput, terminalOutput, ledgerFolder);
  return Error{FileCode::None, std::string("No owner identifier: set ") + kOwnerEnvironmentVariable +
                      ", give --owner-file FILE, or start the program at a terminal."};
}

Status obtainOwnerIdentifier(const std::optional<std::string>& ownerFile, const std::string& ledgerFolder) {
  return obtainOwnerIdentifier(ownerFile, STDIN_FILENO, questionOutput(), ledgerFolder);
}

Status obtainNewOwnerIdentifier(const std::optional<std::string>& newOwnerFile, int terminalInput, int terminalOutput,
                                SecretBuffer& identifier) {
  SecretBuffer first(kLineCapacity);
  SecretBuffer second(kLineCapacity);
  if (!first.ok() || !second.ok() || !identifier.ok()) return Error{FileCode::None, kNoGuardedMemory};
  bool overflow = false;
  if (newOwnerFile) {
    if (Status read = readOwnerFile(*newOwnerFile, first, overflow); !read) return read;
    if (Status usable = checkNewIdentifier(first, overflow); !usable) return usable;
    return copyInto(first, identifier);
  }
  if (!::isatty(terminalInput)) {
    return Error{FileCode::None, "No new owner identifier: give --new-owner-file FILE, or run the command at a terminal."};
  }
  if (Status asked = ask(terminalInput, terminalOutput, kNewOwnerPrompt, first, overflow); !asked) return asked;
  if (Status usable = checkNewIdentifier(first, overflow); !usable) return usable;
  if (Status same = confirmTyped(terminalInput, terminalOutput, kNewOwnerConfirmPrompt, first, second,
                                 kNewOwnerIdentifiersDiffer);
      !same) {
    return same;
  }
  return copyInto(first, identifier);
}

Status obtainNewOwnerIdentifier(const std::optional<std::string>& newOwnerFile, SecretBuffer& identifier) {
  return obtainNewOwnerIdentifier(newOwnerFile, STDIN_FILENO, questionOutput(), identifier);
}

}  // namespace tk
