// Reading one row of an imported file as its shape says.
#include "app/exchange/import_row.h"

#include "app/exchange/record_text.h"
#include "platform/values/fixed_text.h"
#include "platform/values/letter_case.h"
#include "platform/values/packed_amount.h"
#include "platform/values/quoted_text.h"

namespace tk {
namespace {

// Turns the fields of one row into a ledger record, in two stages. RowReader::of settles once per
// file which column holds each field, and fails when a needed field has none; read then applies
// those positions to a row. Within read the order matters: the row's width first, then the amount,
// which may end the reading early, then date, time, description and category. Checks after the
// width one put their failures into a shared Reasons, so that one Error can name them together.
// The reader holds only a pointer to the dialect, which must outlive it.
constexpr int32_t kMidnight = 1;  // the time number of 0:00:00, a row without a time

// The fields every file needs a column for, and those it may leave out.
bool required(ImportField field) {
  return field == ImportField::Date || field == ImportField::Description || field == ImportField::Amount;
}

// Blanks at either end and letter case do not count, so a header " Date" is found for "date".
bool sameName(std::string_view a, std::string_view b) { return sameLetterCaseAside(trimBoth(a), trimBoth(b)); }

std::string quoted(std::string_view text) { return "\"" + quotedValue(text) + "\""; }

// Collects the reasons of one row.
class Reasons {
 public:
  // The separator goes in front of every reason but the first: "date is missing; category is
  // blank".
  void add(std::string reason) {
    if (!text_.empty()) text_ += "; ";
    text_ += reason;
  }
  bool any() const { return !text_.empty(); }
  // Moves the text out, so it is called once, after the last add.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// A text into its field: code page 437, not blank, not longer than the
// field; when fitting, cut to the field and "?" for what cannot be held.
template <size_t N>
void takeText(std::string_view name, std::string_view utf8, FixedText<N>& field, bool fitting, FitCounts& fit,
              Reasons& reasons) {
  size_t replaced = 0;
  // Passing the counter is what switches the conversion to fitting: with it a bad character
  // becomes "?" and the call does not refuse, so the error branch below belongs to the strict
  // mode.
  const Result<std::string> bytes = codePage437FromUtf8(utf8, fitting ? &replaced : nullptr);
  if (!bytes) {
    reasons.add(std::string(name) + " " + bytes.error().text);
    return;
  }
  // Counted before the checks below, so a row that is refused later, or a "?" that the cut
  // removes, still adds to the count.
  fit.charactersReplaced += replaced;
  // The length is measured on the converted bytes without the blanks after them. A letter that
  // takes two bytes in UTF-8 counts as one here.
  std::string_view text = trimRight(bytes.value());
  if (text.empty()) {
    reasons.add(std::string(name) + " is blank");
    return;
  }
  if (text.size() > N && fitting) {
    // Trimmed again because the cut can fall just after a blank: "ab cd" cut to 3 leaves "ab ",
    // which becomes "ab".
    text = trimRight(text.substr(0, N));
    ++fit.textsCut;
  } else if (text.size() > N) {
    reasons.add(std::string(name) + " " + quoted(trimRight(utf8)) + " is " + std::to_string(text.size()) +
                " characters, longer than " + std::to_string(N));
    return;
  }
  field = text;
}

std::string amountForm(char decimalMark) {
  return std::string("an amount (digits with \"") + decimalMark + "\" and at most two places)";
}

}  // namespace

// A field takes its column from the first of these that applies: a number in the dialect, a header
// name in the dialect, or, when the dialect gives no column at all, the field's own name in the
// header or its standard position without one.
Result<RowReader> RowReader::of(const ImportDialect& dialect, const std::vector<std::string>* header, int currentYear) {
  RowReader reader(dialect, currentYear);
  bool anyGiven = false;
  // A single given column turns the standard layout off for all fields. With only the amount
  // given, the date is not guessed but reported as having no column.
  for (const auto& column : dialect.columns) anyGiven = anyGiven || column.has_value();
  for (size_t i = 0; i < kImportFields; ++i) {
    const auto field = static_cast<ImportField>(i);
    const std::string name(importFieldName(field));
    const std::optional<ColumnChoice>& chosen = dialect.columns[i];
    if (chosen && chosen->number > 0) {
      // Given numbers count from 1 and columns_ from 0, so 3 is kept as 2. The number is not
      // compared with the header here; read checks it against the width of each row.
      reader.columns_[i] = chosen->number - 1;
      continue;
    }
    // Depends on the order of ImportField: the fields before Debit have a standard name and
    // position, while Debit and those after it are used only when given.
    const bool ownForm = !anyGiven && i < static_cast<size_t>(ImportField::Debit);
    if (header == nullptr) {
      if (chosen) {
        return Error{FileCode::None, "--columns names " + name + " by a header, but the file has none: give its number"};
      }
      if (ownForm) reader.columns_[i] = i;  // date,time,category,description,amount
      continue;
    }
    if (!chosen && !ownForm) continue;
    const std::string wanted = chosen ? chosen->name : name;
    // The loop stops once the column is set, so of two headers with the same name the left one is
    // taken.
    for (size_t column = 0; column < header->size() && !reader.columns_[i]; ++column)
      if (sameName((*header)[column], wanted)) reader.columns_[i] = column;
    // A name that was given must exist, even for an optional field. Under its own name, a missing
    // time or category is simply left without a column.
    if (!reader.columns_[i] && (chosen || required(field))) {
      return Error{FileCode::None, "the header has no column " + quoted(wanted) + (chosen ? "" : "; name the column of " + name +
                                                                                        " with --columns " + name + "=COLUMN")};
    }
  }
  const bool pair = reader.columns_[static_cast<size_t>(ImportField::Debit)].has_value();
  // Debit replaces the amount column. Left set, the unused column would still count in read's
  // width check and could refuse a row for being too short.
  if (pair) reader.columns_[static_cast<size_t>(ImportField::Amount)].reset();
  // The header search cannot catch every case: a field left out while others are given is passed
  // over there, and is found missing here.
  for (ImportField field : {ImportField::Date, ImportField::Description}) {
    if (!reader.columns_[static_cast<size_t>(field)]) {
      return Error{FileCode::None, "no column holds the " + std::string(importFieldName(field)) + "; name it with --columns " +
                          std::string(importFieldName(field)) + "=COLUMN"};
    }
  }
  if (!pair && !reader.columns_[static_cast<size_t>(ImportField::Amount)]) {
    return Error{FileCode::None, "no column holds the amount; name it with --columns amount=COLUMN (or debit=... and credit=...)"};
  }
  return reader;
}

const std::string* RowReader::field(const std::vector<std::string>& fields, ImportField which) const {
  const std::optional<size_t>& column = columns_[static_cast<size_t>(which)];
  // nullptr stands for a field without a column. The short row is covered too, though read refuses
  // such a row before it asks for a value.
  if (!column || *column >= fields.size()) return nullptr;
  return &fields[*column];
}

Result<ImportRow> RowReader::read(const std::vector<std::string>& fields, FitCounts& fit) const {
  const ImportDialect& dialect = *dialect_;
  ImportRow row;
  Reasons reasons;
  // Blanks around a value do not count; in front of a text they are kept
  // (the record pads its texts with blanks after them).
  const auto text = [&](ImportField which) -> std::string_view {
    const std::string* value = field(fields, which);
    // No column and a blank value both give an empty text, so the steps below need not tell them
    // apart. The views point into the caller's fields.
    if (value == nullptr) return std::string_view();
    const bool isText = which == ImportField::Category || which == ImportField::Description;
    return isText ? (isBlank(*value) ? std::string_view() : std::string_view(*value)) : trimBlanksAndTabs(*value);
  };
  for (size_t i = 0; i < kImportFields; ++i) {
    // Returns at once, since no value can be relied on when columns are missing. With the amount
    // at index 4 and 4 fields, the text says "4 fields, but the amount is in column 5".
    if (columns_[i] && *columns_[i] >= fields.size()) {
      return Error{FileCode::None, std::to_string(fields.size()) + " fields, but the " +
                          std::string(importFieldName(static_cast<ImportField>(i))) + " is in column " +
                          std::to_string(*columns_[i] + 1)};
    }
  }

  // The amount first: a row that is no expense is not read further. A row
  // whose amount cannot be read is checked whole, to give every reason.
  const auto amountOf = [&](ImportField which) -> std::optional<int64_t> {
    const std::string_view value = text(which);
    // Empty counts as 0, while nothing is returned only for an unreadable value, whose reason is
    // then already noted.
    if (value.empty()) return 0;
    const std::optional<int64_t> read = readBankAmount(value, dialect.decimalMark);
    if (!read) {
      reasons.add(std::string(importFieldName(which)) + " " + quoted(value) + " is not " + amountForm(dialect.decimalMark));
    }
    return read;
  };
  const bool pair = columns_[static_cast<size_t>(ImportField::Debit)].has_value();
  const ImportField amountField = pair ? ImportField::Debit : ImportField::Amount;
  const std::optional<int64_t> amount = amountOf(amountField);
  // Read even when the debit failed, so that both columns can give a reason. Without a pair the
  // credit is a fixed 0 and plays no part.
  const std::optional<int64_t> credit = pair ? amountOf(ImportField::Credit) : std::optional<int64_t>(0);
  if (amount && credit) {
    // Both amounts were readable, so no reason is lost by returning here. A debit of 0 with a
    // credit of 20.00 is a Credit; with both empty the row is NoAmount.
    if (*amount == 0) {
      row.kind = *credit != 0 ? ImportRow::Kind::Credit : ImportRow::Kind::NoAmount;
      return row;
    }
    // The sign decides only in a single amount column: with negative debits, -12.50 is an expense
    // of 12.50 and 12.50 is a credit. In a debit column the sign is dropped.
    if (!pair && dialect.debitsNegative && *amount > 0) {
      row.kind = ImportRow::Kind::Credit;
      return row;
    }
    if (!pair && !dialect.debitsNegative && *amount < 0) {
      reasons.add("amount " + quoted(text(amountField)) + " is not above 0" +
                  (dialect.typedRow ? "" : " (for negative debits, give --debits negative)"));
    } else if ((*amount < 0 ? -*amount : *amount) > PackedAmount::kMaxCents) {
      reasons.add(std::string(importFieldName(amountField)) + " " + quoted(text(amountField)) +
                  " is above the largest amount, 9999999.99");
    } else {
      // The branches above leave a magnitude from 1 to kMaxCents, which value() relies on; -1250
      // is stored as 1250.
      row.record.Amount = PackedAmount::fromCents(*amount < 0 ? -*amount : *amount).value();
    }
  }

  const std::string_view date = text(ImportField::Date);
  std::string timeInDate;
  if (date.empty()) {
    reasons.add("date is missing");
  } else if (const std::optional<int32_t> day = dialect.dateFormat.read(date, currentYear_, &timeInDate)) {
    row.record.Datefld = *day;
  } else {
    reasons.add("date " + quoted(date) + " is not a date from 1801-01-01 to 2099-12-31 (" + dialect.dateFormat.text() + ")");
  }

  const std::string_view timeColumn = text(ImportField::Time);
  // A filled time column wins over a time found beside the date.
  const std::string_view time = timeColumn.empty() ? std::string_view(timeInDate) : timeColumn;
  row.record.Timefld = kMidnight;
  if (!time.empty()) {
    if (const std::optional<int32_t> number = readTimeOfDay(time)) {
      row.record.Timefld = *number;
    } else {
      reasons.add("time " + quoted(time) + " is not a time of day (HH:MM, HH:MM:SS or HH:MM:SS.cc)");
    }
  }
  row.timed = row.record.Timefld != kMidnight;

  const std::string_view description = text(ImportField::Description);
  // The rules below get the description as it came from the file, not the cut or replaced form
  // stored here.
  takeText("description", description, row.record.Description, dialect.fit, fit, reasons);
  std::string_view category = text(ImportField::Category);
  // The row's own category comes first, then a rule that matches the description, then the
  // dialect's fixed category. Each is tried only while the text is still empty.
  if (category.empty() && dialect.rules) category = dialect.rules->categoryFor(description).value_or("");
  if (category.empty() && dialect.category) category = *dialect.category;
  if (category.empty() && dialect.typedRow) {
    reasons.add("category is blank");
  } else if (category.empty()) {
    reasons.add("category is missing: give it by a rule of --rules, or to every such row with --category");
  } else {
    takeText("category", category, row.record.Catagory, dialect.fit, fit, reasons);
  }

  // Any reason discards the partly filled record. A row that gets past this keeps the default
  // kind, Expense.
  if (reasons.any()) return Error{FileCode::None, reasons.take()};
  return row;
}

}  // namespace tk
