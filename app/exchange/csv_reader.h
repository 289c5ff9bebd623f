// Reading CSV text (RFC 4180): records of fields separated by a delimiter
// (a comma unless told otherwise, or found from the first record), ended by
// LF or CR LF; a field that starts with a quote runs to the closing quote
// and may hold delimiters, line breaks and doubled quotes ("" for one).
// The reader hands out one record at a time with the line it starts on, so
// that every message can name it.
//
// The bytes come in blocks, from an open descriptor (a regular file or a
// pipe, read to its end) or from a text in memory, and the reader never
// holds more than a few blocks and the record it reads: any input, however
// long, is read in bounded memory. So a record may be at most
// kCsvMostRecordBytes long, and a longer one ends the reading (refusal());
// a field may be at most kCsvMostFieldBytes long, and a longer one is a
// problem of its record only.
//
// A line with nothing on it is not a record (a blank line at the end of a
// file, or between records, is passed over). A byte-order mark at the start
// of the text is passed over too, and so are the lines the layout says to
// skip before the first record (a bank's title lines), whatever they hold. The field bytes are handed on unchanged
// (UTF-8 or not): checking what they hold is the caller's work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/file_code.h"

namespace tk {

// The longest record: its bytes from the first to the line end that ends
// it, the line breaks inside its quoted fields included.
inline constexpr size_t kCsvMostRecordBytes = 64 * 1024;
// The longest field, its quotes not counted.
inline constexpr size_t kCsvMostFieldBytes = 4 * 1024;
// The bytes taken from the input at a time.
inline constexpr size_t kCsvBlockBytes = 64 * 1024;

// How the records lie in the input.
struct CsvLayout {
  // The delimiter; 0: the one of ',', ';', tab and '|' that the first
  // record's line holds most often outside quotes (',' when it holds none).
  char delimiter = ',';
  // Lines passed over before the first record.
  size_t skipLines = 0;
};

// The delimiters a layout may name or the reader may find.
inline constexpr std::string_view kCsvDelimiters = ",;\t|";

struct CsvRecord {
  int line = 0;                     // the line the record starts on, from 1
  std::vector<std::string> fields;  // at least one; an empty line has none (and is passed over)
  std::string problem;              // empty for a record read whole; otherwise what is wrong with it
};

// Why the reading ended before the end of the input: a record longer than
// kCsvMostRecordBytes (code None; `reason` says so, to follow the line it
// starts on: "the record there is longer than ..."), or a failed read of
// the descriptor (its file code; no reason).
struct CsvRefusal {
  int line = 0;
  FileCode code = FileCode::None;
  std::string reason;
};

class CsvReader {
 public:
  // Reads `text` (which must outlive the reader), `blockBytes` at a time.
  explicit CsvReader(std::string_view text, size_t blockBytes = kCsvBlockBytes, CsvLayout layout = {});
  // Reads the open descriptor to its end; the caller closes it.
  explicit CsvReader(int descriptor, CsvLayout layout = {});
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // Reads the next record into `record` (its vector keeps its room from one
  // call to the next); false at the end of the input, or when the reading
  // has ended with a refusal.
  //
  // A record that breaks the rules comes with `problem` set and whatever
  // fields were read: a quote inside a field that does not start with one,
  // or a character other than a comma or a line end after a closing quote
  // (the reader then goes on at the next line); a quoted field that is not
  // closed before the end of the input (the reader then is at the end); a
  // field longer than kCsvMostFieldBytes (the message quotes the start of
  // it, through quotedValue).
  bool next(CsvRecord& record);

  // Set once the reading has ended before the end of the input.
  const std::optional<CsvRefusal>& refusal() const { return refusal_; }
  // The delimiter in use: the layout's, or the one found (once the first
  // record has been read).
  char delimiter() const { return layout_.delimiter; }

 private:
  bool have(size_t index);
  size_t find(char byte, size_t from);
  size_t findFieldEnd(size_t from);
  void readBlock();
  void start();
  void findDelimiter();
  void skipBlankLines();
  void skipRestOfLine();
  bool parseRecord(CsvRecord& record);
  int recordLine() const;

  CsvLayout layout_;
  int descriptor_ = -1;       // -1: the bytes come from text_
  std::string_view text_;     // what is left of the text to read
  size_t blockBytes_;
  std::string buffer_;        // bytes read and not yet passed over
  size_t at_ = 0;             // the next byte to read, in buffer_
  size_t recordStart_ = 0;    // where the record being read starts, in buffer_
  bool started_ = false;      // the byte-order mark has been looked for
  bool ended_ = false;        // the input has no more bytes
  bool inQuotedField_ = false;
  // Counted in 64 bits, so that no input can make them wrap; a line past
  // the largest int is named as that one.
  int64_t line_ = 1;
  int64_t recordLine_ = 1;
  std::optional<CsvRefusal> refusal_;
};

}  // namespace tk
