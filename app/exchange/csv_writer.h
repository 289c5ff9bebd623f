// Writing CSV text (RFC 4180): fields separated by commas, each line ended
// by LF; a field that holds a comma, a quote, a CR or an LF is quoted, its
// quotes doubled. Every other field is written as it is.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tk {

// Appends one field, quoted when it must be.
void appendCsvField(std::string& out, std::string_view field);

// Appends a whole line: the fields, commas between them, and LF.
void appendCsvLine(std::string& out, std::initializer_list<std::string_view> fields);

}  // namespace tk
