// Ending the program through the session.
#include "app/session.h"

#include <cstdlib>

namespace tk {

void EndProgram(Session& session, int exitCode) {
  if (session.endProgram) session.endProgram(exitCode);
  std::exit(exitCode);  // an ending that returned must still end the program
}

}  // namespace tk
