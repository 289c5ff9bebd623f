// `tallykeeper report` and `tallykeeper export`, run as the built program
// right after a writer of the ledger was killed in the middle of a commit,
// with its journals still beside the files: both exit 0 and show the
// records as committed, the cut-short addition's only when the kill came
// after its commit point.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/program_runs.h"
#include "platform/storage/watched_file_changes.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

// In the writer's process: its changes to files counted, the number of the
// first removal (the commit's super-journal: its commit point) noted, and
// the process killed at change `killAt` (0: never).
struct Watch {
  int killAt = 0;
  int seen = 0;
  int commitPoint = 0;
} watch;

int watchChange(const char* call) {
  ++watch.seen;
  if (watch.commitPoint == 0 && std::strcmp(call, "unlink") == 0) watch.commitPoint = watch.seen;
  if (watch.seen == watch.killAt) ::kill(::getpid(), SIGKILL);
  return 0;
}

// Adds the record "Killed / Cut short" to the ledger in `folder` in a
// process of its own, killed at change `killAt`. Answers the commit point
// of the addition when it went through, -1 when it was killed.
int addInAWriter(const std::string& folder, int killAt) {
  testing::ChildProcess writer([&](testing::Pipe& toParent, testing::Pipe&) {
    ExpenseFile file(folder);
    if (file.open(AccessMode::Shared) != FileCode::None) return 1;
    file.record = expense(dayOf(2026, 12, 24), timeOf(12, 0, 0), "Killed", "Cut short", 777);
    if (!testing::observeFileChanges(&watchChange)) return 2;
    watch = Watch{killAt};
    const FileCode code = file.add();
    toParent.write(&watch.commitPoint, sizeof watch.commitPoint);
    return code == FileCode::None ? 0 : 3;
  });
  int commitPoint = 0;
  const bool told = writer.fromChild().read(&commitPoint, sizeof commitPoint);
  const int status = writer.wait();
  if (status == 128 + SIGKILL) return -1;
  return status == 0 && told ? commitPoint : 0;
}

bool hasJournal(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().ends_with("-journal")) return true;
  }
  return false;
}

const char* const kCommittedCsv =
    "date,time,category,description,amount\n"
    "2026-12-20,09:00:00,Fuel,Station,40.00\n"
    "2026-12-21,08:30:00,Groceries,Weekly shop,87.45\n";
const char* const kCutShortCsv = "2026-12-24,12:00:00,Killed,Cut short,7.77\n";

TEST(CrashedWriter, ReportAndExportReadTheCommittedRecordsRightAfterTheKill) {
  SKIP_WITHOUT_PROGRAM();
  const struct {
    const char* command;
    bool afterCommitPoint;
  } cases[] = {
      {"report summary-by-category", false},
      {"report summary-by-category", true},
      {"export", false},
      {"export", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.afterCommitPoint ? ", killed after" : ", killed at") +
                 " the commit point");
    AppSession app;
    writeOwnerFile(app.folder.path(), kTestOwner);
    app.add({expense(dayOf(2026, 12, 20), timeOf(9, 0, 0), "Fuel", "Station", 4000),
             expense(dayOf(2026, 12, 21), timeOf(8, 30, 0), "Groceries", "Weekly shop", 8745)});
    app.closeLedger();  // before the writers' processes are forked
    int commitPoint = 0;
    {
      ScratchFolder counting;
      for (const char* name : {"TALLYS.DAT", "TALLYS.K01", "TALLYS.K02"}) {
        std::filesystem::copy_file(app.folder.file(name), counting.file(name));
      }
      commitPoint = addInAWriter(counting.path(), 0);
      ASSERT_GT(commitPoint, 1);
    }
    ASSERT_EQ(addInAWriter(app.folder.path(), commitPoint + (c.afterCommitPoint ? 1 : 0)), -1);
    ASSERT_TRUE(hasJournal(app.folder.path()));

    const CommandRun run = runProgram(app.folder.path(), c.command);
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.error, "");
    if (std::string(c.command) == "export") {
      EXPECT_EQ(run.out, std::string(kCommittedCsv) + (c.afterCommitPoint ? kCutShortCsv : ""));
    } else {
      EXPECT_NE(run.out.find("Groceries"), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("Killed") != std::string::npos, c.afterCommitPoint) << run.out;
    }
  }
}

}  // namespace
}  // namespace tk::test
