// Finding a program the way a shell would, without running one: a name
// with a "/" is taken as it stands, any other is looked up in the folders
// of PATH in order. Empty PATH entries (the current folder) are skipped, so
// that a program lying in the ledger's folder is never picked up by chance.
#pragma once

#include <optional>
#include <string>

namespace tk {

// The path of the executable regular file that `program` names, or
// nothing. `pathVariable` is PATH's value; unset, "/bin:/usr/bin" applies.
std::optional<std::string> findProgram(const std::string& program, const std::optional<std::string>& pathVariable);

}  // namespace tk
