// The layout printer: rows laid out at their columns through the pictures,
// and pages broken by the line counter with the report's restart value.
// The output: the same bytes written in blocks by a thread of its own, the
// first failed write ending the writing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/report_layout.h"
#include "reports/report_printer.h"
#include "tests/reports/report_test_support.h"

namespace tk::test {
namespace {

std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  EXPECT_EQ(start, bytes.size()) << "every line ends with CR LF";
  return lines;
}

TEST(ReportLayout, PlacesTextsAndFieldsAtTheirColumnsThroughTheirPictures) {
  FixedText<10> category("Food");
  int64_t cents = 123456789;
  int64_t count = 0;
  double percent = 12.345;
  int32_t day = 70744;
  ReportLayout layout;
  layout.sections = {
      reportSection({
          reportText(1, 3, "Head"),
          reportField(1, 10, "d1", ReportValue::day(day)),
          reportField(2, 1, 3, ReportValue::text(category)),  // cut to its width
          reportField(2, 5, "n$13.2", ReportValue::cents(cents)),
          reportField(2, 19, "n6.2", ReportValue::number(percent)),
          reportText(2, 25, "%"),
          reportField(2, 27, "n8B", ReportValue::count(count)),  // blank: no trailing blanks written
          reportText(3, 75, "beyond column 80"),
      }),
      reportSection(2),  // two empty lines
  };
  std::string bytes;
  StringSink sink(bytes);
  ReportOutput output(sink, ReportOutput::Stream::Plain);
  ReportPage page;
  ReportPrinter printer(layout, output, page, 5);
  printer.printSection(1);
  printer.printSection(2);
  printer.printSection(3);  // beyond the layout: nothing
  ASSERT_TRUE(output.close().ok());
  EXPECT_EQ(linesOf(bytes), (std::vector<std::string>{
                                "  Head    9/06/94",
                                "Foo $1,234,567.89  12.35%",
                                std::string(74, ' ') + "beyond",
                                "",
                                "",
                            }));
}

// LineCount is 6 after the first header, the restart value after every
// other; a page ends when it passes 59: the first page holds 54 lines, the
// later ones 60 minus the restart value. Lines added without the page test
// stay on their page.
TEST(ReportPrinter, BreaksPagesByTheLineCounterAndTheRestartValue) {
  for (const int restart : {5, 6, 7}) {
    SCOPED_TRACE(restart);
    int64_t line = 0;
    ReportLayout layout;
    ReportPage page;
    layout.sections = {
        reportSection({reportText(1, 1, "Page"), reportField(1, 6, "n_5", ReportValue::count(page.PageNumber)),
                       reportText(restart, 1, "=")}),
        reportSection({reportField(1, 1, "n_5", ReportValue::count(line))}),
    };
    std::string bytes;
    StringSink sink(bytes);
    ReportOutput output(sink, ReportOutput::Stream::PrinterPort);
    ReportPrinter printer(layout, output, page, restart);
    printer.startFirstPage();
    const int lines = 54 + 2 * (60 - restart);
    for (line = 1; line <= lines; ++line) {
      printer.printSection(2);
      printer.countLines(1);
    }
    EXPECT_EQ(page.PageNumber, 4) << "three full pages, and the header of the fourth";
    printer.addLines(100);
    EXPECT_EQ(page.PageNumber, 4);
    ASSERT_TRUE(output.close().ok());

    std::vector<int> linesPerPage;
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t feed; (feed = bytes.find("\x0C\x0D", start)) != std::string::npos; start = feed + 2)
      pages.push_back(bytes.substr(start, feed - start));
    EXPECT_EQ(start, bytes.size()) << "the last form feed ends the output";
    ASSERT_EQ(pages.size(), 4u);
    for (size_t p = 0; p < pages.size(); ++p) {
      const std::vector<std::string> pageLines = linesOf(pages[p]);
      EXPECT_EQ(pageLines[0], "Page " + std::string(4, ' ') + std::to_string(p + 1));
      linesPerPage.push_back(static_cast<int>(pageLines.size()) - restart);
    }
    EXPECT_EQ(linesPerPage, (std::vector<int>{54, 60 - restart, 60 - restart, 0}));
  }
}

// A sink that keeps what it is sent, block by block, and fails from its
// `failAt`th block on.
class BlockSink final : public OutputSink {
 public:
  explicit BlockSink(int failAt = -1) : failAt_(failAt) {}
  Status write(std::string_view bytes) override {
    if (failAt_ >= 0 && static_cast<int>(blocks.size()) >= failAt_) {
      ++refused;
      return Error{FileCode::AccessDenied, "Access Denied"};
    }
    blocks.emplace_back(bytes);
    return Status::success();
  }
  Status finish() override { return Status::success(); }
  std::vector<std::string> blocks;
  int refused = 0;

 private:
  int failAt_;
};

TEST(ReportOutput, AnOverlappedOutputWritesTheSameBytesAndStopsAtTheFirstFailure) {
  const auto writeLines = [](ReportOutput& output) {
    for (int i = 0; i < 20000; ++i) output.writeLine("line " + std::to_string(i) + std::string(40, 'x'));
  };
  BlockSink plain, overlapped;
  {
    ReportOutput output(plain, ReportOutput::Stream::Plain);
    writeLines(output);
    ASSERT_TRUE(output.close().ok());
  }
  {
    ReportOutput output(overlapped, ReportOutput::Stream::Plain, ReportOutput::Encoding::CodePage437, true);
    writeLines(output);
    ASSERT_TRUE(output.close().ok());
  }
  ASSERT_GT(plain.blocks.size(), 5u);
  EXPECT_EQ(overlapped.blocks, plain.blocks);

  BlockSink failing(3);
  ReportOutput output(failing, ReportOutput::Stream::Plain, ReportOutput::Encoding::CodePage437, true);
  writeLines(output);
  const Status closed = output.close();
  EXPECT_FALSE(closed.ok());
  EXPECT_EQ(failing.blocks.size(), 3u);
  EXPECT_EQ(failing.refused, 1) << "nothing is written after the first failure";
}

}  // namespace
}  // namespace tk::test
