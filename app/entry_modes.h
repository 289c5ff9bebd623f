// The entry modes of the main window's form: adding, changing and deleting
// a record. The set-up of each mode, the five field checks with their
// messages, beeps and focus, the order in which they run as the user moves
// through the form, the final check, and the writes.
#pragma once

#include <functional>
#include <vector>

#include "app/main_window_state.h"
#include "app/session.h"

namespace tk {

// The amount field's binding: the typed amount goes into `amount` and is
// shown again as the picture writes it (a negative one as typed); an
// amount the record cannot hold leaves `amount` as it was, is kept in
// state.AmountTooLarge and is shown again as typed, until the next amount
// is taken or the form is cleared.
Binding bindEnteredAmount(PackedAmount& amount, MainWindowState& state);

class EntryModes {
 public:
  EntryModes(Session& session, MainWindowState& state, Window& form) : session_(session), state_(state), form_(form) {}

  // Sets up the mode of one of the four set-up steps (the form has just
  // been cleared); any other step sets up nothing.
  void setUp(FollowUpStep step);

  // A form field (2 to 6) was completed with `key`. Returns true when a
  // record was written (NextStep is then set) and the form must be cleared.
  bool fieldCompleted(int field, int key);

 private:
  // In delete mode the form shows the record to delete, and none of its
  // fields may change: one that differs from what was saved at set-up is
  // put back, with a beep and the focus on the amount.
  struct SavedField {
    int field;
    std::function<bool()> unchanged;
    std::function<void()> putBack;
  };
  std::vector<SavedField> savedFields();
  void keepSaved(int field);

  void check(int field);
  void checkDate();
  void checkTime();
  void checkCategory();
  void checkDescription();
  void checkAmount();
  bool finalCheck();
  void keepFocusInForm();
  bool write();
  bool reportFailure(const char* what);
  void refuse(const char* message, int focus);
  void focus(int field);

  int32_t savedDate();
  int32_t savedTime();
  int64_t savedAmountCents();

  Session& session_;
  MainWindowState& state_;
  Window& form_;
};

}  // namespace tk
