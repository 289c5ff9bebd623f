// Reading CSV records out of blocks of bytes.
#include "app/exchange/csv_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/values/quoted_text.h"

namespace tk {
namespace {

// Splits CSV input, from a text or a descriptor, into records, reading blocks only as they are
// needed. next() passes over blank lines, settles the delimiter once and lets parseRecord() fill
// the record; have() and the two find functions fetch more bytes on the way. Positions are offsets
// into buffer_, which may move whenever it grows, so no pointer or view into it may be kept across
// those calls. A malformed record is handed over with its problem and reading goes on, while a
// refusal ends the reading for good.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kNotFound = std::string::npos;

// The bytes passed over that may stay in front of a record; past this they
// are let go at the start of the next record.
constexpr size_t kPassedOverKept = 64 * 1024;

const char* delimiterName(char delimiter) {
  switch (delimiter) {
    case ',': return "a comma";
    case ';': return "a semicolon";
    case '\t': return "a tab";
    case '|': return "a bar";
    default: return "the delimiter";
  }
}

// Names only the first field that is too long. The size is that of the field's value, with doubled
// quotes already made single.
std::string overlongFieldProblem(const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].size() <= kCsvMostFieldBytes) continue;
    return "field " + std::to_string(i + 1) + " \"" + quotedValue(fields[i]) + "\" is " +
           std::to_string(fields[i].size()) + " bytes, longer than " + std::to_string(kCsvMostFieldBytes);
  }
  return "";
}

}  // namespace

// The text is viewed, not copied, so it must outlive the reader. A block size of 0 is raised to 1,
// because an empty block is taken as the end of the input.
CsvReader::CsvReader(std::string_view text, size_t blockBytes, CsvLayout layout)
    : layout_(layout), text_(text), blockBytes_(std::max<size_t>(blockBytes, 1)) {}

CsvReader::CsvReader(int descriptor, CsvLayout layout)
    : layout_(layout), descriptor_(descriptor), blockBytes_(kCsvBlockBytes) {}

void CsvReader::readBlock() {
  if (descriptor_ < 0) {
    const size_t taken = std::min(blockBytes_, text_.size());
    buffer_.append(text_.substr(0, taken));
    text_.remove_prefix(taken);
    ended_ = taken == 0;
    return;
  }
  const size_t before = buffer_.size();
  buffer_.resize(before + blockBytes_);
  ssize_t got = 0;
  do {
    got = ::read(descriptor_, buffer_.data() + before, blockBytes_);
  } while (got < 0 && errno == EINTR);
  // errno is saved at once, since the calls after this may change it.
  const int error = errno;
  buffer_.resize(before + static_cast<size_t>(std::max<ssize_t>(got, 0)));
  if (got > 0) return;
  ended_ = true;
  if (got < 0) refusal_ = CsvRefusal{recordLine(), fileCodeOfErrno(error), ""};
}

// Lines are counted in 64 bits but reported as an int, so the number stays at INT_MAX beyond that.
int CsvReader::recordLine() const { return static_cast<int>(std::min<int64_t>(recordLine_, INT_MAX)); }

// Makes the byte at `index` available, reading blocks until it is there. False means the input
// ended or the record outgrew its room; only refusal_ tells which, so callers that treat the two
// differently test it afterwards.
bool CsvReader::have(size_t index) {
  while (index >= buffer_.size()) {
    if (ended_) return false;
    readBlock();
  }
  // The record needs this byte, so it is longer than its room.
  if (index - recordStart_ >= kCsvMostRecordBytes) {
    if (!refusal_) {
      refusal_ = CsvRefusal{recordLine(), FileCode::None,
                            "the record that starts there is longer than " + std::to_string(kCsvMostRecordBytes) +
                                " bytes (64 KiB), the most that one record may hold"};
      if (inQuotedField_) refusal_->reason += "; a quoted field in it may not be closed";
    }
    // Stops further reading, but bytes already in the buffer still answer true, another reason for
    // callers to look at refusal_.
    ended_ = true;
    return false;
  }
  return true;
}

