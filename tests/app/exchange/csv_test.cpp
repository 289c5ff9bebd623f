// The CSV reader and writer: the RFC 4180 forms (quoted commas, quotes and
// line breaks), the line each record starts on, the faults that a record
// is refused for, the same records whatever the blocks the input comes
// in, the longest field and record, and writing that reads back to the
// same fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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

std::vector<Read> readAll(std::string_view text, size_t blockBytes = kCsvBlockBytes,
                          std::optional<CsvRefusal>* refusal = nullptr) {
  std::vector<Read> records;
  CsvReader reader(text, blockBytes);
  CsvRecord record;
  // What was read of a faulty record does not count.
  while (reader.next(record)) {
    records.push_back({record.line, record.problem.empty() ? record.fields : std::vector<std::string>{},
                       record.problem});
  }
  if (refusal != nullptr) *refusal = reader.refusal();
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
  // One byte at a time, every line end, doubled quote and mark is cut
  // between two blocks somewhere.
  for (const auto& c : cases) {
    for (const size_t block : {size_t{1}, size_t{2}, kCsvBlockBytes}) {
      SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(block));
      EXPECT_EQ(readAll(c.text, block), c.records);
    }
  }
}

TEST(CsvReader, ALongFieldIsAProblemOfItsRecordALongRecordEndsTheReading) {
  const std::string most(kCsvMostFieldBytes, 'x');
  std::optional<CsvRefusal> refusal;
  const std::vector<Read> fields = readAll("a," + most + "\n" + "b,\"" + most + "y\"\nc\n", 1000, &refusal);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0], (Read{1, {"a", most}, ""}));
  EXPECT_EQ(fields[1].problem, "field 2 \"" + std::string(60, 'x') + "...\" is 4097 bytes, longer than 4096");
  EXPECT_EQ(fields[2], (Read{3, {"c"}, ""}));
  EXPECT_FALSE(refusal);

  // 65536 bytes with the line end are a record; a byte more refuses the
  // file at the line the record starts on, quoted line breaks counted.
  std::string longest = "\"" + std::string(kCsvMostFieldBytes - 2, '\n') + "\"";
  while (longest.size() < kCsvMostRecordBytes - 1)
    longest += "," + std::string(std::min(kCsvMostFieldBytes, kCsvMostRecordBytes - 2 - longest.size()), 'z');
  longest += "\n";
  ASSERT_EQ(longest.size(), kCsvMostRecordBytes);
  for (const size_t block : {size_t{1000}, kCsvBlockBytes}) {
    SCOPED_TRACE(block);
    std::vector<Read> read = readAll("\n\na\n" + longest + "b\n", block, &refusal);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1].line, 4);
    EXPECT_EQ(read[1].problem, "");
    EXPECT_EQ(read[2], (Read{4 + static_cast<int>(kCsvMostFieldBytes) - 1, {"b"}, ""}));
    EXPECT_FALSE(refusal);

    read = readAll("\n\na\n" + longest.substr(0, 10) + "z" + longest.substr(10) + "b\n", block, &refusal);
    EXPECT_EQ(read, (std::vector<Read>{{3, {"a"}, ""}}));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->line, 4);
    EXPECT_EQ(refusal->code, FileCode::None);
    EXPECT_EQ(refusal->reason,
              "the record that starts there is longer than 65536 bytes (64 KiB), the most that one record may hold");
  }

  // A quote left open takes the records after it along, to the end of the
  // file or, in a long file, to the limit.
  readAll("a\n\"b\n" + std::string(100000, 'c') + "\nd\n", kCsvBlockBytes, &refusal);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->line, 2);
  EXPECT_TRUE(refusal->reason.ends_with("; a quoted field in it may not be closed")) << refusal->reason;
  // The rest of a faulty line is part of its record.
  readAll("a\"b" + std::string(100000, 'c') + "\nd\n", kCsvBlockBytes, &refusal);
  EXPECT_TRUE(refusal);
}

TEST(CsvReader, PassesOverAnyNumberOfBlankLines) {
  std::string blank;
  for (int i = 0; i < 200000; ++i) blank += i % 2 == 0 ? "\n" : "\r\n";
  std::optional<CsvRefusal> refusal;
  EXPECT_EQ(readAll("a\n" + blank + "b\n" + blank, kCsvBlockBytes, &refusal),
            (std::vector<Read>{{1, {"a"}, ""}, {200002, {"b"}, ""}}));
  EXPECT_FALSE(refusal);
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
