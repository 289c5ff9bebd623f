// `tallykeeper backup`, `check`, `restore` and `rekey`, run as the built
// program: beside the screen program (backup and check read alongside it,
// restore and rekey are refused with the sharing error); rekey then the old
// identifier answers 47 and the new one opens every record; restore keeps
// the replaced ledger and opens with the backup's identifier; check names
// each problem and --repair mends the key files only; the destinations and
// sources that are refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/storage/indexed_file.h"
#include "support/app_session.h"
#include "support/program_runs.h"

namespace tk::test {
namespace {

// Each test runs the built program on the fixture's closed three-record ledger and compares exit
// codes, printed text and files left on disk. Two identifier files lie beside that ledger:
// runProgram works with the one the folder was set up with, runAsOther names other.txt, so a test
// can tell which identifier a ledger opens with. Steps within a test build on each other, since a
// rekey, restore or backup changes the folder for the commands after it. A final export against
// kExported shows that refused commands left the records alone. This identifier has 7 characters,
// the longest that rekey accepts.
constexpr const char* kOtherOwner = "Other12";

class SafekeepingCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_PROGRAM();
    writeOwnerFile(folder(), kTestOwner);
    writeFile(folder() + "/other.txt", std::string(kOtherOwner) + "\n");
    // Amounts are in cents, so 250 is exported as 2.50. These three records must agree with
    // kExported and with every "3 records" expected below.
    app.add({expense(dayOf(2026, 3, 1), timeOf(8, 0, 0), "Food", "Bread", 250),
             expense(dayOf(2026, 3, 2), timeOf(9, 0, 0), "Fuel", "Station", 4000),
             expense(dayOf(2026, 3, 3), timeOf(10, 0, 0), "Rent", "March", 90000)});
    // The fixture must let go of the ledger here: a session still holding it would make restore,
    // rekey and repair fail with the sharing error in every test.
    app.closeLedger();
  }

  const std::string& folder() const { return app.folder.path(); }
  // The program run with the identifier of other.txt.
  CommandRun runAsOther(const std::string& arguments) {
    // The arguments go into the shell line unquoted, so blanks split them into words. Input from
    // /dev/null means there is no terminal to ask at, which the rekey without a file relies on.
    return runShell(folder(), "\"$TK\" " + arguments + " --owner-file other.txt </dev/null");
  }
  // Without a line feed, find gives npos and the whole text is returned.
  static std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

  AppSession app;
  static constexpr const char* kExported =
      "date,time,category,description,amount\n"
      "2026-03-01,08:00:00,Food,Bread,2.50\n"
      "2026-03-02,09:00:00,Fuel,Station,40.00\n"
      "2026-03-03,10:00:00,Rent,March,900.00\n";
};