size_t CsvReader::find(char byte, size_t from) {
  for (;;) {
    // The search stops at the record's limit even if more is buffered. The call to have() then
    // either fetches the next block or, at the limit, refuses the record.
    const size_t limit = std::min(buffer_.size(), recordStart_ + kCsvMostRecordBytes);
    if (from < limit) {
      const void* hit = std::memchr(buffer_.data() + from, byte, limit - from);
      if (hit != nullptr) return static_cast<size_t>(static_cast<const char*>(hit) - buffer_.data());
      from = limit;
    }
    if (!have(from)) return kNotFound;
  }
}

size_t CsvReader::findFieldEnd(size_t from) {
  for (;;) {
    const size_t limit = std::min(buffer_.size(), recordStart_ + kCsvMostRecordBytes);
    const char* const bytes = buffer_.data();
    for (size_t at = from; at < limit; ++at) {
      const char c = bytes[at];
      // A carriage return does not stop the search; parseRecord() takes it off when a newline
      // follows.
      if (c == layout_.delimiter || c == '\n' || c == '"') return at;
    }
    from = std::max(from, limit);
    if (!have(from)) return kNotFound;
  }
}

void CsvReader::skipBlankLines() {
  for (;;) {
    // Between records is the only place where bytes are dropped, as offsets into the current
    // record would otherwise go stale. Waiting for 64 KiB avoids moving the rest of the buffer for
    // each record.
    if (at_ >= kPassedOverKept) {
      buffer_.erase(0, at_);
      at_ = 0;
    }
    recordStart_ = at_;
    recordLine_ = line_;
    if (!have(at_)) return;
    if (buffer_[at_] == '\n') {
      // Only "\n" and "\r\n" make a blank line; a lone carriage return or a blank is content and
      // starts a record.
      at_ += 1;
    } else if (buffer_[at_] == '\r' && have(at_ + 1) && buffer_[at_ + 1] == '\n') {
      at_ += 2;
    } else {
      return;
    }
    ++line_;
  }
}

// Pays no heed to quotes: a newline inside a quoted field ends the skipping too.
void CsvReader::skipRestOfLine() {
  const size_t end = find('\n', at_);
  if (end == kNotFound) {
    at_ = buffer_.size();
    return;
  }
  at_ = end + 1;
  ++line_;
}

void CsvReader::start() {
  started_ = true;
  if (have(kByteOrderMark.size() - 1) && std::string_view(buffer_).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    at_ = kByteOrderMark.size();
  }
  for (size_t skipped = 0; skipped < layout_.skipLines && have(at_) && !refusal_; ++skipped) {
    recordStart_ = at_;  // a skipped line is bounded as a record is
    recordLine_ = line_;
    skipRestOfLine();
  }
}

void CsvReader::findDelimiter() {
  // The search comes before the view is made, because it may enlarge the buffer. If the line is
  // over the limit it sets refusal_, which next() tests afterwards.
  const size_t end = find('\n', at_);
  const std::string_view line = std::string_view(buffer_).substr(at_, (end == kNotFound ? buffer_.size() : end) - at_);
  size_t counts[kCsvDelimiters.size()] = {};
  bool quoted = false;
  for (char c : line) {
    // Delimiters inside quotes do not count: a;b;"x,y" gives two semicolons and no comma. A
    // doubled quote switches twice and so changes nothing.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    const size_t candidate = kCsvDelimiters.find(c);
    if (candidate != std::string_view::npos) ++counts[candidate];
  }
  // On a tie, or when no candidate occurs, the one that comes first in kCsvDelimiters wins.
  size_t best = 0;
  for (size_t i = 1; i < kCsvDelimiters.size(); ++i)
    if (counts[i] > counts[best]) best = i;
  layout_.delimiter = kCsvDelimiters[best];
}

