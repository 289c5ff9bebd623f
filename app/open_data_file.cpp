// Opening the expense file, with its recovery.
#include "app/open_data_file.h"

#include <string>

#include "app/message_window.h"

namespace tk {
FileErrorReport lastFileError(ExpenseFile& file) {
  return FileErrorReport{file.errorCode(), std::string(file.errorText()), file.failedFileName()};
}

void OpenDataFile(Session& session) {
  ExpenseFile& file = session.expenses;
  MessageText& message = session.messageText;

  int code = file.open(kAccessShared);
  if (code == 0 || code == 52) return;

  if (code == 2) {
    if (file.create() == 0) code = file.open(kAccessShared);
    if (code == 0) return;
    code = file.errorCode();
  }

  if (code == 46) {
    message.line1 = file.name() + " Key file is invalid";
    message.line3 = "Press OK to rebuild keyfile";
    ShowMessage(session.windows, message);
    const int exclusive = file.open(kAccessExclusive);
    if (exclusive == 0 || exclusive == 46) file.buildKeys();
    if (file.errorCode() != 0) {
      message.line1 = file.name() + " The file cannot be repaired";
      message.line2 = "while other stations are using it";
      message.line3 = "Press OK to return to DOS";
      ShowMessage(session.windows, message);
      EndProgram(session, kExitKeysCannotBeRebuilt);
    }
    file.close();
    if (file.open(kAccessShared) == 0) return;
    code = file.errorCode();
  }

  if (code == 47) {
    message.line1 = "Error accessing: " + file.name();
    message.line2 = "Code: " + std::to_string(code) + " " + std::string(file.errorText());
    message.line3 = "Press OK to return to DOS";
    ShowMessage(session.windows, message);
    EndProgram(session, kExitInvalidDeclaration);
  }

  ShowFileError(session.windows, lastFileError(file), file.name() + " File could not be opened");
  EndProgram(session, 0);
}

}  // namespace tk
