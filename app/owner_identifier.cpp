// Finds the owner identifier of the run: an owner file, the environment or
// a question at the terminal, and hands it to the owner secret.
#include "app/owner_identifier.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/storage/owner_secret.h"

namespace tk {
namespace {

// Room for a line well past 7 characters, so that a long value is seen as
// long (and refused) rather than cut at the buffer's end.
constexpr size_t kLineCapacity = 256;

enum class LineRead { Line, Nothing, Failed };

// Reads one line (without its end, and without a carriage return before
// it) from `fd` into `line`. Sets `overflow` when the line did not fit.
LineRead readLine(int fd, SecretBuffer& line, bool& overflow) {
  overflow = false;
  bool any = false;
  for (;;) {
    char c = 0;
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LineRead::Failed;
    if (n == 0) break;
    any = true;
    if (c == '\n') break;
    if (!line.append(c)) overflow = true;
  }
  if (!overflow && line.size() > 0 && line.view().back() == '\r') line.removeLast();
  return any ? LineRead::Line : LineRead::Nothing;
}

Status installFrom(const SecretBuffer& line, bool overflow) {
  if (overflow) return Error{0, kOwnerIdentifierTooLong};
  return installOwnerSecret(line.view());
}

Error unreadable(const std::string& path, int error) {
  return Error{0, "The owner file " + path + " cannot be read: " + std::strerror(error) + "."};
}

Status fromOwnerFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return unreadable(path, errno);
  SecretBuffer line(kLineCapacity);
  if (!line.ok()) {
    ::close(fd);
    return Error{0, "No guarded memory is left for the owner identifier."};
  }
  bool overflow = false;
  LineRead read = readLine(fd, line, overflow);
  int error = errno;
  ::close(fd);
  if (read == LineRead::Failed) return unreadable(path, error);
  return installFrom(line, overflow);  // an empty file gives an empty identifier
}

Status fromEnvironment(const char* value) {
  Status installed = installOwnerSecret(value);
  ::unsetenv(kOwnerEnvironmentVariable);
  return installed;
}

void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

Status fromTerminal(int input, int output) {
  SecretBuffer line(kLineCapacity);
  if (!line.ok()) return Error{0, "No guarded memory is left for the owner identifier."};
  termios saved{};
  bool restore = ::tcgetattr(input, &saved) == 0;
  if (restore) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;  // the end of the line still shows
    ::tcsetattr(input, TCSANOW, &quiet);
  }
  writeAll(output, kOwnerPrompt);
  bool overflow = false;
  LineRead read = readLine(input, line, overflow);
  if (restore) ::tcsetattr(input, TCSANOW, &saved);
  if (read != LineRead::Line) return Error{0, "No owner identifier was given."};
  return installFrom(line, overflow);
}

}  // namespace

Status obtainOwnerIdentifier(const std::optional<std::string>& ownerFile, int terminalInput,
                             int terminalOutput) {
  if (ownerFile) {
    ::unsetenv(kOwnerEnvironmentVariable);  // not wanted, and not to be inherited
    return fromOwnerFile(*ownerFile);
  }
  if (const char* value = std::getenv(kOwnerEnvironmentVariable)) return fromEnvironment(value);
  if (::isatty(terminalInput)) return fromTerminal(terminalInput, terminalOutput);
  return Error{0, std::string("No owner identifier: set ") + kOwnerEnvironmentVariable +
                      ", give --owner-file FILE, or start the program at a terminal."};
}

Status obtainOwnerIdentifier(const std::optional<std::string>& ownerFile) {
  // The question goes where the user sees it: standard error, unless only
  // standard output is the terminal.
  int output = !::isatty(STDERR_FILENO) && ::isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDERR_FILENO;
  return obtainOwnerIdentifier(ownerFile, STDIN_FILENO, output);
}

}  // namespace tk
