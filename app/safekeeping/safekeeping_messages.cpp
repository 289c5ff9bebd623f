// The wording of the safekeeping commands.
#include "app/safekeeping/safekeeping_messages.h"

#include "app/commands/command_line.h"
#include "app/commands/command_messages.h"
#include "app/commands/progress_line.h"
#include "app/open_data_file.h"
#include "platform/values/quoted_text.h"

namespace tk {

// Turns check results and file codes into the words and exit codes that the safekeeping commands
// share. The problem lines are returned and not printed, so that each command can put its own
// words before them. A refusal given as an Error is split into its text and file code and passed
// to the other form, which says the line and then answers with the exit code. Folder names are
// escaped before they enter a message.
std::vector<std::string> problemLines(const LedgerCheck& check) {
  std::vector<std::string> lines;
  for (const LedgerProblem& problem : check.problems) {
    lines.push_back(problem.file + ": " + (problem.place.empty() ? "" : problem.place + ": ") + problem.what);
  }
  for (const LedgerCheck::More& more : check.moreProblems) {
    const char* problems = more.count == 1 ? " more problem" : " more problems";
    lines.push_back(more.file + ": and " + groupedCount(more.count) + problems);
  }
  return lines;
}

int exitCodeOf(FileCode code) {
  if (code == FileCode::KeyFileMustBeRebuilt) return kExitKeysCannotBeRebuilt;
  if (code == FileCode::InvalidRecordDeclaration) return kExitInvalidDeclaration;
  return kExitRefused;
}

int refuseWith(std::string_view command, std::string_view what, FileCode code) {
  say(std::string(command) + ": " + std::string(what) + ": " + quoteAsCode(code));
  return exitCodeOf(code);
}

int refuseWith(std::string_view command, const Error& error) {
  return refuseWith(command, error.text, fileCodeOf(error));
}

std::string folderText(const std::string& folder) { return escapedText(folder); }

}  // namespace tk
