// Reading CSV records out of a whole text.
#include "app/exchange/csv_reader.h"

#include <algorithm>

namespace tk {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

CsvReader::CsvReader(std::string_view text) : text_(text) {
  if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) at_ = kByteOrderMark.size();
}

void CsvReader::skipRestOfLine() {
  const size_t end = text_.find('\n', at_);
  at_ = end == std::string_view::npos ? text_.size() : end + 1;
  if (end != std::string_view::npos) ++line_;
}

bool CsvReader::next(CsvRecord& record) {
  // Lines with nothing on them are no records.
  for (;;) {
    if (at_ < text_.size() && text_[at_] == '\n') {
      ++at_;
    } else if (text_.substr(at_, 2) == "\r\n") {
      at_ += 2;
    } else {
      break;
    }
    ++line_;
  }
  if (at_ >= text_.size()) return false;

  record.line = line_;
  record.problem.clear();
  size_t used = 0;
  auto newField = [&]() -> std::string& {
    if (used == record.fields.size()) record.fields.emplace_back();
    std::string& field = record.fields[used++];
    field.clear();
    return field;
  };
  auto finish = [&](std::string problem) {
    record.fields.resize(used);
    record.problem = std::move(problem);
    return true;
  };

  for (;;) {
    std::string& field = newField();
    if (at_ < text_.size() && text_[at_] == '"') {
      ++at_;
      for (;;) {
        const size_t quote = text_.find('"', at_);
        const size_t end = quote == std::string_view::npos ? text_.size() : quote;
        const std::string_view part = text_.substr(at_, end - at_);
        line_ += static_cast<int>(std::count(part.begin(), part.end(), '\n'));
        field.append(part);
        if (quote == std::string_view::npos) {
          at_ = text_.size();
          return finish("a quoted field is not closed: its quote runs to the end of the file");
        }
        at_ = quote + 1;
        if (at_ < text_.size() && text_[at_] == '"') {
          field += '"';
          ++at_;
          continue;
        }
        break;
      }
      if (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\n' && text_.substr(at_, 2) != "\r\n") {
        skipRestOfLine();
        return finish("a closing quote must be followed by a comma or the end of the line");
      }
    } else {
      size_t end = text_.find_first_of(",\n\"", at_);
      if (end == std::string_view::npos) end = text_.size();
      if (end < text_.size() && text_[end] == '"') {
        skipRestOfLine();
        return finish("a quote inside a field that does not start with a quote");
      }
      size_t fieldEnd = end;
      if (end < text_.size() && text_[end] == '\n' && end > at_ && text_[end - 1] == '\r') --fieldEnd;
      field.append(text_.substr(at_, fieldEnd - at_));
      at_ = end;
    }
    // The character after the field: a comma, a line end or the end of the text.
    if (at_ >= text_.size()) break;
    if (text_[at_] == ',') {
      ++at_;
      continue;
    }
    at_ += text_[at_] == '\r' ? 2 : 1;
    ++line_;
    break;
  }
  return finish("");
}

}  // namespace tk
