// The text-file reader: line ends, tabs, Ctrl-Z, each line's length and
// position, lines across the reader's blocks, the stop check within a long
// line, the refusals with their file codes, read-only files, and memory
// files shown under a name.
#include "platform/system/text_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/system/memory_file.h"
#include "platform/values/file_code.h"
#include "support/scratch_folder.h"

namespace tk::test {
namespace {

struct Line {
  std::string text;
  int64_t length;
  int64_t position;
  friend bool operator==(const Line&, const Line&) = default;
};

void PrintTo(const Line& line, std::ostream* out) {
  *out << "{\"" << line.text << "\", " << line.length << ", " << line.position << "}";
}

std::vector<Line> readAll(TextFileReader& reader) {
  std::vector<Line> lines;
  for (;;) {
    auto next = reader.nextLine();
    EXPECT_TRUE(next.ok()) << next.error().text;
    if (!next.ok() || !next.value()) break;
    const TextLine& line = *next.value();
    lines.push_back(Line{line.text, line.length, line.position});
  }
  return lines;
}

std::vector<Line> linesReadFrom(std::string_view bytes) {
  ScratchFolder scratch;
  const std::string path = scratch.write("sample.txt", bytes);
  auto files = makeSystemTextFiles();
  auto reader = files->open(path);
  EXPECT_TRUE(reader.ok()) << reader.error().text;
  if (!reader.ok()) return {};
  EXPECT_EQ(reader.value()->size(), static_cast<int64_t>(bytes.size()));
  return readAll(*reader.value());
}

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<Line> lines;
};

TEST(TextFiles, ReadsLinesWithTheirLengthsAndPositions) {
  const std::vector<ReadCase> cases = {
      {"empty file", "", {}},
      {"LF ends", "one\ntwo\n", {{"one", 3, 1}, {"two", 3, 5}}},
      {"CR LF ends", "one\r\ntwo\r\n", {{"one", 3, 1}, {"two", 3, 6}}},
      {"mixed ends", "a\r\nbb\nccc\r\n", {{"a", 1, 1}, {"bb", 2, 4}, {"ccc", 3, 7}}},
      {"last line without its end", "one\ntwo", {{"one", 3, 1}, {"two", 3, 5}}},
      {"blank lines are lines", "\n\r\n\nx\n", {{"", 0, 1}, {"", 0, 2}, {"", 0, 4}, {"x", 1, 5}}},
      {"a lone CR stays in the line", "a\rb\n", {{"a\rb", 3, 1}}},
      {"tabs to stops of 8, length before expansion", "\tx\nab\tc\n1234567\t8\n",
       {{"        x", 2, 1}, {"ab      c", 4, 4}, {"1234567 8", 9, 9}}},
      {"Ctrl-Z ends the file", "one\ntwo\x1Athree\nfour\n", {{"one", 3, 1}, {"two", 3, 5}}},
      {"Ctrl-Z at a line's start", "one\n\x1Atwo\n", {{"one", 3, 1}}},
      {"Ctrl-Z as the first byte", "\x1Aone\n", {}},
      {"CR LF before Ctrl-Z", "one\r\n\x1A", {{"one", 3, 1}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(linesReadFrom(c.bytes), c.lines);
  }
}

TEST(TextFiles, ReadsLinesAcrossBlocksAndCutsOnlyWhatIsKept) {
  // Lines of 1000 bytes and CR LF ends cross the 1 MiB blocks at every
  // place in a line, the CR of a CR LF pair among them.
  std::string bytes;
  const int kLines = 2200;
  for (int i = 0; i < kLines; ++i) bytes += std::string(1000, static_cast<char>('a' + i % 26)) + "\r\n";
  const std::string huge(kLongestKeptLine + 10, 'z');
  bytes += huge + "\r\nlast";
  const std::vector<Line> lines = linesReadFrom(bytes);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kLines + 2));
  for (int i = 0; i < kLines; ++i) {
    ASSERT_EQ(lines[static_cast<size_t>(i)], (Line{std::string(1000, static_cast<char>('a' + i % 26)), 1000, 1 + 1002LL * i}))
        << "line " << i + 1;
  }
  const Line& cut = lines[kLines];
  EXPECT_EQ(cut.text, std::string(kLongestKeptLine, 'z'));
  EXPECT_EQ(cut.length, static_cast<int64_t>(huge.size()));
  EXPECT_EQ(lines.back(), (Line{"last", 4, 1 + 1002LL * kLines + static_cast<int64_t>(huge.size()) + 2}));
}

// A caller keeps a say within a line without end: the stop check is asked
// at least every kBytesBetweenStopChecks bytes, across the blocks too, and
// once it answers true the reading ends.
TEST(TextFiles, AsksTheStopCheckWithinALongLineAndEndsWhenItSaysStop) {
  ScratchFolder scratch;
  const size_t kLong = 40 * kBytesBetweenStopChecks + 100;  // across two 1 MiB blocks
  const std::string path = scratch.write("long.txt", std::string(kLong, 'a') + "\r\nnext\n" + std::string(kLong, 'b'));
  auto files = makeSystemTextFiles();
  auto reader = files->open(path);
  ASSERT_TRUE(reader.ok());

  int asked = 0;
  auto whole = reader.value()->nextLine([&] {
    ++asked;
    return false;
  });
  ASSERT_TRUE(whole.ok() && whole.value());
  EXPECT_EQ(whole.value()->length, static_cast<int64_t>(kLong));
  EXPECT_EQ(whole.value()->text, std::string(kLongestKeptLine, 'a'));
  EXPECT_GE(asked, 40);

  auto next = reader.value()->nextLine();
  ASSERT_TRUE(next.ok() && next.value());
  EXPECT_EQ(next.value()->text, "next");

  asked = 0;
  auto stopped = reader.value()->nextLine([&] { return ++asked == 3; });
  ASSERT_TRUE(stopped.ok());
  EXPECT_FALSE(stopped.value()) << "the line is dropped";
  EXPECT_EQ(asked, 3);
  auto after = reader.value()->nextLine();
  ASSERT_TRUE(after.ok());
  EXPECT_FALSE(after.value()) << "nothing more is given";
}

TEST(TextFiles, RefusesWithTheFileCodeOfTheCause) {
  ScratchFolder scratch;
  scratch.write("plain.txt", "x\n");
  const std::string fifo = scratch.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto files = makeSystemTextFiles();
  const struct {
    std::string name;
    FileCode code;
  } cases[] = {
      {scratch.file("missing.txt"), FileCode::FileNotFound},
      {scratch.file("plain.txt/below"), FileCode::PathNotFound},
      {scratch.path(), FileCode::AccessDenied},    // a directory
      {fifo, FileCode::AccessDenied},              // never opened: it would wait for a writer
      {"/dev/null", FileCode::AccessDenied},       // a device
      {scratch.file(std::string(300, 'n')), FileCode::InvalidFilename},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto opened = files->open(c.name);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().code, c.code);
    EXPECT_EQ(opened.error().text, fileCodeText(c.code));
  }
}

