// Writing CSV fields and lines.
#include "app/exchange/csv_writer.h"

namespace tk {

namespace {

bool needsQuotes(std::string_view field) {
  for (char c : field)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

}  // namespace

void appendCsvField(std::string& out, std::string_view field) {
  // Nothing in a plain field needs escaping, so it goes out whole, and an empty field adds no
  // bytes.
  if (!needsQuotes(field)) {
    out.append(field);
    return;
  }
  out += '"';
  for (char c : field) {
    // An inner quote goes out twice: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendCsvLine(std::string& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view field : fields) {
    // The comma goes before each field but the first, so none trails the last.
    if (!first) out += ',';
    first = false;
    appendCsvField(out, field);
  }
  out += '\n';
}

}  // namespace tk
