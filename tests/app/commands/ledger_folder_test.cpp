// Every command on the ledger of another folder, named by --dir or by
// TALLYKEEPER_DIR, run as the built program from a folder of its own: the
// ledger's files are in the ledger's folder, and the paths on the command
// line (the CSV to import, --output, --owner-file) are the start folder's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/program_runs.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

// Runs the built program in `folder` with `prefix` before it on the shell line.
CommandRun runIn(const std::string& folder, const std::string& prefix, const std::string& arguments) {
  return runShell(folder, prefix + " \"$TK\" " + arguments + " </dev/null");
}

TEST(LedgerFolder, EveryCommandWorksOnTheNamedFolderAndTakesPathsFromItsOwn) {
  SKIP_WITHOUT_PROGRAM();
  const struct {
    const char* name;
    std::string prefix;  // before the program on the shell line
    std::string option;  // among its words
  } ways[] = {{"--dir", "", "--dir '{}'"}, {"TALLYKEEPER_DIR", "TALLYKEEPER_DIR='{}'", ""}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    AppSession app;
    app.add(expense(dayOf(2026, 3, 2), timeOf(8, 15, 0), "Food", "Bread", 250));
    app.closeLedger();
    ScratchFolder start;
    writeOwnerFile(start.path(), kTestOwner);
    writeFile(start.file("in.csv"), "date,time,category,description,amount\n2026-03-03,09:00:00,Fuel,Station,40.00\n");
    const auto with = [&](std::string text) {
      const size_t at = text.find("{}");
      if (at != std::string::npos) text.replace(at, 2, app.folder.path());
      return text;
    };
    const std::string prefix = with(way.prefix), option = with(way.option);
    const auto run = [&](const std::string& words) {
      return runIn(start.path(), prefix, words + " " + option + " --owner-file " + kOwnerFileName);
    };
    EXPECT_EQ(run("import in.csv").exitCode, 0);
    EXPECT_EQ(run("add --date 2026-03-04 --time 10:00 Food Milk 1.20").exitCode, 0);
    EXPECT_EQ(run("export --output out.csv").exitCode, 0);
    EXPECT_EQ(run("report summary-by-category --output report.txt").exitCode, 0);
    EXPECT_EQ(readFile(start.file("out.csv")),
              "date,time,category,description,amount\n2026-03-02,08:15:00,Food,Bread,2.50\n"
              "2026-03-03,09:00:00,Fuel,Station,40.00\n2026-03-04,10:00:00,Food,Milk,1.20\n");
    EXPECT_NE(readFile(start.file("report.txt")).find("TOTAL CATEGORIES"), std::string::npos);
    EXPECT_FALSE(fs::exists(start.file("TALLYS.DAT"))) << "no ledger in the start folder";
    EXPECT_FALSE(fs::exists(app.folder.file("out.csv")));
    EXPECT_EQ(app.inOrder(TallysKey::TKK1).size(), 3u);
  }
  ScratchFolder start;
  const CommandRun missing = runIn(start.path(), "", "export --dir nowhere");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.error, "tallykeeper: nowhere is not a folder (the folder of the ledger, from --dir or "
                           "TALLYKEEPER_DIR)\n");
}

}  // namespace
}  // namespace tk::test