TEST(TextFiles, OpensForReadingOnly) {
  ScratchFolder scratch;
  const std::string path = scratch.write("locked.txt", "kept as it is\n");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  auto files = makeSystemTextFiles();
  auto reader = files->open(path);
  ASSERT_TRUE(reader.ok()) << reader.error().text;
  EXPECT_EQ(readAll(*reader.value()), (std::vector<Line>{{"kept as it is", 13, 1}}));
  // A running program cannot be opened for writing by anyone, not even by
  // the superuser, whom file modes do not stop.
  auto running = files->open("/proc/self/exe");
  EXPECT_TRUE(running.ok()) << running.error().text;
}

TEST(TextFiles, AShownMemoryFileIsReadUnderItsNameUntilWithdrawn) {
  ScratchFolder scratch;
  const std::string onDisk = scratch.write("--TK2--.SCR", "from the disk\n");
  auto memory = MemoryFile::create();
  ASSERT_TRUE(memory.ok()) << memory.error().text;
  ASSERT_TRUE(memory.value()->write("from memory\r\n").ok());
  ASSERT_TRUE(memory.value()->write("second line\r\n").ok());
  EXPECT_EQ(memory.value()->size(), 26);

  auto files = makeSystemTextFiles();
  files->show(onDisk, memory.value());
  std::weak_ptr<MemoryFile> watched = memory.value();
  memory = Error{};  // the files keep it while shown
  {
    auto reader = files->open(onDisk);
    ASSERT_TRUE(reader.ok()) << reader.error().text;
    EXPECT_EQ(reader.value()->size(), 26);
    files->withdraw(onDisk);
    EXPECT_FALSE(watched.expired()) << "a reader keeps the memory file it reads";
    EXPECT_EQ(readAll(*reader.value()), (std::vector<Line>{{"from memory", 11, 1}, {"second line", 11, 14}}));
  }
  EXPECT_TRUE(watched.expired()) << "withdrawn and read: its memory is given back";
  auto reader = files->open(onDisk);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(readAll(*reader.value()), (std::vector<Line>{{"from the disk", 13, 1}}));
}

}  // namespace
}  // namespace tk::test
