// The report destination dialog: its layout and its loop.
#include "reports/choose_destination.h"

#include <string>

#include "app/pointer_rest.h"
#include "platform/display/palette.h"

namespace tk {
namespace {

constexpr Attr kWindowColour = colour(PcColour::White, PcColour::Blue);
constexpr Attr kFrameColour = colour(PcColour::LightCyan, PcColour::Blue);
constexpr Attr kTitleColour = colour(PcColour::Yellow, PcColour::Blue);
constexpr Attr kChoiceColour = colour(PcColour::Black, PcColour::LightGrey);
constexpr Attr kShadowColour = colour(PcColour::Black, PcColour::Blue);

// The fields, numbered in the order the cursor visits them.
constexpr int kChoiceField = 1;
constexpr int kFileNameField = 2;
constexpr int kOkButton = 3;
constexpr int kCancelButton = 4;

constexpr int kFileNameEntryWidth = 32;  // typeable characters of the 64 the name holds

// The layout binds its fields to these two texts, so the object has to outlive the window.
// DestinationChoice has room for six characters, the length of SCREEN, the longest choice.
struct DialogVariables {
  FixedText<6> DestinationChoice;
  FixedText<64> DestinationFileName;
};

WindowLayout destinationLayout(DialogVariables& variables) {
  WindowLayout layout;
  layout.baseColour = kWindowColour;
  // A fill gives its height and width where a box gives its far corner: 6 rows from 7 and 46
  // columns from 18 end at row 12, column 63, which is the corner of the second box below. Change
  // both together.
  layout.fills = {{7, 18, 6, 46, ' ', kChoiceColour}};
  layout.blockFrames = {{2, 3, 24, 78, kFrameColour}};
  layout.boxes = {{4, 13, 21, 68, kWindowColour}, {7, 18, 12, 63, kChoiceColour}};
  layout.shadows = {{7, 18, 12, 63, kShadowColour}};
  // The bars stand in columns 18 and 63, in line with the edges of the box above, and leave room
  // for the name entry in columns 30 to 61.
  const std::string side(1, static_cast<char>(cp437::kBoxVertical));
  layout.texts = {
      {5, 29, "REPORT OUTPUT DESTINATION", kTitleColour},
      {15, 18, side, kWindowColour},
      {15, 63, side, kWindowColour},
      {15, 20, "Filename:", kWindowColour},
  };
  // Position in this list gives a field its number, so the order must match the k...Field and
  // k...Button constants. The ten radio choices together count as one field.
  layout.fields = {
      FieldDeclaration::makeRadioGroup({{{8, 25, "LPT1"},
                                         {9, 25, "LPT2"},
                                         {10, 25, "LPT3"},
                                         {11, 25, "LPT4"},
                                         {8, 49, "COM1"},
                                         {9, 49, "COM2"},
                                         {10, 49, "COM3"},
                                         {11, 49, "COM4"},
                                         {8, 36, "FILE"},
                                         {9, 36, "SCREEN"}},
                                        bindText(variables.DestinationChoice),
                                        kChoiceColour,
                                        palette::kSelected}),
      FieldDeclaration::makeEntry({15, 30, "s32", bindText(variables.DestinationFileName.data(), kFileNameEntryWidth),
                                   kChoiceColour, palette::kSelected}),
      FieldDeclaration::makeButton({19, 26, "   Ok   ", palette::kButton, palette::kSelected, key::kEnter}),
      FieldDeclaration::makeButton({19, 42, "   Cancel   ", palette::kButton, palette::kSelected, key::kEsc}),
  };
  return layout;
}

}  // namespace

void ChooseDestination(Session& session) {
  DialogVariables variables;  // both blank each time the dialog opens
  if (session.reportDestinationViewed) {
    // Ok without a choice would otherwise empty and rewrite the file viewed.
    session.reportDestination.clear();
    // Cleared with the name, so that a destination chosen below is not dropped at the next opening
    // unless a file has been viewed in between.
    session.reportDestinationViewed = false;
  }
  auto window = session.windows.open(destinationLayout(variables));
  restPointer(session.windows);
  while (true) {
    const int completed = window->accept();
    // Comes before the switch because the cases read the choice and the name from the variables.
    window->takeContents();
    switch (completed) {
      case kChoiceField:
        if (variables.DestinationChoice == "FILE") {
          // FILE by itself leaves reportDestination alone; a name is copied only when its own
          // field completes.
          window->enable(kFileNameField, true);
          window->select(kFileNameField);
        } else {
          // Going back from FILE to a port shuts the name field again. The choice is trimmed
          // because it is padded to six characters: LPT1 would otherwise carry two blanks.
          window->enable(kFileNameField, false);
          session.reportDestination = std::string(variables.DestinationChoice.trimmed());
        }
        break;
      case kFileNameField: {
        // A blank name left by a click (on Ok) was never completed: what
        // ReportDestination held stays.
        const int key = window->lastKey();
        const bool leftByClick = key == key::kMouseLeft || key == key::kMouseDoubleClick;
        if (!leftByClick || !variables.DestinationFileName.blank()) {
          // A name typed with blanks around it is stored without them, and an all-blank one
          // becomes the empty text.
          session.reportDestination = std::string(trimBoth(variables.DestinationFileName.view()));
        }
        break;
      }
      case kOkButton:
        window->close();
        return;
      case kCancelButton:
        // Replaces even a choice copied earlier in this dialog: LPT1 followed by Esc leaves
        // CANCEL, and the previous destination is not brought back.
        session.reportDestination = "CANCEL";
        window->close();
        return;
      default:
        break;
    }
  }
}

}  // namespace tk
