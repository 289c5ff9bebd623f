// The "WARNING" message window.
#include "app/message_window.h"

#include <string>

namespace tk {
namespace {

constexpr Attr kWindowColour = 0x70;  // black on light grey
constexpr Attr kBorderColour = 0x74;  // red on light grey
constexpr Attr kTitleColour = 0x7E;   // yellow on light grey
constexpr Attr kButtonColour = 0x4E;  // yellow on red
constexpr int kOkButton = 4;

std::string repeated(uint8_t ch, int count) { return std::string(static_cast<size_t>(count), static_cast<char>(ch)); }

EntryFieldDeclaration messageLine(int row, FixedText<MessageText::kWidth>& line) {
  return EntryFieldDeclaration{row, 5, "s45", bindText(line), kWindowColour, kWindowColour, true};
}

}  // namespace

WindowLayout messageWindowLayout(MessageText& message) {
  WindowLayout layout;
  layout.height = 10;
  layout.width = 54;
  layout.centred = true;
  layout.baseColour = kWindowColour;
  const std::string full(1, static_cast<char>(cp437::kFullBlock));
  layout.texts = {
      {1, 1, full + repeated(cp437::kUpperHalfBlock, 53), kBorderColour},
      {10, 1, full + repeated(cp437::kLowerHalfBlock, 53), kBorderColour},
      {2, 24, "WARNING", kTitleColour},
  };
  layout.fills = {
      {2, 1, 8, 1, cp437::kFullBlock, kBorderColour},
      {2, 54, 8, 1, cp437::kFullBlock, kBorderColour},
  };
  layout.fields = {
      FieldDeclaration::makeDisplay(messageLine(4, message.line1)),
      FieldDeclaration::makeDisplay(messageLine(5, message.line2)),
      FieldDeclaration::makeDisplay(messageLine(6, message.line3)),
      FieldDeclaration::makeButton(ButtonDeclaration{8, 23, "   Ok   ", kButtonColour, kButtonColour, key::kEsc}),
  };
  return layout;
}

void ShowMessage(WindowService& windows, MessageText& message) {
  message.line1 = centreText(message.line1.view(), MessageText::kWidth);
  message.line2 = centreText(message.line2.view(), MessageText::kWidth);
  message.line3 = centreText(message.line3.view(), MessageText::kWidth);

  auto window = windows.open(messageWindowLayout(message));
  window->select(kOkButton);
  while (window->accept() != kOkButton) {
  }
  windows.placePointer(15, 41);
  message.clear();
  window->close();
}

}  // namespace tk
