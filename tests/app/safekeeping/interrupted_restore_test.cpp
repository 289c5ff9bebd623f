// Every command, run as the built program in a folder where a restore was
// killed at its last rename (the data file away, the restored one still
// under its incoming name), finishes the restore first and works on the
// restored ledger: the readers, a writer, the check, a backup.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/storage/ledger_restore.h"
#include "platform/storage/watched_file_changes.h"
#include "support/app_session.h"
#include "support/program_runs.h"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

// In the restoring process: renames counted, the process killed at the
// rename `killAt` (0: never).
struct Watch {
  int killAt = 0;
  int renames = 0;
} watch;

int watchChange(const char* call) {
  if (std::strcmp(call, "rename") == 0 && ++watch.renames == watch.killAt) ::kill(::getpid(), SIGKILL);
  return 0;
}

// Restores `backup` into `folder` in a process of its own, killed at rename
// `killAt`; answers the renames of a restore that went through, -1 when it
// was killed.
int restoreInAProcess(const std::string& folder, const std::string& backup, int killAt) {
  testing::ChildProcess restoring([&](testing::Pipe& toParent, testing::Pipe&) {
    if (!testing::observeFileChanges(&watchChange)) return 2;
    watch = Watch{killAt};
    const bool restored = restoreLedger(tallysDeclaration(), folder, backup, {}).ok();
    toParent.write(&watch.renames, sizeof watch.renames);
    return restored ? 0 : 1;
  });
  int renames = 0;
  const bool told = restoring.fromChild().read(&renames, sizeof renames);
  const int status = restoring.wait();
  if (status == 128 + SIGKILL) return -1;
  return status == 0 && told ? renames : 0;
}

TEST(InterruptedRestore, EveryCommandFinishesItFirstAndWorksOnTheRestoredLedger) {
  SKIP_WITHOUT_PROGRAM();
  AppSession app;
  writeOwnerFile(app.folder.path(), kTestOwner);
  app.add(expense(dayOf(2026, 5, 1), timeOf(9, 0, 0), "Replaced", "Ledger", 100));
  app.closeLedger();
  ScratchFolder backup;
  {
    ExpenseFile file(backup.path());
    ASSERT_EQ(file.create(), FileCode::None);
    ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
    file.record = expense(dayOf(2026, 4, 1), timeOf(12, 0, 0), "Books", "Atlas", 3000);
    ASSERT_EQ(file.add(), FileCode::None);
  }
  ScratchFolder counting;
  fs::copy(app.folder.path(), counting.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const int renames = restoreInAProcess(counting.path(), backup.path(), 0);
  ASSERT_GT(renames, 1);
  ScratchFolder interrupted;
  fs::copy(app.folder.path(), interrupted.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  ASSERT_EQ(restoreInAProcess(interrupted.path(), backup.path(), renames), -1);
  ASSERT_FALSE(fs::exists(interrupted.file("TALLYS.DAT")));

  const struct {
    const char* command;
    const char* out;  // the start of what it prints
  } cases[] = {
      {"export", "date,time,category,description,amount\n2026-04-01,12:00:00,Books,Atlas,30.00\n"},
      {"report summary-by-category", ""},
      {"add --date 2026-06-01 --time 10:00 Fuel Station 40", "added to TALLYS.DAT: 2026-06-01,10:00:00,Fuel"},
      {"check", "ledger whole: 1 record\n"},
      {"backup copy", "backed up 1 record (version "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ScratchFolder folder;
    fs::copy(interrupted.path(), folder.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const CommandRun run = runProgram(folder.path(), c.command);
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
    if (std::string(c.command).starts_with("report")) {
      EXPECT_NE(run.out.find("Books"), std::string::npos) << run.out;
    }
    EXPECT_FALSE(fs::exists(folder.file("TALLYS.DAT-swap")));
    EXPECT_TRUE(fs::exists(folder.file("TALLYS.DAT")));
  }
}

}  // namespace
}  // namespace tk::test