TEST_F(SafekeepingCommands, BesideTheScreenProgramBackupAndCheckReadWhileRestoreAndRekeyAreRefused) {
  // Made before the ledger is held, so that the later restore has a sound source and can only be
  // refused for the sharing.
  ASSERT_EQ(runProgram(folder(), "backup older").exitCode, 0);
  // Seven characters, a valid length, so the rekey below is not refused for the identifier itself.
  writeFile(folder() + "/new.txt", "Newone1\n");
  // Held until the end of the test, so every command below runs beside it.
  LedgerHolder screen(folder(), AccessMode::Shared);
  ASSERT_EQ(screen.openCode(), 0);
  const CommandRun backup = runProgram(folder(), "backup nightly --verify");
  EXPECT_EQ(backup.exitCode, 0) << backup;
  EXPECT_TRUE(backup.out.starts_with("backed up 3 records (version ")) << backup.out;
  // The version number differs between ledgers, so the text is matched up to it and again from the
  // bracket after it.
  EXPECT_NE(backup.out.find(") to nightly\nbackup whole: 3 records\n"), std::string::npos) << backup.out;
  const CommandRun check = runProgram(folder(), "check");
  EXPECT_EQ(check.exitCode, 0) << check;
  EXPECT_EQ(check.out, "ledger whole: 3 records\n");
  // The errors are compared whole. The repair is refused although the plain check has just passed
  // beside the same holder: it wants the ledger exclusively even when nothing needs mending.
  const struct {
    const char* arguments;
    const char* error;
  } refused[] = {
      {"restore older",
       "tallykeeper: restore: nothing restored: the ledger is held by another program: Code: 64 Sharing Violation\n"},
      {"rekey --new-owner-file new.txt",
       "tallykeeper: rekey: the ledger is held by another program: Code: 64 Sharing Violation\n"},
      {"check --repair",
       "tallykeeper: check: --repair needs the ledger to itself, and another program holds it: Code: 64 Sharing "
       "Violation\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.arguments);
    const CommandRun run = runProgram(folder(), c.arguments);
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_EQ(run.error, c.error);
  }
}

TEST_F(SafekeepingCommands, RekeyThenTheOldIdentifierAnswers47AndTheNewOneOpensEveryRecord) {
  ASSERT_EQ(runProgram(folder(), "backup before").exitCode, 0);
  const CommandRun rekey = runProgram(folder(), "rekey --new-owner-file other.txt");
  ASSERT_EQ(rekey.exitCode, 0) << rekey;
  EXPECT_EQ(rekey.out,
            "rekeyed 3 records: the ledger now opens with the new owner identifier only\n"
            "backups made before keep the old one\n");
  const CommandRun old = runProgram(folder(), "export");
  EXPECT_EQ(old.exitCode, 47) << old;
  const CommandRun now = runAsOther("export");
  EXPECT_EQ(now.exitCode, 0) << now;
  EXPECT_EQ(now.out, kExported);
  EXPECT_EQ(runAsOther("check").out, "ledger whole: 3 records\n");
  // The backup made before keeps its identifier.
  EXPECT_EQ(runProgram(folder(), "export --dir before").out, kExported);

  // One character over the limit, then blanks only, which count as empty. Both run under the other
  // identifier, since the ledger opens with nothing else by now.
  const struct {
    const char* newOwner;  // the new identifier file's first line
    const char* error;
  } refused[] = {
      {"Toolong8", "tallykeeper: rekey: nothing changed: The owner identifier is longer than 7 characters. It is "
                   "refused, not cut: give one of at most 7 characters.\n"},
      {"   ", "tallykeeper: rekey: nothing changed: The owner identifier is empty.\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.newOwner);
    writeFile(folder() + "/bad.txt", std::string(c.newOwner) + "\n");
    const CommandRun run = runAsOther("rekey --new-owner-file bad.txt");
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_EQ(run.error, c.error);
  }
  // Without a file the new identifier is asked at a terminal, and there is none.
  const CommandRun noTerminal = runAsOther("rekey");
  EXPECT_EQ(noTerminal.exitCode, 1) << noTerminal;
  EXPECT_EQ(firstLine(noTerminal.error),
            "tallykeeper: rekey: nothing changed: No new owner identifier: give --new-owner-file FILE, or run the "
            "command at a terminal.");
  // Still the same identifier and records after three refused rekeys.
  EXPECT_EQ(runAsOther("export").out, kExported);
}

TEST_F(SafekeepingCommands, RestoreOpensWithTheBackupsIdentifierAndKeepsTheReplacedLedger) {
  // A backup under another identifier than the ledger's.
  const std::string backup = folder() + "/bk";
  // The folder starts empty, so the add makes a new ledger in it, under the identifier it is run
  // with.
  std::filesystem::create_directory(backup);
  ASSERT_EQ(runAsOther("add --dir bk --date 2026-04-01 --time 12:00 Books Atlas 30").exitCode, 0);
  const CommandRun restore = runAsOther("restore bk");
  ASSERT_EQ(restore.exitCode, 0) << restore;
  EXPECT_TRUE(restore.out.starts_with("restored 1 record (version ")) << restore.out;
  EXPECT_NE(restore.out.find(") from bk\nthe ledger now opens with the owner identifier given, the one the backup "
                             "was made under\nthe replaced ledger is kept in "),
            std::string::npos)
      << restore.out;
  EXPECT_EQ(runAsOther("export").out,
            "date,time,category,description,amount\n2026-04-01,12:00:00,Books,Atlas,30.00\n");
  EXPECT_EQ(runProgram(folder(), "export").exitCode, 47);
  // The kept folder's name carries the time of the restore, so it is searched for by its prefix.
  // If none is found, kept stays empty and the length check stops the test before the stat below
  // would look at the ledger's own folder.
  std::string kept;
  for (const auto& entry : std::filesystem::directory_iterator(folder())) {
    if (entry.path().filename().string().starts_with("TALLYS-before-restore-")) kept = entry.path().filename();
  }
  ASSERT_EQ(kept.size(), std::string("TALLYS-before-restore-YYYYMMDD-HHMMSS").size());
  EXPECT_NE(restore.out.find("is kept in " + kept + "\n"), std::string::npos);
  struct stat status {};
  ASSERT_EQ(::stat((folder() + "/" + kept).c_str(), &status), 0);
  // The mask drops the file type bits; what is left must give access to the owner alone.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(runProgram(folder(), "export --dir " + kept).out, kExported);

  // Back again, the ledger that was kept discarded this time.
  const CommandRun back = runProgram(folder(), "restore " + kept + " --discard-current");
  ASSERT_EQ(back.exitCode, 0) << back;
  EXPECT_NE(back.out.find("\nthe replaced ledger is discarded\n"), std::string::npos) << back.out;
  EXPECT_EQ(runProgram(folder(), "export").out, kExported);
  int keptFolders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder())) {
    // The comparison adds 1 or 0. One folder must remain: the source of this second restore, with
    // none added for the discarded ledger.
    keptFolders += entry.path().filename().string().starts_with("TALLYS-before-restore-");
  }
  EXPECT_EQ(keptFolders, 1);
}