bool CsvReader::next(CsvRecord& record) {
  if (refusal_) return false;
  if (!started_) start();
  // Lines with nothing on them are no records.
  skipBlankLines();
  if (refusal_ || !have(at_)) return false;
  if (layout_.delimiter == 0) findDelimiter();
  if (refusal_) return false;
  return parseRecord(record);
}

bool CsvReader::parseRecord(CsvRecord& record) {
  record.line = recordLine();
  record.problem.clear();
  size_t used = 0;
  // Reuses the strings of the record passed in, so reading many rows into one record saves
  // allocations; finish() cuts off fields left from a longer one.
  auto newField = [&]() -> std::string& {
    if (used == record.fields.size()) record.fields.emplace_back();
    std::string& field = record.fields[used++];
    field.clear();
    return field;
  };
  auto finish = [&](std::string problem) {
    if (refusal_) return false;
    record.fields.resize(used);
    record.problem = problem.empty() ? overlongFieldProblem(record.fields) : std::move(problem);
    return true;
  };

  for (;;) {
    std::string& field = newField();
    if (have(at_) && buffer_[at_] == '"') {
      ++at_;
      for (;;) {
        // Set only during this search, so that a size refusal raised in it can hint at a missing
        // closing quote.
        inQuotedField_ = true;
        const size_t quote = find('"', at_);
        inQuotedField_ = false;
        if (refusal_) return false;
        const size_t end = quote == kNotFound ? buffer_.size() : quote;
        const std::string_view part = std::string_view(buffer_).substr(at_, end - at_);
        // Newlines inside quotes belong to the field but still advance the line count, which keeps
        // the line numbers of later records right.
        line_ += std::count(part.begin(), part.end(), '\n');
        field.append(part);
        if (quote == kNotFound) {
          at_ = buffer_.size();
          return finish("a quoted field is not closed: its quote runs to the end of the file");
        }
        at_ = quote + 1;
        // A second quote right after the first stands for one quote in the value, and the field
        // goes on: "say ""hi""" reads as say "hi".
        if (have(at_) && buffer_[at_] == '"') {
          field += '"';
          ++at_;
          continue;
        }
        break;
      }
      if (have(at_)) {
        const char after = buffer_[at_];
        const bool lineEnd = after == '\n' || (after == '\r' && have(at_ + 1) && buffer_[at_ + 1] == '\n');
        if (after != layout_.delimiter && !lineEnd) {
          // The rest of the line is given up, so the next call starts on a fresh line.
          skipRestOfLine();
          return finish(std::string("a closing quote must be followed by ") + delimiterName(layout_.delimiter) +
                        " or the end of the line");
        }
      }
    } else {
      const size_t end = findFieldEnd(at_);
      if (refusal_) return false;
      const size_t stop = end == kNotFound ? buffer_.size() : end;
      if (end != kNotFound && buffer_[end] == '"') {
        skipRestOfLine();
        return finish("a quote inside a field that does not start with a quote");
      }
      size_t fieldEnd = stop;
      // Takes the carriage return of a "\r\n" off the value. The test end > at_ makes sure the
      // byte looked at belongs to this field.
      if (end != kNotFound && buffer_[end] == '\n' && end > at_ && buffer_[end - 1] == '\r') --fieldEnd;
      field.append(buffer_, at_, fieldEnd - at_);
      at_ = stop;
    }
    // The character after the field: a comma, a line end or the end of the input.
    if (!have(at_)) break;
    if (buffer_[at_] == layout_.delimiter) {
      ++at_;
      // A delimiter promises another field, even at the end of the input: "a," gives two fields,
      // the second empty.
      continue;
    }
    // A carriage return can stand here only after a quoted field, where the newline behind it has
    // already been checked.
    at_ += buffer_[at_] == '\r' ? 2 : 1;
    ++line_;
    break;
  }
  return finish("");
}

}  // namespace tk
