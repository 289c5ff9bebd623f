// What `tallykeeper import` reads, run as the built program: a regular
// file, or standard input given as "-", /dev/stdin or /dev/fd/N; a FIFO or
// device by name is refused at once, before it could block the command or
// feed it without end; oversized and hostile input is refused by the
// reader's bounds with messages that cannot act on the terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/program_runs.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

constexpr const char* kHeader = "date,time,category,description,amount\n";

// True when `text` holds no byte below 0x20 but the line feed.
bool terminalSafe(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n') return false;
  }
  return true;
}

class ImportInput : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_PROGRAM();
    writeOwnerFile(folder(), kTestOwner);
    writeFile(app.folder.file("rows.csv"), std::string(kHeader) + "2026-12-22,07:49:45,Groceries,Weekly shop,87.45\n");
  }
  const std::string& folder() const { return app.folder.path(); }

  AppSession app;
};

TEST_F(ImportInput, StandardInputIsTakenAsDashDevStdinOrItsDescriptor) {
  const struct {
    const char* line;
    const char* added;
  } cases[] = {
      {"\"$TK\" import - $OWNER <rows.csv", "1 added\n"},
      {"sed 's/Weekly/Daily/' rows.csv | \"$TK\" import /dev/stdin $OWNER", "1 added\n"},
      {"sed 's/Weekly/Monthly/' rows.csv >more.csv && \"$TK\" import /dev/fd/3 $OWNER 3<more.csv",
       "1 added\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const CommandRun run = runShell(folder(), c.line);
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.out, c.added);
  }
  EXPECT_EQ(app.inOrder(TallysKey::TKK1).size(), 3u);
}

TEST_F(ImportInput, AFifoOrADeviceByNameIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(app.folder.file("fifo").c_str(), 0600), 0);
  for (const char* name : {"fifo", "/dev/zero", "/dev/null", "."}) {
    SCOPED_TRACE(name);
    const CommandRun run = runShell(folder(), std::string("\"$TK\" import ") + name + " $OWNER </dev/null");
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_EQ(run.error, std::string("tallykeeper: import: ") + name +
                             " is not a regular file; give - to read standard input\n");
  }
  EXPECT_FALSE(testing::folderContents(folder()).count("TALLYS.DAT")) << "no ledger was made";
}

TEST_F(ImportInput, HostileNamesAreEscapedInMessages) {
  const CommandRun run = runShell(folder(), "\"$TK\" import \"$(printf 'a\\033]0;x\\007b')\" $OWNER");
  EXPECT_EQ(run.exitCode, 1) << run;
  EXPECT_EQ(run.error, "tallykeeper: import: a\\x1B]0;x\\x07b cannot be read: Error: 2 - File Not Found\n");
  EXPECT_TRUE(terminalSafe(run.error));
}

// The reader stops at its bounds: a 300 MB field from a pipe and a 300 MB
// file of NULs (sparse, so it costs no disk) each end the reading at the
// first record past 64 KiB, with one short message that is safe to show.
TEST_F(ImportInput, HugeInputEndsAtTheReadersBounds) {
  writeFile(app.folder.file("nul.csv"), "");
  ASSERT_EQ(::truncate(app.folder.file("nul.csv").c_str(), 300'000'000), 0);
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"{ printf 'date,time,category,description,amount\\n2026-12-22,07:49:45,Food,'; "
       "head -c 300000000 /dev/zero | tr '\\0' x; } | \"$TK\" import - $OWNER",
       "tallykeeper: import: nothing added: -: line 2: the record that starts there is longer than 65536 bytes"},
      {"\"$TK\" import nul.csv $OWNER",
       "tallykeeper: import: nothing added: nul.csv: line 1: the record that starts there is longer than 65536 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const CommandRun run = runShell(folder(), c.line);
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_EQ(run.error.substr(0, std::string(c.reason).size()), c.reason) << run;
    EXPECT_LT(run.error.size(), 300u);
    EXPECT_TRUE(terminalSafe(run.error));
  }
  EXPECT_FALSE(std::filesystem::exists(app.folder.file("TALLYS.DAT"))) << "no ledger was made";
}

}  // namespace
}  // namespace tk::test
