// The start-up and farewell animations. The row and column counters hold
// whole numbers of at most two digits, as the animations need no more.
#include "app/greeting.h"

namespace tk {

void PlayGreeting(WindowService& windows) {
  windows.placePointer(1, 1);
  windows.setTextColour(0x03);  // cyan on black
  int row = 0;
  int column = 0;
  do {  // slide from column 1 to column 35
    windows.clearScreen();
    column += 1;
    windows.showText(9, column, "Hi there!");
    windows.pause(4);
  } while (column != 35);
  windows.pause(100);
  row = 9;
  do {  // rise from row 8 to row 1; the last step, row 0, shows nothing
    windows.clearScreen();
    row -= 1;
    windows.showText(row, 35, "Hi there!");
    windows.pause(5);
  } while (row != 0);
  windows.restoreDefaultColours();
}

void PlayFarewell(WindowService& windows) {
  windows.setTextColour(0x0E);  // yellow on black
  windows.clearScreen();
  int row = 13;
  int column = 38;
  windows.showText(row, column, "Bye!");
  windows.pause(100);
  do {  // fall from row 14, column 42 to row 26, column 90
    windows.clearScreen();
    row += 1;
    column += 4;
    windows.showText(row, column, "Bye!");
    windows.pause(10);
  } while (row <= 25);
  windows.setTextColour(0x07);  // light grey on black
  windows.clearScreen();
}

}  // namespace tk
