// The entry modes: set-up, field checks, final check and writes.
#include "app/entry_modes.h"

#include <algorithm>
#include <string>

#include "app/browse_records.h"
#include "app/message_window.h"
#include "app/open_data_file.h"
#include "app/pointer_rest.h"

namespace tk {
namespace {
// How long an add may take: the time filled in may lie this far behind the
// clock (hundredths of a second: 60 seconds).
constexpr int32_t kAddTimeSlack = 6000;
}  // namespace

// Ties the amount field to `amount`, with AmountTooLarge as the place for typed text that does not
// fit: while it is not empty, the field shows that text instead of the amount. The functions hold
// references, so `amount` and `state` must outlive the Binding.
Binding bindEnteredAmount(PackedAmount& amount, MainWindowState& state) {
  return Binding{[&amount, &state](const Picture& picture) {
                   if (!state.AmountTooLarge.empty()) return state.AmountTooLarge;
                   return picture.format(amount.toDouble());
                 },
                 [&amount, &state](const Picture& picture, std::string_view text, int) {
                   const auto typed = PackedAmount::fromDouble(picture.readNumber(text));
                   if (typed) {
                     amount = typed.value();
                     state.AmountTooLarge.clear();
                   } else {
                     // `amount` keeps its earlier value here, so whoever uses it must look at
                     // AmountTooLarge first, as checkAmount and finalCheck do.
                     state.AmountTooLarge = std::string(text);
                   }
                 },
                 [&amount, &state](const Picture& picture, std::string_view text, int) {
                   // While a refused text is held, `amount` does not stand for what the field
                   // shows, so the text is compared with the held one.
                   if (!state.AmountTooLarge.empty()) return sameText(text, state.AmountTooLarge);
                   const auto read = PackedAmount::fromDouble(picture.readNumber(text));
                   return read && read.value().cents() == amount.cents();
                 }};
}

// Prepares the record and the state for one mode and puts the focus where the work begins. Except
// for SetUpAddNew, each step runs BrowseRecords first and then works on the record as that leaves
// it. The values are set without the form's knowledge, hence the redisplay of all fields at the
// end.
void EntryModes::setUp(FollowUpStep step) {
  ExpenseRecord& record = session_.expenses.record;
  Clock& clock = session_.clock();
  switch (step) {
    case FollowUpStep::SetUpAddNew:
      record.Datefld = clock.today();
      record.Timefld = clock.now();
      // Lets checkDate tell a date the user altered from a day that has passed into the next while
      // the form was open.
      state_.FormFilledOn = record.Datefld;
      state_.Mode = EntryMode::Adding;
      focus(mainform::kCategory);
      break;
    case FollowUpStep::SetUpAddExisting:
      BrowseRecords(session_);
      record.Datefld = clock.today();
      record.Timefld = clock.now();
      // The other fields stay as a pattern for the new record, but the amount must be typed:
      // checkAmount refuses zero.
      record.Amount = PackedAmount();
      state_.FormFilledOn = record.Datefld;
      state_.Mode = EntryMode::Adding;
      restPointer(session_.windows);
      focus(mainform::kAmount);
      break;
    case FollowUpStep::SetUpChange:
      BrowseRecords(session_);
      state_.Mode = EntryMode::Changing;
      restPointer(session_.windows);
      focus(mainform::kDate);
      break;
    case FollowUpStep::SetUpDelete:
      BrowseRecords(session_);
      // The copies are taken after browsing and before any field is checked. savedDate, savedTime
      // and savedAmountCents read them back with the same pictures, so a picture changed here must
      // be changed there too.
      state_.SavedDate = Picture::of("d1").format(record.Datefld);
      state_.SavedTime = Picture::of("t4").format(record.Timefld);
      state_.SavedCategory = record.Catagory.view();
      state_.SavedDescription = record.Description.view();
      state_.SavedAmount = Picture::of("n8.2").format(record.Amount.toDouble());
      state_.Mode = EntryMode::Deleting;
      restPointer(session_.windows);
      focus(mainform::kAmount);
      break;
    default:
      break;
  }
  form_.redisplayAll();
}

// Called with the field that was left and the key that ended it. True comes back only when write()
// has finished the step; in every other case the form goes on.
bool EntryModes::fieldCompleted(int field, int key) {
  if (state_.Mode == EntryMode::Idle) return false;
  // Earlier fields are checked again, so that one that was skipped is not missed. This loop and
  // the one below need the field numbers from kDate to kAmount to follow each other without a gap.
  for (int before = mainform::kDate; before < field; ++before) check(before);
  // In the amount field only Enter asks for a check, since there it also asks for the write.
  const bool checksOwnField =
      field == mainform::kAmount ? key == key::kEnter : (key == key::kEnter || key == key::kUp || key == key::kDown);
  if (checksOwnField) check(field);
  if (field == mainform::kAmount && key == key::kEnter) {
    // Each check may refuse, and the last refusal sets the message and the focus: with a blank
    // category and a zero amount, the user ends in the amount field.
    for (int each = mainform::kDate; each <= mainform::kAmount; ++each) check(each);
    // The checks return nothing, so finalCheck alone decides whether to write.
    if (finalCheck()) {
      state_.ReadyFlag = 'N';
      if (write()) return true;
    }
    keepFocusInForm();
  }
  return false;
}

// Enter in the amount field moved the focus on to Cancel; when nothing was
// written the user goes on in the form, so that a second Enter does not
// throw it away.
void EntryModes::keepFocusInForm() {
  // A check may already have moved the focus to the field at fault; that choice is kept.
  const int focused = form_.focusedField();
  if (focused < mainform::kDate || focused > mainform::kAmount) focus(mainform::kAmount);
}

// When deleting, fields are not judged but put back to the saved values. The redisplay shows
// whatever the check has set in the record.
void EntryModes::check(int field) {
  if (state_.Mode == EntryMode::Deleting) {
    keepSaved(field);
    form_.redisplay(field);
    return;
  }
  switch (field) {
    case mainform::kDate:
      checkDate();
      break;
    case mainform::kTime:
      checkTime();
      break;
    case mainform::kCategory:
      checkCategory();
      break;
    case mainform::kDescription:
      checkDescription();
      break;
    case mainform::kAmount:
      checkAmount();
      break;
    default:
      break;
  }
  form_.redisplay(field);
}

// A null message leaves the message line as it is, and field 0 leaves the focus where it is.
void EntryModes::refuse(const char* message, int field) {
  session_.windows.beep();
  if (message != nullptr) state_.MessageLine = message;
  if (field != 0) focus(field);
}

void EntryModes::focus(int field) { form_.select(field); }

void EntryModes::checkDate() {
  ExpenseRecord& record = session_.expenses.record;
  Clock& clock = session_.clock();
  switch (state_.Mode) {
    case EntryMode::Adding: {
      const int32_t today = clock.today();
      if (record.Datefld != today) {
        refuse("Please do not alter date field in add mode!", 0);
        // The date is corrected rather than asked for again, so this refusal alone does not keep
        // finalCheck from passing.
        record.Datefld = today;
        // The day has changed since the form was filled: the time of that
        // day would lie ahead of the clock on this one.
        if (state_.FormFilledOn != today) {
          // A form filled at 23:59 and completed at 00:01 gets the new day; with 23:59 left in it,
          // the record would lie almost a day ahead.
          record.Timefld = clock.now();
          // From now on a date other than today's counts as altered by the user, and the time is
          // left alone.
          state_.FormFilledOn = today;
          form_.redisplay(mainform::kTime);
        }
      }
      break;
    }
    case EntryMode::Changing:
      // A date the reader could not take (-1) is refused like a blank one.
      if (record.Datefld <= 0) refuse("Please enter a valid date in this field", mainform::kDate);
      break;
    case EntryMode::Idle:
    case EntryMode::Deleting:
      break;
  }
}

void EntryModes::checkTime() {
  ExpenseRecord& record = session_.expenses.record;
  switch (state_.Mode) {
    case EntryMode::Adding: {
      const int32_t now = session_.clock().now();
      // With 1,000,000 in the record, a clock at 1,005,999 passes and one at 1,006,001 is refused.
      if (now > record.Timefld + kAddTimeSlack) {
        refuse("Time altered or +60 seconds in add mode", 0);
        // The clock's time is within the slack again, so the add can go on without the user typing
        // a time.
        record.Timefld = now;
      }
      break;
    }
    case EntryMode::Changing:
      if (record.Timefld <= 0) refuse("Please enter a valid time", mainform::kTime);
      break;
    case EntryMode::Idle:
    case EntryMode::Deleting:
      break;
  }
}

void EntryModes::checkCategory() {
  ExpenseRecord& record = session_.expenses.record;
  // Holds for adding and changing alike; when deleting, check() turns to keepSaved before it gets
  // here.
  if (record.Catagory.blank()) refuse("Please enter a category in this field", mainform::kCategory);
}

void EntryModes::checkDescription() {
  ExpenseRecord& record = session_.expenses.record;
  if (record.Description.blank()) refuse("Please enter a description in this field", mainform::kDescription);
}

void EntryModes::checkAmount() {
  ExpenseRecord& record = session_.expenses.record;
  // Must be asked first: the record still holds the last amount that fitted, which could pass the
  // two tests below.
  if (!state_.AmountTooLarge.empty()) {
    refuse("The amount is too large", mainform::kAmount);
  } else if (record.Amount.cents() == 0) {
    refuse("The amount field cannot be zero", mainform::kAmount);
  } else if (record.Amount.cents() < 0) {
    refuse("The amount field cannot be negative", mainform::kAmount);
  }
}

// For each field of the form, a test against the saved value and the way to restore it. keepSaved
// and finalCheck share this list, so a field added here is covered by both. The functions refer to
// the session's record and to this object, so the list is built anew for each use.
std::vector<EntryModes::SavedField> EntryModes::savedFields() {
  ExpenseRecord& record = session_.expenses.record;
  return {
      {mainform::kDate, [this, &record] { return record.Datefld == savedDate(); },
       [this, &record] { record.Datefld = savedDate(); }},
      {mainform::kTime, [this, &record] { return record.Timefld == savedTime(); },
       [this, &record] { record.Timefld = savedTime(); }},
      {mainform::kCategory, [this, &record] { return record.Catagory == state_.SavedCategory; },
       [this, &record] { record.Catagory = state_.SavedCategory.view(); }},
      {mainform::kDescription, [this, &record] { return record.Description == state_.SavedDescription; },
       [this, &record] { record.Description = state_.SavedDescription.view(); }},
      {mainform::kAmount,
       [this, &record] { return state_.AmountTooLarge.empty() && record.Amount.cents() == savedAmountCents(); },
       [this, &record] {
         // Without this the field would go on showing the refused text, and the test above would
         // keep failing.
         state_.AmountTooLarge.clear();
         // value() needs no check here: savedAmountCents gives the cents of an amount that fitted,
         // or 0.
         record.Amount = PackedAmount::fromCents(savedAmountCents()).value();
       }},
  };
}

void EntryModes::keepSaved(int field) {
  for (const SavedField& saved : savedFields()) {
    if (saved.field != field || saved.unchanged()) continue;
    // Beeps without a message and moves to the amount field, where Enter confirms the deletion.
    refuse(nullptr, mainform::kAmount);
    saved.putBack();
  }
}

// Judges the whole record once more without changing it or telling the user anything; the messages
// have come from the checks before it.
bool EntryModes::finalCheck() {
  ExpenseRecord& record = session_.expenses.record;
  Clock& clock = session_.clock();
  switch (state_.Mode) {
    case EntryMode::Adding:
      return record.Datefld == clock.today() && record.Timefld + kAddTimeSlack > clock.now() &&
             !record.Catagory.blank() && !record.Description.blank() && record.Amount.cents() > 0 &&
             state_.AmountTooLarge.empty();
    case EntryMode::Changing:
      return record.Datefld > 0 && record.Timefld > 0 && !record.Catagory.blank() && !record.Description.blank() &&
             record.Amount.cents() > 0 && state_.AmountTooLarge.empty();
    case EntryMode::Deleting: {
      const std::vector<SavedField> saved = savedFields();
      return std::all_of(saved.begin(), saved.end(), [](const SavedField& field) { return field.unchanged(); });
    }
    case EntryMode::Idle:
      return false;
  }
  return false;
}

// Carries out the mode's change to the file. True means the step is over and NextStep is set;
// false means nothing was written and the form stays.
bool EntryModes::write() {
  ExpenseFile& file = session_.expenses;
  switch (state_.Mode) {
    case EntryMode::Adding:
      if (file.add() != FileCode::None) return reportFailure("The record could not be added.");
      state_.NextStep = FollowUpStep::RecordAdded;
      return true;
    case EntryMode::Changing:
      if (file.put() != FileCode::None) return reportFailure("The record could not be changed.");
      state_.NextStep = FollowUpStep::RecordChanged;
      return true;
    case EntryMode::Deleting: {
      if (file.deleteRecord() != FileCode::None) return reportFailure("The record could not be deleted.");
      // Packing is done with the file open exclusively, so it is closed and opened again. `packed`
      // keeps the first failure of the two steps, and pack() is not tried when the open fails.
      file.close();
      FileCode packed = file.open(AccessMode::Exclusive);
      if (packed == FileCode::None) packed = file.pack();
      file.close();
      OpenDataFile(session_);  // shared again, in any case
      if (packed != FileCode::None) {
        ShowMessage(session_, "The record was deleted, but the data file", "could not be packed.", quoteAsCode(packed));
        // The record is already gone, so the answer is still true: going on in the form would
        // offer it for deletion a second time.
        state_.NextStep = FollowUpStep::Cancelled;
        return true;
      }
      state_.NextStep = FollowUpStep::RecordDeleted;
      return true;
    }
    case EntryMode::Idle:
      return false;
  }
  return false;
}

// Returns false so that write() can pass it straight on. The ready flag, set to 'N' before the
// write, is taken back, and NextStep is not touched.
bool EntryModes::reportFailure(const char* what) {
  ExpenseFile& file = session_.expenses;
  ShowMessage(session_, what, quoteAsCode(file.errorCode()), "Nothing was written; the form is kept.");
  state_.ReadyFlag = ' ';
  return false;
}

int32_t EntryModes::savedDate() {
  return Picture::of("d1").readInteger(state_.SavedDate.view(), session_.clock().currentYear());
}

int32_t EntryModes::savedTime() {
  return Picture::of("t4").readInteger(state_.SavedTime.view(), session_.clock().currentYear());
}

int64_t EntryModes::savedAmountCents() {
  const auto amount = PackedAmount::fromDouble(Picture::of("n8.2").readNumber(state_.SavedAmount.view()));
  // A saved text that gives no valid amount counts as 0 cents.
  return amount.ok() ? amount.value().cents() : 0;
}

}  // namespace tk
