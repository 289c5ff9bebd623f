// Support for the tests that run the built program: as a command in a
// ledger folder (the owner identifier in a file there), or in any shell
// line, with what it printed and its exit code. Files are read and written
// with file_bytes.h.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/file_bytes.h"

namespace tk::test {

struct CommandRun {
  int exitCode = -1;
  std::string out;
  std::string error;
};

inline const char* kOwnerFileName = "owner.txt";

// The built program, or "" when the tests do not run through ctest.
inline std::string programPath() {
  const char* binary = std::getenv("TALLYKEEPER_BINARY");
  return binary == nullptr ? "" : binary;
}

#define SKIP_WITHOUT_PROGRAM()                                                         \
  if (::tk::test::programPath().empty()) GTEST_SKIP() << "TALLYKEEPER_BINARY is not set (run through ctest)"

// Writes the owner identifier `owner` into the folder's owner file.
inline void writeOwnerFile(const std::string& folder, const std::string& owner) {
  writeFile(folder + "/" + kOwnerFileName, owner + "\n");
}

// Runs the shell line `line` in `folder`, its standard output and error
// kept. The line finds the built program as "$TK" and the option that names
// the folder's owner file as $OWNER; its own redirections come after the
// ones that keep what it prints ("... >&-" closes standard output).
inline CommandRun runShell(const std::string& folder, const std::string& line) {
  CommandRun run;
  const std::string out = folder + "/.out", error = folder + "/.err";
  const std::string command = "cd '" + folder + "' && TK='" + programPath() + "' && OWNER='--owner-file " +
                              kOwnerFileName + "' && { " + line + "\n} >'" + out + "' 2>'" + error + "'";
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readFile(out);
  run.error = readFile(error);
  std::remove(out.c_str());
  std::remove(error.c_str());
  return run;
}

// Runs `tallykeeper ARGUMENTS --owner-file owner.txt REDIRECTIONS` in
// `folder`, with no standard input. The arguments and redirections are put
// into the shell line as they are.
inline CommandRun runProgram(const std::string& folder, const std::string& arguments,
                             const std::string& redirections = "") {
  return runShell(folder, "\"$TK\" " + arguments + " $OWNER </dev/null " + redirections);
}

inline std::ostream& operator<<(std::ostream& stream, const CommandRun& run) {
  return stream << "exit " << run.exitCode << "\n--- out\n" << run.out << "--- error\n" << run.error;
}

}  // namespace tk::test
