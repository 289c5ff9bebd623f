// Writing the ledger's records as journal transactions, with the
// declarations that strict readers want before them.
#include "app/exchange/journal_writer.h"

#include <array>
#include <optional>

#include "app/exchange/exchange_values.h"
#include "app/exchange/record_text.h"
#include "platform/values/fixed_text.h"
#include "platform/values/quoted_text.h"
#include "platform/values/utf8.h"

namespace tk {
namespace {

// Turns ledger records into journal text, appended to a string the caller owns. Names and payees
// are cleaned as code page 437 bytes and only then converted to UTF-8. The passes meet in
// declared_: declareAccountOf fills it, appendHeader prints it, and appendTransaction consults it
// and adds accounts that came late. accountOf keeps the account made for each category, so that
// both passes use the same name without building it again.
constexpr std::string_view kIndent = "    ";
constexpr std::string_view kAmountGap = "    ";  // two blanks at least end an account name
constexpr std::string_view kTimeTag = "time";
constexpr std::string_view kEmptyCode = "( ) ";
constexpr std::string_view kSemicolonLookAlike = "\u037E";
// A char, not an int: where char is signed, a text's byte 0xFF is -1 and would not equal the int
// 0xFF.
constexpr char kNoBreakSpace = '\xFF';  // code page 437

bool isJournalBlank(char byte) { return byte == ' ' || byte == kNoBreakSpace; }

// Only narrows the view, so the result lives as long as the text behind it. A text of nothing but
// blanks ends empty.
std::string_view trimJournalBlanks(std::string_view text) {
  while (!text.empty() && isJournalBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isJournalBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Characters outside ASCII that show nothing or break a line: the C1
// controls, the no-break and other Unicode blanks, the invisible format
// characters (joiners, direction marks, the byte order mark), the
// specials and the tag characters.
struct CharacterRange {
  char32_t first, last;
};
// Both ends of a range are refused, and a single character has the same first and last. The order
// is free, since the search goes through the ranges one by one.
constexpr std::array kRefusedInSymbols{
    CharacterRange{0x80, 0xA0},     CharacterRange{0xAD, 0xAD},     CharacterRange{0x34F, 0x34F},
    CharacterRange{0x61C, 0x61C},   CharacterRange{0x115F, 0x1160}, CharacterRange{0x1680, 0x1680},
    CharacterRange{0x180E, 0x180E}, CharacterRange{0x2000, 0x200F}, CharacterRange{0x2028, 0x202F},
    CharacterRange{0x205F, 0x206F}, CharacterRange{0x3000, 0x3000}, CharacterRange{0x3164, 0x3164},
    CharacterRange{0xFEFF, 0xFEFF}, CharacterRange{0xFFA0, 0xFFA0}, CharacterRange{0xFFF0, 0xFFFF},
    CharacterRange{0xE0000, 0xE0FFF},
};

bool isSymbolCharacter(char32_t character) {
  // ASCII is judged by what is allowed, the rest by what is refused. So "5" and "-" fail for not
  // being listed, while U+20AC passes because it falls in no range.
  if (character < 0x80) {
    return character == '$' || (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
  }
  for (const CharacterRange& range : kRefusedInSymbols) {
    if (character >= range.first && character <= range.last) return false;
  }
  return true;
}

// The number of characters of a symbol, or nothing when one of them is not
// a symbol's.
std::optional<size_t> symbolCharacters(std::string_view symbol) {
  size_t count = 0;
  for (size_t at = 0; at < symbol.size(); ++count) {
    // The decoder moves `at` past the character, which is why the loop itself only counts. A
    // failed decoding leaves the function at once, so the loop cannot stand still.
    const std::optional<char32_t> character = decodeUtf8Character(symbol, at);
    if (!character || !isSymbolCharacter(*character)) return std::nullopt;
  }
  // Counts characters, not bytes: "R$" gives 2 and the euro sign 1. An empty symbol gives 0, which
  // the caller must refuse itself.
  return count;
}

}  // namespace

std::string journalAccountName(std::string_view category) {
  std::string name;
  // A run of blanks is only remembered, then written as one blank when the next character comes: "
  // Car :  fuel " gives "Car - fuel".
  bool blankPending = false;
  for (char byte : trimJournalBlanks(category)) {
    if (isJournalBlank(byte)) {
      blankPending = true;
      continue;
    }
    if (blankPending) name += ' ';
    blankPending = false;
    name += byte == ':' ? '-' : byte;
  }
  // Handled before the colon is added, which would otherwise end the account in an empty level.
  if (name.empty()) return std::string(kExpenseAccounts);
  std::string account = std::string(kExpenseAccounts) + ":";
  appendUtf8(account, name);
  return account;
}

std::string journalPayee(std::string_view description) {
  std::string_view text = trimJournalBlanks(description);
  std::string payee;
  // Tested on the trimmed text, since a mark behind leading blanks would come first once they are
  // gone. "*Gift; wrap" becomes "( ) *Gift", the look-alike and " wrap".
  if (!text.empty() && (text.front() == '(' || text.front() == '*' || text.front() == '!')) payee = kEmptyCode;
  // The look-alike is already UTF-8, so it is added between the converted pieces and never passes
  // through the conversion. Each turn drops the text up to its semicolon, so the search can start
  // from the front again.
  for (size_t semicolon = text.find(';'); semicolon != std::string_view::npos; semicolon = text.find(';')) {
    appendUtf8(payee, text.substr(0, semicolon));
    payee += kSemicolonLookAlike;
    text.remove_prefix(semicolon + 1);
  }
  appendUtf8(payee, text);
  return payee;
}

std::string journalCurrencyProblem(std::string_view symbol) {
  const std::optional<size_t> characters = symbolCharacters(symbol);
  if (!characters || *characters == 0 || *characters > kCurrencyCharacters) {
    return "is 1 to " + std::to_string(kCurrencyCharacters) +
           " letters, \"$\" or signs outside ASCII (EUR, \u20AC, R$), not " + quotedValue(symbol);
  }
  // Just these single small letters are refused; "H" and "hr" pass.
  if (symbol == "h" || symbol == "m" || symbol == "s") {
    return "cannot be " + std::string(symbol) + ": h, m and s are units of time to accounting tools";
  }
  return "";
}

// symbolText_ is built from currency_, so currency_ must stay declared before it in the class.
// "EUR" becomes "EUR " and "$" stays "$".
JournalWriter::JournalWriter(std::string_view currency)
    : currency_(currency), symbolText_(symbolCharacters(currency).value_or(1) > 1 ? currency_ + " " : currency_) {}

std::string JournalWriter::amountText(int64_t cents) const {
  // Negated as an unsigned number, because the lowest int64_t has no positive counterpart and
  // negating it directly would overflow.
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  const std::string whole = std::to_string(magnitude / 100);
  std::string text = cents < 0 ? "-" : "";
  text += symbolText_;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one
    // before the 2 and one before the 5. The test on i keeps 100 from becoming ",100".
    if (i > 0 && (whole.size() - i) % 3 == 0) text += ',';
    text += whole[i];
  }
  text += '.';
  // Each digit is written by itself, so that 5 cents give ".05" and not ".5".
  text += static_cast<char>('0' + magnitude % 100 / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

const std::string& JournalWriter::accountOf(const ExpenseRecord& record) {
  const std::string_view category = record.Catagory.view();
  // The map's std::less<> lets it search by the view, so a string is made only for a new category.
  // References into the map stay valid when more categories are added.
  auto found = accountOfCategory_.find(category);
  if (found == accountOfCategory_.end()) {
    found = accountOfCategory_.emplace(std::string(category), journalAccountName(category)).first;
  }
  return found->second;
}

// Different categories can give the same account, such as "a:b" and "a-b"; the set holds it once.
void JournalWriter::declareAccountOf(const ExpenseRecord& record) { declared_.insert(accountOf(record)); }

void JournalWriter::appendHeader(std::string& out) const {
  out += "commodity ";
  out += currency_;
  out += '\n';
  out += kIndent;
  out += "format ";
  // 100000 cents is a sample, "$1,000.00": it shows the symbol's place, the thousands comma and
  // the two decimals through the same code that writes the real amounts.
  out += amountText(100000);
  out += '\n';
  out += "tag ";
  out += kTimeTag;
  out += '\n';
  out += "account ";
  out += kCashAccount;
  out += '\n';
  for (const std::string& account : declared_) {
    out += "account ";
    out += account;
    out += '\n';
  }
}

bool JournalWriter::appendTransaction(const ExpenseRecord& record, std::string& out) {
  const std::string date = isoDateText(record.Datefld);
  const std::string time = clockTimeText(record.Timefld);
  // An empty date text marks the whole record as unusable, and this prefix then has to stand
  // before each of its lines.
  const std::string_view comment = date.empty() ? "; " : "";
  const std::string& account = accountOf(record);
  out += '\n';
  // The date is tested first so that a record written as a comment does not mark its account as
  // declared. A later dated record would otherwise use the account without a declaration.
  if (!date.empty() && declared_.insert(account).second) {
    out += "account ";
    out += account;
    out += "\n\n";
  }
  out += comment;
  out += date.empty() ? "(no valid date " + std::to_string(record.Datefld) + ")" : date;
  if (const std::string payee = journalPayee(record.Description.view()); !payee.empty()) {
    out += ' ';
    out += payee;
  }
  out += '\n';
  out += comment;
  out += kIndent;
  out += "; ";
  out += kTimeTag;
  out += ": ";
  // A bad time does not turn the transaction into a comment, since it stands in a comment line
  // anyway; the raw number is shown instead.
  out += time.empty() ? "(no valid time " + std::to_string(record.Timefld) + ")" : time;
  out += '\n';
  out += comment;
  out += kIndent;
  out += account;
  out += kAmountGap;
  out += amountText(record.Amount.cents());
  out += '\n';
  out += comment;
  out += kIndent;
  // Written without an amount, which leaves the tools to balance the transaction with the opposite
  // of the line above.
  out += kCashAccount;
  out += '\n';
  return !date.empty();
}

}  // namespace tk
