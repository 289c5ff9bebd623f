// Opening the expense file, with its recovery.
#include "app/open_data_file.h"

#include <string>

#include "app/message_window.h"

namespace tk {
namespace {

// The codes with which a rebuild fails because another program has the
// file open; any other code is the real cause and is shown as it is.
bool heldByOthers(FileCode code) {
  return code == FileCode::ExclusiveAccessRequired || code == FileCode::SharingViolation;
}

}  // namespace

FileErrorReport lastFileError(ExpenseFile& file) {
  return FileErrorReport{file.errorCode(), file.failedFileName()};
}

void OpenDataFile(Session& session) {
  ExpenseFile& file = session.expenses;
  // Every message names the expense file by its label, which stands for the
  // data file and its key files alike, whether the file is open or not.
  const std::string name = tallysDeclaration().label;

  FileCode code = file.open(AccessMode::Shared);
  if (code == FileCode::None || code == FileCode::FileAlreadyOpen) return;

  if (code == FileCode::FileNotFound) {
    if (file.create() == FileCode::None) code = file.open(AccessMode::Shared);
    if (code == FileCode::None) return;
    code = file.errorCode();
  }

  if (code == FileCode::KeyFileMustBeRebuilt) {
    ShowMessage(session, name + " Key file is invalid", "", "Press OK to rebuild keyfile");
    const FileCode exclusive = file.open(AccessMode::Exclusive);
    if (exclusive == FileCode::None || exclusive == FileCode::KeyFileMustBeRebuilt) file.buildKeys();
    if (const FileCode rebuilt = file.errorCode(); rebuilt != FileCode::None) {
      ShowMessage(session, name + " The file cannot be repaired",
                  heldByOthers(rebuilt) ? "while other stations are using it" : quoteAsCode(rebuilt),
                  "Press OK to return to DOS");
      EndProgram(session, kExitKeysCannotBeRebuilt);
    }
    file.close();
    if (file.open(AccessMode::Shared) == FileCode::None) return;
    code = file.errorCode();
  }

  if (code == FileCode::InvalidRecordDeclaration) {
    ShowMessage(session, "Error accessing: " + name, quoteAsCode(code), "Press OK to return to DOS");
    EndProgram(session, kExitInvalidDeclaration);
  }

  ShowFileError(session.windows, lastFileError(file), name + " File could not be opened");
  EndProgram(session, 0);
}

}  // namespace tk
