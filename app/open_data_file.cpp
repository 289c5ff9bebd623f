// Opening the expense file, with its recovery.
#include "app/open_data_file.h"

#include <string>

#include "app/message_window.h"

namespace tk {
FileErrorReport lastFileError(ExpenseFile& file) {
  return FileErrorReport{file.errorCode(), file.failedFileName()};
}

void OpenDataFile(Session& session) {
  ExpenseFile& file = session.expenses;
  MessageText& message = session.messageText;

  FileCode code = file.open(kAccessShared);
  if (code == FileCode::None || code == FileCode::FileAlreadyOpen) return;

  if (code == FileCode::FileNotFound) {
    if (file.create() == FileCode::None) code = file.open(kAccessShared);
    if (code == FileCode::None) return;
    code = file.errorCode();
  }

  if (code == FileCode::KeyFileMustBeRebuilt) {
    message.line1 = file.name() + " Key file is invalid";
    message.line3 = "Press OK to rebuild keyfile";
    ShowMessage(session.windows, message);
    const FileCode exclusive = file.open(kAccessExclusive);
    if (exclusive == FileCode::None || exclusive == FileCode::KeyFileMustBeRebuilt) file.buildKeys();
    if (file.errorCode() != FileCode::None) {
      message.line1 = file.name() + " The file cannot be repaired";
      message.line2 = "while other stations are using it";
      message.line3 = "Press OK to return to DOS";
      ShowMessage(session.windows, message);
      EndProgram(session, kExitKeysCannotBeRebuilt);
    }
    file.close();
    if (file.open(kAccessShared) == FileCode::None) return;
    code = file.errorCode();
  }

  if (code == FileCode::InvalidRecordDeclaration) {
    message.line1 = "Error accessing: " + file.name();
    message.line2 = quoteAsCode(code);
    message.line3 = "Press OK to return to DOS";
    ShowMessage(session.windows, message);
    EndProgram(session, kExitInvalidDeclaration);
  }

  ShowFileError(session.windows, lastFileError(file), file.name() + " File could not be opened");
  EndProgram(session, 0);
}

}  // namespace tk
