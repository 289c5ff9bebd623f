// The entry modes: set-up, field checks, final check and writes.
#include "app/entry_modes.h"

#include <string>

#include "app/browse_records.h"
#include "app/message_window.h"
#include "app/open_data_file.h"

namespace tk {
namespace {
constexpr int kAdd = 1;
constexpr int kChange = 2;
constexpr int kDelete = 3;
}  // namespace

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
                     state.AmountTooLarge = std::string(text);
                   }
                 },
                 [&amount, &state](const Picture& picture, std::string_view text, int) {
                   if (!state.AmountTooLarge.empty()) return sameText(text, state.AmountTooLarge);
                   const auto read = PackedAmount::fromDouble(picture.readNumber(text));
                   return read && read.value().cents() == amount.cents();
                 }};
}

void EntryModes::setUp(FollowUpStep step) {
  ExpenseRecord& record = session_.expenses.record;
  Clock& clock = session_.clock();
  switch (step) {
    case FollowUpStep::SetUpAddNew:
      record.Datefld = clock.today();
      record.Timefld = clock.now();
      state_.FormFilledOn = record.Datefld;
      state_.EntryMode = kAdd;
      focus(mainform::kCategory);
      break;
    case FollowUpStep::SetUpAddExisting:
      BrowseRecords(session_);
      record.Datefld = clock.today();
      record.Timefld = clock.now();
      record.Amount = PackedAmount();
      state_.FormFilledOn = record.Datefld;
      state_.EntryMode = kAdd;
      session_.windows.placePointer(13, 40);
      focus(mainform::kAmount);
      break;
    case FollowUpStep::SetUpChange:
      BrowseRecords(session_);
      state_.EntryMode = kChange;
      session_.windows.placePointer(13, 40);
      focus(mainform::kDate);
      break;
    case FollowUpStep::SetUpDelete:
      BrowseRecords(session_);
      state_.SavedDate = Picture::of("d1").format(record.Datefld);
      state_.SavedTime = Picture::of("t4").format(record.Timefld);
      state_.SavedCategory = record.Catagory.view();
      state_.SavedDescription = record.Description.view();
      state_.SavedAmount = Picture::of("n8.2").format(record.Amount.toDouble());
      state_.EntryMode = kDelete;
      session_.windows.placePointer(13, 40);
      focus(mainform::kAmount);
      break;
    default:
      break;
  }
  form_.redisplayAll();
}

