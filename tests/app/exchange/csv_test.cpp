// The CSV reader and writer: the RFC 4180 forms (quoted commas, quotes and
// line breaks), the line each record starts on, the faults that a record
// is refused for, and writing that reads back to the same fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/exchange/csv_reader.h"
#include "app/exchange/csv_writer.h"

namespace tk {
namespace {

struct Read {
  int line;
  std::vector<std::string> fields;
  std::string problem;
  friend bool operator==(const Read&, const Read&) = default;
};

void PrintTo(const Read& read, std::ostream* out) {
  *out << "{line " << read.line << ":";
  for (const std::string& field : read.fields) *out << " [" << field << "]";
  if (!read.problem.empty()) *out << " problem: " << read.problem;
  *out << "}";
}

std::vector<Read> readAll(std::string_view text) {
  std::vector<Read> records;
  CsvReader reader(text);
  CsvRecord record;
  // What was read of a faulty record does not count.
  while (reader.next(record)) {
    records.push_back({record.line, record.problem.empty() ? record.fields : std::vector<std::string>{},
                       record.problem});
  }
  return records;
}

TEST(CsvReader, ReadsRecordsWithTheLineEachStartsOn) {
  const char* const unclosed = "a quoted field is not closed: its quote runs to the end of the file";
  const char* const afterQuote = "a closing quote must be followed by a comma or the end of the line";
  const char* const strayQuote = "a quote inside a field that does not start with a quote";
  const struct {
    const char* name;
    std::string text;
    std::vector<Read> records;
  } cases[] = {
      {"plain, LF", "a,b\nc,d\n", {{1, {"a", "b"}, ""}, {2, {"c", "d"}, ""}}},
      {"CR LF, no end", "a,b\r\nc,d", {{1, {"a", "b"}, ""}, {2, {"c", "d"}, ""}}},
      {"empty fields", ",,\n", {{1, {"", "", ""}, ""}}},
      {"quoted comma, quote, line break",
       "\"x,y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\nnext\n",
       {{1, {"x,y", "say \"hi\"", "two\r\nlines"}, ""}, {3, {"next"}, ""}}},
      {"empty quoted field", "\"\",a\n", {{1, {"", "a"}, ""}}},
      {"blank lines passed over", "\na\n\r\n\nb\n\n", {{2, {"a"}, ""}, {5, {"b"}, ""}}},
      {"byte-order mark", "\xEF\xBB\xBF" "date,x\n", {{1, {"date", "x"}, ""}}},
      {"blanks kept", " a , b \n", {{1, {" a ", " b "}, ""}}},
      {"lone CR stays in its field", "a\rb,c\n", {{1, {"a\rb", "c"}, ""}}},
      {"unclosed quote runs to the end", "a\n\"b,\nc\nd\n", {{1, {"a"}, ""}, {2, {}, unclosed}}},
      {"text after a closing quote", "\"a\"b,c\nd\n", {{1, {}, afterQuote}, {2, {"d"}, ""}}},
      {"quote inside a plain field", "a\"b,c\nd\n", {{1, {}, strayQuote}, {2, {"d"}, ""}}},
      {"faulty record after a multi-line one", "\"1\n2\",x\n\"3\"4\ne\n",
       {{1, {"1\n2", "x"}, ""}, {3, {}, afterQuote}, {4, {"e"}, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readAll(c.text), c.records);
  }
}

TEST(CsvWriter, QuotesOnlyWhatMustBeQuotedAndReadsBack) {
  const struct {
    std::string field, written;
  } cases[] = {
      {"Weekly shop", "Weekly shop"}, {"", ""},           {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"two\nlines", "\"two\nlines\""}, {"cr\r", "\"cr\r\""},
      {" Café ", " Café "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    std::string line;
    appendCsvLine(line, {c.field, "x"});
    EXPECT_EQ(line, c.written + ",x\n");
    EXPECT_EQ(readAll(line), (std::vector<Read>{{1, {c.field, "x"}, ""}}));
  }
}

}  // namespace
}  // namespace tk
