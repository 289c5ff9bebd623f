// The program session for tests: scratch folder, owner identifier, marked
// terminal, and direct work on the ledger.
#include "support/app_session.h"

#include "app/main_window.h"
#include "platform/storage/cipher_vfs.h"
#include "platform/storage/owner_secret.h"
#include "platform/display/cp437.h"
#include "platform/values/day_number.h"
#include "platform/values/time_number.h"

namespace tk::test {

int32_t dayOf(int year, int month, int day) {
  const auto number = dayNumberFromDate({year, month, day});
  EXPECT_TRUE(number.has_value()) << year << "-" << month << "-" << day;
  return number.value_or(0);
}

int32_t timeOf(int hour, int minute, int second, int hundredth) {
  return timeNumberFromClock({hour, minute, second, hundredth});
}

// ---- Shots ------------------------------------------------------------------

std::string Shot::text(int row, int col, int width) const {
  std::string bytes = screen.text(row, col, width);
  for (char& c : bytes)
    if (c == 0) c = ' ';
  return cp437::toUtf8(bytes);
}

bool Shot::allAttr(int row, int col, int height, int width, Attr attr) const {
  for (int r = row; r < row + height; ++r)
    for (int c = col; c < col + width; ++c)
      if (screen.at(r, c).attr != attr) return false;
  return true;
}

bool Shot::allBytes(int row, int col, int height, int width, uint8_t ch) const {
  for (int r = row; r < row + height; ++r)
    for (int c = col; c < col + width; ++c)
      if (screen.at(r, c).ch != ch) return false;
  return true;
}

std::string Shot::dump() const {
  std::string out;
  for (int r = 1; r <= screen.rows(); ++r) out += (r < 10 ? " " : "") + std::to_string(r) + "|" + rowText(r) + "|\n";
  return out;
}

std::optional<InputEvent> MarkedTerminal::nextEvent(bool wait) {
  for (;;) {
    std::optional<InputEvent> event = script_.nextEvent(wait);
    if (!event) return event;
    if (event->key == kAdvanceClock) {
      clock_.advance(event->row);
      continue;
    }
    if (event->key == kSnapshot) {
      shots_.push_back(Shot{script_.screen(), script_.cursor(), script_.beepCount()});
      continue;
    }
    return event;
  }
}

// ---- The session ------------------------------------------------------------------

AppSession::AppSession() {
  static const bool started = initialiseCipherStorage().ok();
  EXPECT_TRUE(started) << "cipher storage did not start";
  EXPECT_TRUE(installOwnerSecret(kTestOwner).ok());
  session.endProgram = [](int code) { throw ProgramEnded{code}; };
  session.textFiles = textFiles.get();
  session.directories = directories.get();
}

AppSession& AppSession::send(std::string_view script) {
  terminal.send(script);
  return *this;
}

AppSession& AppSession::later(int hundredths) {
  terminal.event(InputEvent{MarkedTerminal::kAdvanceClock, hundredths, 0});
  return *this;
}

AppSession& AppSession::snapshot() {
  terminal.event(InputEvent{MarkedTerminal::kSnapshot, 0, 0});
  return *this;
}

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

const Shot& AppSession::shot(size_t index) const {
  static const Shot none;
  EXPECT_LT(index, marked_.shots().size()) << "the script did not reach snapshot " << index;
  return index < marked_.shots().size() ? marked_.shots()[index] : none;
}

namespace {
void openOrCreate(ExpenseFile& file) {
  if (file.isOpen()) return;
  FileCode code = file.open(0x22);
  if (code == FileCode::FileNotFound) {
    ASSERT_EQ(file.create(), FileCode::None) << file.errorText();
    code = file.open(0x22);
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

std::vector<ExpenseRecord> AppSession::inOrder(TallysKey key) {
  std::vector<ExpenseRecord> records;
  openOrCreate(expenses);
  EXPECT_EQ(expenses.setToKeyStart(key), FileCode::None) << expenses.errorText();
  FileCode code = FileCode::None;
  while ((code = expenses.next()) == FileCode::None) records.push_back(expenses.record);
  EXPECT_EQ(code, FileCode::RecordNotAvailable) << expenses.errorText();
  return records;
}

LedgerHolder::LedgerHolder(const std::string& folder, uint8_t access)
    : child_([folder, access](testing::Pipe& toParent, testing::Pipe& fromParent) {
        ExpenseFile holder(folder);
        toParent.send(static_cast<char>(holder.open(access)));
        fromParent.receive();  // until released, or until the parent is gone
        holder.close();
        return 0;
      }),
      openCode_(child_.fromChild().receive()) {}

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
void PrintTo(const ExpenseRecord& record, std::ostream* out) {
  *out << "{" << record.Datefld << ", " << record.Timefld << ", \"" << record.Catagory.trimmed() << "\", \""
       << record.Description.trimmed() << "\", " << record.Amount.cents() << "}";
}
}  // namespace tk
