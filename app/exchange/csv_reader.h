// Reading CSV text (RFC 4180): records of fields separated by commas, ended
// by LF or CR LF; a field that starts with a quote runs to the closing
// quote and may hold commas, line breaks and doubled quotes ("" for one).
// The reader works on the whole text in memory and hands out one record at
// a time with the line it starts on, so that every message can name it.
//
// A line with nothing on it is not a record (a blank line at the end of a
// file, or between records, is passed over). A byte-order mark at the start
// of the text is passed over too. The field bytes are handed on unchanged
// (UTF-8 or not): checking what they hold is the caller's work.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

struct CsvRecord {
  int line = 0;                     // the line the record starts on, from 1
  std::vector<std::string> fields;  // at least one; an empty line has none (and is passed over)
  std::string problem;              // empty for a record read whole; otherwise what is wrong with it
};

class CsvReader {
 public:
  explicit CsvReader(std::string_view text);

  // Reads the next record into `record` (its vector keeps its room from one
  // call to the next); false at the end of the text.
  //
  // A record that breaks the rules comes with `problem` set and whatever
  // fields were read: a quote inside a field that does not start with one,
  // or a character other than a comma or a line end after a closing quote
  // (the reader then goes on at the next line); a quoted field that is not
  // closed before the end of the text (the reader then is at the end).
  bool next(CsvRecord& record);

 private:
  void skipRestOfLine();

  std::string_view text_;
  size_t at_ = 0;
  int line_ = 1;
};

}  // namespace tk
