// The program session for tests: scratch folder, owner identifier, scripted
// terminal, and direct work on the ledger.
#include "support/app_session.h"

#include "app/main_window.h"
#include "platform/storage/cipher_vfs.h"
#include "platform/storage/owner_secret.h"
#include "platform/values/day_number.h"
#include "platform/values/time_number.h"

namespace tk::test {

// An impossible date fails the calling test without stopping it: the day then counts as 0, so the
// lines after it still run.
int32_t dayOf(int year, int month, int day) {
  const auto number = dayNumberFromDate({year, month, day});
  EXPECT_TRUE(number.has_value()) << year << "-" << month << "-" << day;
  return number.value_or(0);
}

// Hundredths of a second since midnight, counted from 1: 10:00:00 is 10 * 360000 + 1 = 3600001,
// the header's kNow.
int32_t timeOf(int hour, int minute, int second, int hundredth) {
  return timeNumberFromClock({hour, minute, second, hundredth});
}

// ---- The session ------------------------------------------------------------------

AppSession::AppSession() {
  // The static runs the start once per process, in the first session made; later sessions check
  // the answer it kept.
  static const bool started = initialiseCipherStorage().ok();
  EXPECT_TRUE(started) << "cipher storage did not start";
  EXPECT_TRUE(installOwnerSecret(kTestOwner).ok());
  // Throwing unwinds the procedure from wherever it ended the program, up to the catch in run().
  // Work that may end the program therefore has to go through run().
  session.endProgram = [](int code) { throw ProgramEnded{code}; };
  session.textFiles = textFiles.get();
  session.directories = directories.get();
}

AppSession& AppSession::send(std::string_view script) {
  terminal.send(script);
  return *this;
}

AppSession& AppSession::later(int hundredths) {
  terminal.advanceClock(clock, hundredths);
  return *this;
}

AppSession& AppSession::snapshot() {
  terminal.snapshot();
  return *this;
}

// Three endings can be told apart: ranOut is set when the script ran out, exitCode when the
// program ended, and neither when `steps` returned by itself.
Outcome AppSession::run(const std::function<void()>& steps) {
  Outcome outcome;
  try {
    outcome.ranOut = terminal.run(steps);
  } catch (const ProgramEnded& ended) {
    outcome.exitCode = ended.code;
  }
  return outcome;
}

Outcome AppSession::runMainWindow(const MenuProcedures& procedures) {
  return run([&] { MainWindow(session, procedures); });
}

Shot AppSession::screen() const { return Shot{terminal.screen(), terminal.cursor(), terminal.beepCount()}; }

// An index past the last snapshot fails the test but still returns a valid reference, to an empty
// Shot.
const Shot& AppSession::shot(size_t index) const {
  static const Shot none;
  const std::vector<Shot>& shots = terminal.snapshots();
  EXPECT_LT(index, shots.size()) << "the script did not reach snapshot " << index;
  return index < shots.size() ? shots[index] : none;
}

namespace {
// Only FileNotFound leads to creating the ledger; another code is a failure. An ASSERT here
// returns from this helper alone, so the caller goes on.
void openOrCreate(ExpenseFile& file) {
  if (file.isOpen()) return;
  FileCode code = file.open(AccessMode::Shared);
  if (code == FileCode::FileNotFound) {
    ASSERT_EQ(file.create(), FileCode::None) << file.errorText();
    code = file.open(AccessMode::Shared);
  }
  ASSERT_EQ(code, FileCode::None) << file.errorText();
}
}  // namespace

void AppSession::add(const ExpenseRecord& record) {
  openOrCreate(expenses);
  expenses.record = record;
  ASSERT_EQ(expenses.add(), FileCode::None) << expenses.errorText();
}

void AppSession::add(const std::vector<ExpenseRecord>& records) {
  for (const ExpenseRecord& record : records) add(record);
}

// Reads until next() answers something other than None. Only RecordNotAvailable counts as the end;
// another code fails the test, and the records read so far are returned.
std::vector<ExpenseRecord> AppSession::inOrder(TallysKey key) {
  std::vector<ExpenseRecord> records;
  openOrCreate(expenses);
  EXPECT_EQ(expenses.setToKeyStart(key), FileCode::None) << expenses.errorText();
  FileCode code = FileCode::None;
  while ((code = expenses.next()) == FileCode::None) records.push_back(expenses.record);
  EXPECT_EQ(code, FileCode::RecordNotAvailable) << expenses.errorText();
  return records;
}

// The child sends its open code as one byte, and receiving it holds this constructor until the
// open has been tried. child_ must stay declared before openCode_, which is read from it.
LedgerHolder::LedgerHolder(const std::string& folder, AccessMode access)
    : child_([folder, access](testing::Pipe& toParent, testing::Pipe& fromParent) {
        ExpenseFile holder(folder);
        toParent.send(static_cast<char>(holder.open(access)));
        fromParent.receive();  // until released, or until the parent is gone
        holder.close();
        return 0;
      }),
      openCode_(child_.fromChild().receive()) {}

// The byte ends the child's receive(); waiting for its exit ensures that it has closed the ledger
// before the test goes on.
LedgerHolder::~LedgerHolder() {
  child_.toChild().send('x');
  child_.wait();
}

ExpenseRecord expense(int32_t date, int32_t time, std::string_view category, std::string_view description,
                      int64_t cents) {
  ExpenseRecord record;
  record.Datefld = date;
  record.Timefld = time;
  record.Catagory = category;
  record.Description = description;
  record.Amount = PackedAmount::fromCents(cents).value();
  return record;
}

}  // namespace tk::test

namespace tk {
// GoogleTest finds this through the record's own namespace, hence tk and not tk::test. The amount
// prints in cents.
void PrintTo(const ExpenseRecord& record, std::ostream* out) {
  *out << "{" << record.Datefld << ", " << record.Timefld << ", \"" << record.Catagory.trimmed() << "\", \""
       << record.Description.trimmed() << "\", " << record.Amount.cents() << "}";
}
}  // namespace tk
