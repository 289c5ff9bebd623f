// Serial line settings for raw output.
#include "platform/system/serial_line.h"

#include <termios.h>

#include <cerrno>

#include "platform/values/file_code.h"

namespace tk {

// Clears OPOST so that the terminal driver passes bytes on unchanged, with no newline turned into
// CR LF; a descriptor without terminal settings is left alone and counts as success.
Status turnOffOutputProcessing(int descriptor) {
  struct termios settings {};
  if (tcgetattr(descriptor, &settings) != 0) return Status::success();
  if ((settings.c_oflag & OPOST) == 0) return Status::success();
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  if (tcsetattr(descriptor, TCSANOW, &settings) != 0) return fileError(fileCodeOfErrno(errno));
  return Status::success();
}

}  // namespace tk