bool EntryModes::fieldCompleted(int field, int key) {
  if (state_.EntryMode == 0) return false;
  for (int before = mainform::kDate; before < field; ++before) check(before);
  const bool checksOwnField =
      field == mainform::kAmount ? key == key::kEnter : (key == key::kEnter || key == key::kUp || key == key::kDown);
  if (checksOwnField) check(field);
  if (field == mainform::kAmount && key == key::kEnter) {
    for (int each = mainform::kDate; each <= mainform::kAmount; ++each) check(each);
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
  const int focused = form_.focusedField();
  if (focused < mainform::kDate || focused > mainform::kAmount) focus(mainform::kAmount);
}

void EntryModes::check(int field) {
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

void EntryModes::refuse(const char* message, int field) {
  session_.windows.beep();
  if (message != nullptr) state_.MessageLine = message;
  if (field != 0) focus(field);
}

void EntryModes::focus(int field) { form_.select(field); }

void EntryModes::checkDate() {
  ExpenseRecord& record = session_.expenses.record;
  Clock& clock = session_.clock();
  switch (state_.EntryMode) {
    case kAdd: {
      const int32_t today = clock.today();
      if (record.Datefld != today) {
        refuse("Please do not alter date field in add mode!", 0);
        record.Datefld = today;
        // The day has changed since the form was filled: the time of that
        // day would lie ahead of the clock on this one.
        if (state_.FormFilledOn != today) {
          record.Timefld = clock.now();
          state_.FormFilledOn = today;
          form_.redisplay(mainform::kTime);
        }
      }
      break;
    }
    case kChange:
      // A date the reader could not take (-1) is refused like a blank one.
      if (record.Datefld <= 0) refuse("Please enter a valid date in this field", mainform::kDate);
      break;
    case kDelete:
      if (record.Datefld != savedDate()) {
        refuse(nullptr, mainform::kAmount);
        record.Datefld = savedDate();
      }
      break;
    default:
      break;
  }
}

void EntryModes::checkTime() {
  ExpenseRecord& record = session_.expenses.record;
  switch (state_.EntryMode) {
    case kAdd: {
      const int32_t now = session_.clock().now();
      if (now > record.Timefld + 6000) {
        refuse("Time altered or +60 seconds in add mode", 0);
        record.Timefld = now;
      }
      break;
    }
    case kChange:
      if (record.Timefld <= 0) refuse("Please enter a valid time", mainform::kTime);
      break;
    case kDelete:
      if (record.Timefld != savedTime()) {
        refuse(nullptr, mainform::kAmount);
        record.Timefld = savedTime();
      }
      break;
    default:
      break;
  }
}

void EntryModes::checkCategory() {
  ExpenseRecord& record = session_.expenses.record;
  if (state_.EntryMode == kAdd || state_.EntryMode == kChange) {
    if (record.Catagory.blank()) refuse("Please enter a category in this field", mainform::kCategory);
  } else if (state_.EntryMode == kDelete && !(record.Catagory == state_.SavedCategory)) {
    refuse(nullptr, mainform::kAmount);
    record.Catagory = state_.SavedCategory.view();
  }
}

void EntryModes::checkDescription() {
  ExpenseRecord& record = session_.expenses.record;
  if (state_.EntryMode == kAdd || state_.EntryMode == kChange) {
    if (record.Description.blank()) refuse("Please enter a description in this field", mainform::kDescription);
  } else if (state_.EntryMode == kDelete && !(record.Description == state_.SavedDescription)) {
    refuse(nullptr, mainform::kAmount);
    record.Description = state_.SavedDescription.view();
  }
}

void EntryModes::checkAmount() {
  ExpenseRecord& record = session_.expenses.record;
  const bool tooLarge = !state_.AmountTooLarge.empty();
  if (state_.EntryMode == kAdd || state_.EntryMode == kChange) {
    if (tooLarge) {
      refuse("The amount is too large", mainform::kAmount);
    } else if (record.Amount.cents() == 0) {
      refuse("The amount field cannot be zero", mainform::kAmount);
    } else if (record.Amount.cents() < 0) {
      refuse("The amount field cannot be negative", mainform::kAmount);
    }
  } else if (state_.EntryMode == kDelete && (tooLarge || record.Amount.cents() != savedAmountCents())) {
    refuse(nullptr, mainform::kAmount);
    state_.AmountTooLarge.clear();
    record.Amount = PackedAmount::fromCents(savedAmountCents()).value();
  }
}

bool EntryModes::finalCheck() {
  ExpenseRecord& record = session_.expenses.record;
  Clock& clock = session_.clock();
  switch (state_.EntryMode) {
    case kAdd:
      return record.Datefld == clock.today() && record.Timefld + 6000 > clock.now() && !record.Catagory.blank() &&
             !record.Description.blank() && record.Amount.cents() > 0 && state_.AmountTooLarge.empty();
    case kChange:
      return record.Datefld > 0 && record.Timefld > 0 && !record.Catagory.blank() && !record.Description.blank() &&
             record.Amount.cents() > 0 && state_.AmountTooLarge.empty();
    case kDelete:
      return record.Datefld == savedDate() && record.Timefld == savedTime() &&
             record.Catagory == state_.SavedCategory && record.Description == state_.SavedDescription &&
             record.Amount.cents() == savedAmountCents();
    default:
      return false;
  }
}

bool EntryModes::write() {
  ExpenseFile& file = session_.expenses;
  switch (state_.EntryMode) {
    case kAdd:
      if (file.add() != FileCode::None) return reportFailure("The record could not be added.");
      state_.NextStep = FollowUpStep::RecordAdded;
      return true;
    case kChange:
      if (file.put() != FileCode::None) return reportFailure("The record could not be changed.");
      state_.NextStep = FollowUpStep::RecordChanged;
      return true;
    case kDelete: {
      if (file.deleteRecord() != FileCode::None) return reportFailure("The record could not be deleted.");
      file.close();
      FileCode packed = file.open(kAccessExclusive);
      if (packed == FileCode::None) packed = file.pack();
      file.close();
      OpenDataFile(session_);  // shared again, in any case
      if (packed != FileCode::None) {
        session_.messageText.set("The record was deleted, but the data file", "could not be packed.",
                                 quoteAsCode(packed));
        ShowMessage(session_.windows, session_.messageText);
        state_.NextStep = FollowUpStep::Cancelled;
        return true;
      }
      state_.NextStep = FollowUpStep::RecordDeleted;
      return true;
    }
    default:
      return false;
  }
}

bool EntryModes::reportFailure(const char* what) {
  ExpenseFile& file = session_.expenses;
  session_.messageText.set(what, quoteAsCode(file.errorCode()), "Nothing was written; the form is kept.");
  ShowMessage(session_.windows, session_.messageText);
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
  return amount.ok() ? amount.value().cents() : 0;
}

}  // namespace tk