TEST_F(SafekeepingCommands, RestoreRefusesItsOwnFolderAFolderWithoutALedgerAndABackupThatDoesNotCheck) {
  std::filesystem::create_directory(folder() + "/empty");
  ASSERT_EQ(runProgram(folder(), "backup bk").exitCode, 0);
  // A damaged page of the backup's first key file.
  std::string bytes = readFile(folder() + "/bk/TALLYS.K01");
  // Flips one bit 100 bytes before the end, inside the last page. Pages are 4096 bytes and
  // numbered from 1, so in a file of 8192 bytes the changed byte is at 8092 and the message names
  // page 2.
  bytes[bytes.size() - 100] = static_cast<char>(bytes[bytes.size() - 100] ^ 1);
  writeFile(folder() + "/bk/TALLYS.K01", bytes);
  const size_t lastPage = bytes.size() / 4096;
  // The error is a std::string here, not a pointer, because one message is put together with the
  // page number and must outlive the initializer.
  const struct {
    const char* arguments;
    int exitCode;
    std::string error;
  } cases[] = {
      {"restore .", 1, "tallykeeper: restore: . is the ledger's own folder: give the folder of a backup\n"},
      {"restore nowhere", 1, "tallykeeper: restore: nowhere is not a folder\n"},
      {"restore empty", 1, "tallykeeper: restore: empty holds no ledger\n"},
      {"restore bk", 1,
       "tallykeeper: restore: the backup's TALLYS.K01: page " + std::to_string(lastPage) +
           ": its seal does not hold: the page is damaged\n"
           "tallykeeper: restore: nothing restored: the backup in bk did not pass the check\n"},
      {"restore", 2, "tallykeeper: restore: restore takes one SOURCE, the folder of the backup\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandRun run = runProgram(folder(), c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run;
    // Usage errors (exit code 2) are compared by their first line only. firstLine drops the line
    // feed, so it is put back to match the expected text.
    EXPECT_EQ(c.exitCode == 2 ? firstLine(run.error) + "\n" : run.error, c.error);
  }
  EXPECT_EQ(runProgram(folder(), "export").out, kExported);
}

TEST_F(SafekeepingCommands, CheckNamesEachProblemAndRepairMendsOnlyTheKeyFiles) {
  // Kept to compare byte for byte after the repair, and as the sound copy that the second half
  // damages.
  const std::string ledger = readFile(folder() + "/TALLYS.DAT");
  std::string key = readFile(folder() + "/TALLYS.K02");
  key[key.size() - 100] = static_cast<char>(key[key.size() - 100] ^ 1);
  writeFile(folder() + "/TALLYS.K02", key);
  const std::string page = "page " + std::to_string(key.size() / 4096);
  const CommandRun check = runProgram(folder(), "check");
  EXPECT_EQ(check.exitCode, 1) << check;
  EXPECT_EQ(check.out, "TALLYS.K02: " + page + ": its seal does not hold: the page is damaged\n");
  EXPECT_EQ(check.error,
            "tallykeeper: check: 1 problem, all in the key files: 'tallykeeper check --repair' rebuilds them\n");
  const CommandRun repair = runProgram(folder(), "check --repair");
  EXPECT_EQ(repair.exitCode, 0) << repair;
  // Repair names the damage it found, rebuilds both key files though only the second was damaged,
  // and reports the result of a fresh count.
  EXPECT_EQ(repair.out, "TALLYS.K02: " + page +
                            ": its seal does not hold: the page is damaged\n"
                            "rebuilt TALLYS.K01 and TALLYS.K02 from TALLYS.DAT\n"
                            "ledger whole: 3 records\n");
  EXPECT_EQ(readFile(folder() + "/TALLYS.DAT"), ledger);

  // Damage in the data file is named, and no repair touches it.
  std::string data = ledger;
  data[data.size() - 100] = static_cast<char>(data[data.size() - 100] ^ 1);
  writeFile(folder() + "/TALLYS.DAT", data);
  const CommandRun damaged = runProgram(folder(), "check --repair");
  EXPECT_EQ(damaged.exitCode, 1) << damaged;
  // Only the first line is compared, so the test does not depend on what else the damaged page
  // leads the check to report.
  EXPECT_EQ(firstLine(damaged.out),
            "TALLYS.DAT: page " + std::to_string(data.size() / 4096) + ": its seal does not hold: the page is damaged");
  EXPECT_EQ(damaged.error,
            "tallykeeper: check: not repaired: the problems of TALLYS.DAT cannot be mended by rebuilding the key "
            "files; put a backup back with 'tallykeeper restore'\n");
  // The flipped bit must still be there: a refused repair leaves the data file exactly as it found
  // it.
  EXPECT_EQ(readFile(folder() + "/TALLYS.DAT"), data);
}

TEST_F(SafekeepingCommands, BackupRefusesTheLedgersFolderAndALedgerItWouldReplaceUnlessAsked) {
  ASSERT_EQ(runProgram(folder(), "backup bk").exitCode, 0);
  // The order matters: bk already holds the backup made above, so it is refused first and then
  // replaced on request. A missing destination is made, as bk was, but not its missing parent,
  // hence the error for nowhere/bk.
  const struct {
    const char* arguments;
    int exitCode;
    const char* error;
  } cases[] = {
      {"backup .", 1, "tallykeeper: backup: . is the ledger's own folder: give another folder\n"},
      {"backup bk", 1, "tallykeeper: backup: bk holds a ledger already: give --replace to replace it\n"},
      {"backup owner.txt", 1, "tallykeeper: backup: owner.txt is not a folder\n"},
      {"backup nowhere/bk", 1,
       "tallykeeper: backup: nothing backed up: nowhere/bk cannot be made: Code: 2 File Not Found\n"},
      {"backup bk --replace", 0, ""},
      {"backup", 2, "tallykeeper: backup: backup takes one DEST, the folder of the copy\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandRun run = runProgram(folder(), c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run;
    EXPECT_EQ(c.exitCode == 2 ? firstLine(run.error) + "\n" : run.error, c.error);
  }
  // An identifier file but no ledger: the backup must fail here rather than copy nothing and
  // report success.
  ScratchFolder empty;
  writeOwnerFile(empty.path(), kTestOwner);
  const CommandRun none = runProgram(empty.path(), "backup bk");
  EXPECT_EQ(none.exitCode, 1) << none;
  EXPECT_EQ(none.error, "tallykeeper: No ledger in this folder\n");
}

}  // namespace
}  // namespace tk::test
