// Opening a subcommand's input.
#include "app/commands/command_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>

#include "platform/values/file_code.h"
#include "platform/values/quoted_text.h"

namespace tk {
namespace {

// The descriptor that "-", "/dev/stdin" or "/dev/fd/N" hands over, or nothing.
std::optional<int> handedOver(std::string_view path) {
  if (path == "-" || path == "/dev/stdin") return STDIN_FILENO;
  constexpr std::string_view kDescriptors = "/dev/fd/";
  if (!path.starts_with(kDescriptors)) return std::nullopt;
  const std::string_view digits = path.substr(kDescriptors.size());
  int descriptor = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), descriptor);
  // The whole rest must be one number: "/dev/fd/3" gives 3, while "/dev/fd/" and "/dev/fd/3x" give
  // nothing and are then tried as ordinary paths.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (::fcntl(descriptor, F_GETFD) < 0) return std::nullopt;  // not open: the name fails as a file
  return descriptor;
}

// The code goes into the text, and the Error's own code stays None, so a caller learns the cause
// from the text alone.
Error cannotRead(const std::string& name, FileCode code) { return Error{FileCode::None, name + " cannot be read: " + quoteAsError(code)}; }

Error notAFile(const std::string& name) {
  return Error{FileCode::None, name + " is not a regular file; give - to read standard input"};
}

}  // namespace

Result<CommandInput> CommandInput::open(const std::string& path) {
  const std::string name = escapedText(path);
  // Not owned: the descriptor was open before this object existed, so the destructor leaves it
  // open.
  if (const std::optional<int> descriptor = handedOver(path)) return CommandInput(*descriptor, false, name);

  struct stat named {};
  // stat follows symbolic links, so a link to a regular file passes.
  if (::stat(path.c_str(), &named) != 0) return cannotRead(name, fileCodeOfErrno(errno));
  if (!S_ISREG(named.st_mode)) return notAFile(name);
  // Non-blocking, so that a FIFO put there since the check cannot hold the
  // command; what was opened is checked again.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return cannotRead(name, fileCodeOfErrno(errno));
  struct stat opened {};
  // Asks about the descriptor, not the path, so the answer holds for the very file that will be
  // read even if the name now leads elsewhere. errno is not used here: both failures give the same
  // reason.
  if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(descriptor);
    return notAFile(name);
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return CommandInput(descriptor, true, name);
}

CommandInput::~CommandInput() {
  if (owned_ && descriptor_ >= 0) ::close(descriptor_);
}

CommandInput::CommandInput(CommandInput&& other) noexcept
    : descriptor_(other.descriptor_), owned_(other.owned_), name_(std::move(other.name_)) {
  // Without this the moved-from object would close the descriptor when destroyed, while the new
  // one still reads from it.
  other.descriptor_ = -1;
  other.owned_ = false;
}

}  // namespace tk
