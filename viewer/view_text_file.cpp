// The text file viewer: still to come; shows nothing yet.
#include "viewer/view_text_file.h"

namespace tk {

void ViewTextFile(Session& /*session*/) {}

}  // namespace tk
