// The state of the main window that the entry modes share with its loop,
// and the numbers of its fields.
#pragma once

#include <cstdint>
#include <string>

#include "platform/values/fixed_text.h"

namespace tk {

// What the main window's loop does after the next clearing of the form: the
// follow-up step of the action just completed.
enum class FollowUpStep {
  Welcome,                 // the start: the welcome, one accept step not acted on
  SetUpAddNew,             // "Add New Record": add mode with a new record
  SetUpAddExisting,        // "Add Existing Items": pick a record, then add mode from it
  SetUpChange,             // "Change Record": pick a record, then change mode
  SetUpDelete,             // "Delete Record": pick a record, then delete mode
  BrowseReturned,          // "Browse Record": the list has been shown
  ReportOptionsReturned,   // back to 25 rows, the menu bar drawn again
  SummaryByDescriptionReturned,  // back to 25 rows
  SummaryByCategoryReturned,     // back to 25 rows
  ChooseFileReturned,
  AboutReturned,
  HelpReturned,            // the menu bar drawn again
  RecordAdded,             // "Record added to data file"
  RecordChanged,           // "Record modified"
  RecordDeleted,           // "RECORD DELETED AND DATA FILE PACKED"
  Cancelled,               // the Cancel button, or a write that left nothing to show
};

// What the form is doing; the numbers are the ones the form has always
// kept for its modes.
enum class EntryMode : int {
  Idle = 0,
  Adding = 1,
  Changing = 2,
  Deleting = 3,
};

struct MainWindowState {
  EntryMode Mode = EntryMode::Idle;
  FollowUpStep NextStep = FollowUpStep::Welcome;
  char ReadyFlag = ' ';
  FixedText<8> SavedDate;
  FixedText<8> SavedTime;
  FixedText<10> SavedCategory;
  FixedText<32> SavedDescription;
  FixedText<8> SavedAmount;
  FixedText<45> MessageLine;
  FixedText<8> StatusDate;
  FixedText<7> StatusTime;
  int32_t FormFilledOn = 0;  // the day add mode filled in the date and time
  // An amount typed that the record cannot hold (beyond 9,999,999.99), kept
  // as typed so that the amount check refuses it; empty when there is none.
  std::string AmountTooLarge;
};

namespace mainform {
inline constexpr int kCancel = 1;
inline constexpr int kDate = 2;
inline constexpr int kTime = 3;
inline constexpr int kCategory = 4;
inline constexpr int kDescription = 5;
inline constexpr int kAmount = 6;
inline constexpr int kMessage = 7;
inline constexpr int kStatusDate = 8;
inline constexpr int kStatusTime = 9;
}  // namespace mainform

}  // namespace tk
