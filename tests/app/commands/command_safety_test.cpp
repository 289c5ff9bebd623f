// What no subcommand may do, run as the built program over a two-record
// ledger: write into the ledger through a closed standard descriptor,
// write or create any of the ledger's files through --output (by name,
// link, hard link or dangling link), open a FIFO or a device as a file,
// remove a path that was there before, or take an option for a value.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/program_runs.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

// Every name in the folder, links and FIFOs included.
std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class CommandSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_PROGRAM();
    writeOwnerFile(app.folder.path(), kTestOwner);
    app.add({expense(dayOf(2026, 3, 2), timeOf(8, 15, 0), "Food", "Bread", 250),
             expense(dayOf(2026, 3, 3), timeOf(12, 0, 0), "Fuel", "Station", 4000)});
    app.closeLedger();
    ledger = testing::folderContents(folder());
  }
  const std::string& folder() const { return app.folder.path(); }

  // The ledger's files as they were, and the ledger read and written.
  void expectLedgerWhole() {
    EXPECT_EQ(testing::folderContents(folder()), ledger) << "the ledger's files changed";
    const CommandRun exported = runProgram(folder(), "export");
    EXPECT_EQ(exported.exitCode, 0) << exported;
    EXPECT_NE(exported.out.find("Station"), std::string::npos);
  }

  AppSession app;
  std::map<std::string, std::string> ledger;
};

TEST_F(CommandSafety, ClosedStandardDescriptorsNeverReachTheLedger) {
  writeFile(app.folder.file("badrow.csv"), "date,time,category,description,amount\n2026-02-30,09:00:00,Food,Milk,1.00\n");
  ledger = testing::folderContents(folder());
  const struct {
    const char* arguments;
    const char* redirections;
  } cases[] = {
      {"export", ">&-"},
      {"export --format journal", ">&-"},
      {"report summary-by-category", ">&-"},
      {"report detail-all-categories --from 2026-03-01 --to 2026-03-31", ">&-"},
      {"import badrow.csv", "2>&-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandRun run = runProgram(folder(), c.arguments, c.redirections);
    EXPECT_EQ(run.exitCode, 1) << run;
    if (std::string(c.redirections) == ">&-") {
      EXPECT_NE(run.error.find("standard output is closed"), std::string::npos) << run;
    }
    EXPECT_EQ(testing::folderContents(folder()), ledger) << "the ledger's files changed";
  }
  expectLedgerWhole();
}

TEST_F(CommandSafety, OutputNeverReachesTheLedgersFilesNorAFifoNorADevice) {
  const auto at = [&](const std::string& name) { return app.folder.file(name); };
  fs::create_symlink("TALLYS.K02", at("link-to-keys"));
  fs::create_hard_link(at("TALLYS.K02"), at("hard-to-keys"));
  for (const char* target : {"TALLYS.DAT-journal", "TALLYS.K01-journal", "TALLYS.K02-journal", "OVERPASS.DAT"}) {
    fs::create_symlink(target, at(std::string("dangling-") + target));
  }
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
  ledger = testing::folderContents(folder());
  const std::set<std::string> names = namesIn(folder());
  const char* const refused[] = {
      "TALLYS.DAT", "./TALLYS.K01", "link-to-keys", "hard-to-keys", "OVERPASS.DAT", "TALLYS.DAT-journal",
      "TALLYS.K02-journal", "dangling-TALLYS.DAT-journal", "dangling-TALLYS.K01-journal",
      "dangling-TALLYS.K02-journal", "dangling-OVERPASS.DAT", "fifo", "/dev/zero",
  };
  for (const char* command : {"report summary-by-category", "export"}) {
    for (const char* output : refused) {
      SCOPED_TRACE(std::string(command) + " --output " + output);
      const CommandRun run = runProgram(folder(), std::string(command) + " --output " + output);
      EXPECT_EQ(run.exitCode, 1) << run;
      EXPECT_EQ(namesIn(folder()), names) << "something was created or removed";
      EXPECT_EQ(testing::folderContents(folder()), ledger);
    }
    for (const char* output : {"/dev/null", "-"}) {
      SCOPED_TRACE(std::string(command) + " --output " + output);
      const CommandRun run = runProgram(folder(), std::string(command) + " --output " + output);
      EXPECT_EQ(run.exitCode, 0) << run;
      EXPECT_EQ(run.out.empty(), std::string(output) == "/dev/null");
    }
  }
  expectLedgerWhole();
  const CommandRun imported = runProgram(folder(), "import -", "<<'EOF'\ndate,time,category,description,amount\n"
                                                            "2026-03-04,09:00:00,Food,Milk,1.00\nEOF");
  EXPECT_EQ(imported.exitCode, 0) << imported << "the ledger takes records afterwards";
}

TEST_F(CommandSafety, FilesMadeAre0600WhateverTheUmask) {
  for (const char* mask : {"000", "022"}) {
    for (const char* command : {"report summary-by-category", "export"}) {
      SCOPED_TRACE(std::string(command) + " under umask " + mask);
      const std::string name = std::string("made-") + mask + "-" + command[0] + ".txt";
      const std::string line = "cd '" + folder() + "' && umask " + mask + " && '" + programPath() + "' " + command +
                               " --output " + name + " --owner-file " + kOwnerFileName + " </dev/null >/dev/null 2>&1";
      ASSERT_EQ(std::system(line.c_str()), 0);
      struct stat status {};
      ASSERT_EQ(::stat(app.folder.file(name).c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07777, 0600u);
    }
  }
}

// A path that was there before a failed or refused export is still there:
// a character device of one's own (the full disk's, where the user may
// make one), a FIFO, a link to a device.
TEST_F(CommandSafety, AFailedExportRemovesNoPathThatWasThere) {
  const auto at = [&](const std::string& name) { return app.folder.file(name); };
  std::vector<std::string> paths = {"fifo", "link-to-full"};
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/full", at("link-to-full"));
  if (::mknod(at("full").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0) paths.push_back("full");
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const CommandRun run = runProgram(folder(), "export --output " + path);
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_TRUE(fs::exists(fs::symlink_status(at(path)))) << "the path is gone";
  }
  EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST_F(CommandSafety, AnOptionIsNeverTakenForAValue) {
  const CommandRun run = runProgram(folder(), "export --output");  // the owner file's option follows
  EXPECT_EQ(run.exitCode, 2) << run;
  EXPECT_EQ(run.error.substr(0, run.error.find('\n')), "tallykeeper: export: --output needs a value");
  EXPECT_FALSE(fs::exists(app.folder.file("--owner-file")));
}

}  // namespace
}  // namespace tk::test
