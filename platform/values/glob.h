// Globs, letter case aside: "*" stands for any run of characters, "?" for
// any one, every other character for itself (ASCII letters matching either
// case). The DOS file masks of the file chooser and the category rules of
// the import both match this way.
#pragma once

#include <string_view>

namespace tk {

// True when `pattern` matches all of `text`. Linear in the text for each
// "*" of the pattern, so never worse than their product.
bool globMatches(std::string_view pattern, std::string_view text);

}  // namespace tk
