// The "WARNING" message window.
#include "app/message_window.h"

#include <string>

#include "app/session.h"
#include "platform/display/palette.h"

namespace tk {
namespace {

// Centres three lines of text in place, opens a window whose fields are bound to those same lines,
// and holds the caller until the button is chosen. The session overload first fills the session's
// shared text, then takes the same path, which leaves that text blank for the next call.
constexpr Attr kWindowColour = colour(PcColour::Black, PcColour::LightGrey);
constexpr Attr kBorderColour = colour(PcColour::Red, PcColour::LightGrey);
constexpr Attr kTitleColour = colour(PcColour::Yellow, PcColour::LightGrey);
// The button's place in layout.fields, counted from 1 after the three message lines; adding or
// reordering fields there must change this number too.
constexpr int kOkButton = 4;

// Starting at column 5, the 45 characters end at column 49, inside the 54-column window.
EntryFieldDeclaration messageLine(int row, FixedText<MessageText::kWidth>& line) {
  return EntryFieldDeclaration{row, 5, "s45", bindText(line), kWindowColour, kWindowColour, true};
}

}  // namespace

// The fields refer to the caller's lines, so `message` must outlive a window opened from this
// layout.
WindowLayout messageWindowLayout(MessageText& message) {
  WindowLayout layout;
  layout.height = 10;
  layout.width = 54;
  layout.centred = true;
  layout.baseColour = kWindowColour;
  // Full blocks on the left corners only: the top and bottom rows run on
  // to the right edge in half blocks.
  layout.blockFrames = {BlockFrameItem{1, 1, 10, 54, kBorderColour, true}};
  layout.texts = {{2, 24, "WARNING", kTitleColour}};
  layout.fields = {
      FieldDeclaration::makeDisplay(messageLine(4, message.line1)),
      FieldDeclaration::makeDisplay(messageLine(5, message.line2)),
      FieldDeclaration::makeDisplay(messageLine(6, message.line3)),
      FieldDeclaration::makeButton(
          ButtonDeclaration{8, 23, "   Ok   ", palette::kSelected, palette::kSelected, key::kEsc}),
  };
  return layout;
}

void ShowMessage(WindowService& windows, MessageText& message) {
  message.line1 = centreText(message.line1.view(), MessageText::kWidth);
  message.line2 = centreText(message.line2.view(), MessageText::kWidth);
  message.line3 = centreText(message.line3.view(), MessageText::kWidth);

  auto window = windows.open(messageWindowLayout(message));
  window->select(kOkButton);
  // Any result other than the button's number just starts another accept.
  while (window->accept() != kOkButton) {
  }
  windows.placePointer(15, 41);
  message.clear();
  window->close();
}

void ShowMessage(Session& session, std::string_view first, std::string_view second, std::string_view third) {
  session.messageText.set(first, second, third);
  ShowMessage(session.windows, session.messageText);
}

}  // namespace tk
