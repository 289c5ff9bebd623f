// The help window and its fourteen help screens, driven through the
// scripted terminal: each screen against its picture, the colours of its
// pieces, its Exit button, and the topic menu that reaches every screen.
#include <gtest/gtest.h>

#include <sstream>

#include "help/help_screen.h"
#include "help/help_topics.h"
#include "help_session.h"

namespace tk::test {
namespace {

// The seven text colours share the high digit 7 and differ in the low one; only the button has
// another high digit. A wording is not tied to one colour: "Amount field" is expected in kItem on
// the changing screen but in kField on the deleting screen, so take the colour from the screen and
// not from the phrase.
constexpr Attr kPlain = 0x70, kHeading = 0x71, kKey = 0x75, kItem = 0x79, kField = 0x7B, kWarning = 0x74,
               kNotice = 0x7E, kButton = 0x2F;

// The horizontal line of the adding and deleting screens, columns 2 to 79.
constexpr const char* kRule = "──────────────────────────────────────────────────────────────────────────────";

// One run of cells with a single colour. The pictures hold characters only, so these samples are
// what pins the colours. A sample may be a lone blank, which shows whether a phrase's colour runs
// on through the gap between two words or stops there.
struct Sample {
  // Both count from 1, and col counts screen cells, not bytes: the second "◊◊" on row 8 of the
  // category summary is in column 42, although the marks before it take several bytes each in
  // UTF-8.
  int row, col;
  const char* text;  // as pictured
  Attr attr;
};

// Everything the tests need to know about one screen. The same entry serves the direct call
// through id and the way through the menu, so both must lead to the same cells and colours.
struct ScreenCase {
  // Shown by SCOPED_TRACE, so that a failure inside the shared helpers tells which screen it
  // belongs to.
  const char* name;
  HelpScreenId id;
  // Ends with the Enter that opens the screen, so a test can append keys meant for the screen
  // itself. For example, in "F10 Down Down Down Enter Down Enter" the three Downs go from the
  // first topic to the fourth, Enter opens its submenu on the first entry, and Down Enter takes
  // the second one.
  const char* menuPath;  // the keys that open the screen from the help window
  // The last line must be the row of the Exit button, since exitButton() derives the button's
  // place from it. The numbers must ascend, as pictureRows() sizes its result by them.
  const char* picture;   // each line: the row number, one blank, the row from column 1
  // Positions refer to the screen, not to the picture's lines with their number prefix: a text
  // right after the number and its blank is in column 1.
  std::vector<Sample> samples;
};

// The screens as pictured, and a sample of their coloured pieces (the
// blanks between the pieces of one phrase included).
const ScreenCase kScreens[] = {
    {"HelpAddingRecords", HelpScreenId::kAddingRecords, "F10 Enter Enter", R"pic(
 1  ADDING A RECORD
 2
 3      There are two methods to adding records -- adding a new record, and
 4   adding an existing record.
 5  ──────────────────────────────────────────────────────────────────────────────
 6      To add a new record:
 7  ◊◊  Click File and Add New Record items.  The Date and Time are placed in the
 8      entry fields and the cursor is placed in the Catagory field.
 9  ◊◊  Enter a category and press Enter -- the cursor is placed in the
10      Description field.
11  ◊◊  Enter a description and press Enter -- the cursor is placed in the
12      Amount field.
13  ◊◊  Enter an amount and press Enter -- the record is immediately added.
14  ──────────────────────────────────────────────────────────────────────────────
15      To add an existing record:
16  ◊◊  Click File and Add Existing Items.  The Date and Time are placed in the
17      entry fields and the browse window is activated.
18  ◊◊  Double click the record with the appropriate catagory and description or
19      hightlight the record and press Enter or press Esc.  The entry screen is
20      displayed with the selected category and description in their respective
21      fields.  The cursor is placed in the Amount field.
22  ◊◊  Enter an amount and press Enter -- the record is immediately added.
23
24                                       Exit
)pic",
     {{6, 6, "To add a", kHeading}, {6, 14, " ", kHeading}, {6, 15, "new", kKey}, {6, 18, " ", kHeading},
       {6, 19, "record:", kHeading}, {4, 13, "existing", kKey}, {16, 21, "Add Existing Items", kItem},
       {5, 2, kRule, kItem}, {7, 16, " and ", kPlain}, {1, 2, "ADDING A RECORD", kPlain}}},
    {"HelpChangingRecords", HelpScreenId::kChangingRecords, "F10 Enter Down Enter", R"pic(
 1   CHANGING A RECORD
 2      To change the contents of a record:
 3  ◊◊  Click File and Change Record -- this activates the browse window.
 4  ◊◊  Select the record you wish to modify using one of the following methods:
 5      1. Press Ctrl-PgDn to place the highlight bar on the last record in the
 6         file.  Press Ctrl-PgUp to place the highlight bar on the first record
 7         in the file.
 8      2. Use the PgUp or PgDn keys to move one "window" at a time forward or
 9         backward through the file.
10      3. Scroll through the records one at a time using:
11         a. The mouse scroll arrows
12         b. Placing the mouse cursor in the upper half of the "window" and
13            holding down the left mouse button to scroll "upward"
14         c. Placing the mouse cursor in the lower half of the "window" and
15            holding down the right mouse button to scroll "downward"
16         d. The Up or Down Arrow keys
17  ◊◊  Double click the desired record or highlight the record and press Enter
18      or press Esc.  The record contents are placed in the entry fields and the
19      cursor is placed in the Date field.
20  ◊◊  Use the Arrow keys or Enter to move through the entry fields.  Make
21      changes as necessary.
22  ◊◊  Pressing Enter in the Amount field immediately writes the changes to the
23      file.
24                                      Exit
)pic",
     {{2, 6, "To change the contents of a record:", kHeading}, {6, 22, "Ctrl-PgUp", kKey},
       {8, 21, " or ", kPlain}, {3, 12, "File", kItem}, {22, 6, "Pressing", kNotice}, {22, 14, " ", kNotice},
       {22, 15, "Enter", kKey}, {22, 28, "Amount field", kItem}, {22, 40, " ", kNotice}, {23, 6, "file.", kNotice},
       {23, 1, "     ", kPlain}}},
    {"HelpDeletingRecords", HelpScreenId::kDeletingRecords, "F10 Enter Down Down Enter", R"pic(
 1   DELETING A RECORD
 2  ──────────────────────────────────────────────────────────────────────────────
 3   WARNING: Record deletions are PERMANENT and UNRECOVERABLE from within this
 4            program!  The only way a deleted record can be recovered is by
 5            copying a backup of the files TALLYS.DAT, TALLYS.K01, and
 6            TALLYS.K02 over the current files.  THIS WILL DESTROY ANY CHANGES
 7            MADE TO THE FILE AFTER THE BACKUP WAS MADE!
 8  ──────────────────────────────────────────────────────────────────────────────
 9      To delete a record:
10  ◊◊  Click File and Delete Record -- this activates the browse window.
11
12  ◊◊  Double click the record to be deleted or highlight the record and press
13      Enter or press Esc.  This places the record contents in the entry screen
14      fields and the cursor is placed in the Amount field.  Please do not
15      attempt changing a field!  Any changes will be replaced with the original
16      contents along with a warning beep.
17
18  ◊◊  From the Amount field, press Enter.  THIS IMMEDIATELY DELETES THE RECORD.
19      BE SURE THIS IS WHAT YOU WANT TO DO - THERE IS NO "ARE YOU SURE?" WARNING
20      AND THE RECORD IS PHYSICALLY DELETED!
21
22  ◊◊  To cancel the process, click the "Cancel" button.
23
24                                       Exit
)pic",
     {{9, 6, "To delete a record:", kHeading}, {15, 33, "Any changes", kKey}, {15, 44, " ", kKey},
       {22, 6, "To cancel the process, click the \"Cancel\" button.", kKey}, {10, 21, "Delete Record", kItem},
       {18, 15, "Amount field", kField}, {18, 27, ", press Enter.  ", kPlain},
       {3, 3, "WARNING: Record deletions are PERMANENT and UNRECOVERABLE from within this", kWarning},
       {4, 20, "  ", kWarning}, {8, 2, kRule, kWarning}, {18, 43, "THIS IMMEDIATELY DELETES THE RECORD.", kWarning},
       {19, 30, " ", kNotice}, {19, 31, "WANT TO DO - THERE IS NO \"ARE YOU SURE?\"", kNotice}}},
    {"HelpBrowsingRecords", HelpScreenId::kBrowsingRecords, "F10 Down Enter", R"pic(
 1   BROWSING A RECORD
 2
 3      To browse the contents of a record:
 4
 5  ◊◊  Click File and Browse Record -- this activates the browse window.
 6  ◊◊  Select the record you wish to browse using one of the following methods:
 7      1. Press Ctrl-PgDn to place the highlight bar on the last record in the
 8         file.  Press Ctrl-PgUp to place the highlight bar on the first record
 9         in the file.
10      2. Use the PgUp or PgDn keys to move one "window" at a time forward or
11         backward through the file.
12      3. Scroll through the records one at a time using:
13         a. The mouse scroll arrows
14         b. Placing the mouse cursor in the upper half of the "window" and
15            holding down the left mouse button to scroll "upward"
16         c. Placing the mouse cursor in the lower half of the "window" and
17            holding down the right mouse button to scroll "downward"
18         d. The Up or Down Arrow keys
19  ◊◊  Since the entire record's contents are displayed in the browse window,
20      the contents are not moved to the entry screen.  Press Esc or Enter or
21      double-click a record to close the window.
22
23
24                                      Exit
)pic",
     {{3, 6, "To browse the contents of a record:", kHeading}, {20, 61, "Esc", kKey}, {20, 64, " or ", kPlain},
       {20, 68, "Enter", kKey}, {16, 44, "lower half", kItem}}},
    {"HelpSummaryByCategory", HelpScreenId::kSummaryByCategory, "F10 Down Down Enter Down Enter", R"pic(
 1   SUMMARY REPORT BY CATAGORY
 2
 3      This report displays a summary of the total amounts of each catagory in
 4   the entire data file.  The report is sorted by catagory (ascending alpha).
 5
 6      This report displays the following information:
 7
 8  ◊◊  Catagory name                       ◊◊  Total catagory amount
 9  ◊◊  Total descriptions in each catagory ◊◊  Percent of catagory's file amount
10  ◊◊  Total records in each catagory      ◊◊  Maximum single expenditure amount
11  ◊◊  Beginning date of catagory records  ◊◊  Grand totals
12  ◊◊  Ending date of catagory records
13
14      To run this report:
15
16  ◊◊  From the entry screen, click Reports and Summary By Catagory - File.
17  ◊◊  The status window will display the progress of the report's generation
18  ◊◊  When the report destination window is displayed, select the appropriate
19      destination.  If the destination is a file, type the name (paths are
20      allowed.  Click the "Ok" button to "send" the report.  If the destination
21      is a file or the screen, a screen is opened to allow you to view the
22      report's contents.
23
24                                       Exit
)pic",
     {{14, 6, "To run this report:", kHeading}, {16, 35, "Reports", kItem}, {16, 42, " and ", kPlain},
       {16, 47, "Summary By Catagory - File", kItem}, {8, 2, "◊◊", kPlain}, {8, 42, "◊◊", kPlain}}},
    {"HelpSummaryByDescription", HelpScreenId::kSummaryByDescription, "F10 Down Down Enter Enter", R"pic(
 1   SUMMARY REPORT BY DESCRIPTION
 2
 3      This report displays a summary of the total amounts of each description
 4   in the entire data file.  The report is sorted by catagory then description
 5   within catagory (ascending alphanumeric).
 6
 7      This report displays the following information:
 8  ◊◊  Catagory in which the description resides
 9  ◊◊  Description sorted alphanumerically ascending within catagory
10  ◊◊  Total number of records within each catagory
11  ◊◊  Total description amount
12  ◊◊  Percentage of description's amount with respect to the entire file
13  ◊◊  The maximum single expenditure amount within the description's records
14  ◊◊  Grand totals showing total descriptions, records, and the amount
15
16      To run this report:
17  ◊◊  From the entry screen, click Reports and Summary By Description - File.
18  ◊◊  The status window will display the progress of the report's generation.
19  ◊◊  When the report destination window is displayed, select the appropriate
20      destination.  If the destination is a file, type the name (paths are
21      allowed.  Click the "Ok" button to "send" the report.  If the destination
22      is a file or the screen, a screen is opened to allow you to view the
23      report's contents.
24                                       Exit
)pic",
     {{16, 6, "To run this report:", kHeading}, {17, 47, "Summary By Description - File", kItem},
       {17, 76, ".", kPlain}}},
    {"HelpDateRangeGeneral", HelpScreenId::kDateRangeGeneral, "F10 Down Down Down Enter Enter", R"pic(
 1   DATE RANGE OPTION SCREEN - GENERAL HELP
 2
 3      This screen is used to extract specific records from the data file
 4   by inputting a beginning and ending date - or a "from" and "to" date -
 5   creating a range to process a portion of the data file to generate custom
 6   information (try THAT with a "fixed" report!).
 7      Using date ranges, a wide variety of reports can be generated.  A few
 8   examples are:
 9
10     ◊◊  Daily reports     (example: 01/01/94 to 01/01/94)
11     ◊◊  Weekly reports    (example: 01/01/94 to 01/07/94)
12     ◊◊  Bi-weekly reports (example: 01/01/94 to 01/14/94)
13     ◊◊  Monthly reports   (example: 01/01/94 to 01/31/94)
14     ◊◊  Quarterly reports (example: 01/01/94 to 03/31/94)
15     ◊◊  Bi-annual reports (example: 01/01/94 to 06/30/94)
16     ◊◊  Annual reports    (example: 01/01/94 to 12/31/94)
17
18      For information on the six reporting options available, choose the
19   Reports Date Range Option Screen item from the main Help Menu.
20
21
22                                      Exit
)pic",
     {{10, 5, "◊◊  Daily reports", kPlain}, {19, 3, "Reports Date Range Option Screen item", kPlain}}},
    {"HelpOneCategoryOneDescription", HelpScreenId::kOneCategoryOneDescription, "F10 Down Down Down Enter Down Enter", R"pic(
 1   DATE RANGE OPTION SCREEN - REPORT "ONE CATAGORY/ONE DESCRIPTION DR"
 2   DETAIL REPORT BY SINGLE CATAGORY/SINGLE DESCRIPTION/DATE RANGE/GRAND TOTALS
 3
 4      To create a report using this option:
 5  ◊◊  Click Reports and One Catagory/One Description DR.  The cursor is placed
 6      in the "From" date field.
 7  ◊◊  Enter the beginning ("from") date you wish the report to process from
 8      the data file (example: 01/01/94).
 9  ◊◊  Enter the ending ("to") date you wish the report to process from the
10      data file (example: 01/31/94).
11  ◊◊  Click the "Select Catagory/Description" button.  This activates the file
12      browse window.
13  ◊◊  Select a record with the catagory and description you wish to report on.
14  ◊◊  Double click the record, press Enter, or press Esc.  This exits the
15      browse window and displays the selected catagory and description in the
16      Catagory and Description fields on the Date Range Option Screen.
17  ◊◊  Click the "Start Report" button to generate the report.  The status
18      window will show the progress of the processing.
19  ◊◊  When the report destination window is displayed, click the appropriate
20      radio button.  If the destination is a file, type the file name (paths
21      are allowed).  Click the "Ok" button.  If the destination is a file or
22      the screen, a viewing window is opened to display the report's contents.
23
24                                      Exit
)pic",
     {{4, 6, "To create a report using this option:", kHeading}, {5, 12, "Reports", kItem},
       {5, 19, " and ", kPlain}, {5, 24, "One Catagory/One Description", kItem}, {5, 52, " ", kItem}, {5, 53, "DR", kItem}}},
    {"HelpOneCategoryAllDescriptions", HelpScreenId::kOneCategoryAllDescriptions, "F10 Down Down Down Enter Down Down Enter", R"pic(
 1   DATE RANGE OPTION SCREEN - REPORT "ONE CATAGORY/ALL DESCRIPTIONS DR"
 2   DETAIL REPORT BY SINGLE CATAGORY/ALL DESCRIPTIONS/DATE RANGE/GRAND TOTALS
 3
 4      To create a report using this option:
 5  ◊◊  Click Reports and One Catagory/All Descriptions DR.  The cursor is
 6      placed in the "From" date field.
 7  ◊◊  Enter the beginning ("from") date you wish the report to process from
 8      the data file (example: 01/01/94).
 9  ◊◊  Enter the ending ("to") date you wish the report to process from the
10      data file (example: 01/31/94).
11  ◊◊  Click the "Select Catagory/Description" button.  This activates the file
12      browse window.
13  ◊◊  Select a record with the catagory you wish to report on.
14  ◊◊  Double click the record, press Enter, or press Esc.  This exits the
15      browse window and displays the selected catagory in the Catagory window.
16      The message "(all descriptions)" is placed in the description field.
17  ◊◊  Click the "Start Report" button to generate the report.  The status
18      window will show the progress of the processing.
19  ◊◊  When the report destination window is displayed, click the appropriate
20      radio button.  If the destination is a file, type the file name (paths
21      are allowed).  Click the "Ok" button.  If the destination is a file or
22      the screen, a viewing window is opened to display the report's contents.
23
24                                       Exit
)pic",
     {{4, 6, "To create a report using this option:", kHeading},
       {5, 24, "One Catagory/All Descriptions DR", kItem}, {5, 19, " and ", kPlain}}},
    {"HelpAllCategoriesAllDescriptions", HelpScreenId::kAllCategoriesAllDescriptions, "F10 Down Down Down Enter Down Down Down Enter", R"pic(
 1   DATE RANGE OPTION SCREEN - REPORT "ALL CATAGORIES/ALL DESCRIPTIONS DR"
 2   DETAIL REPORT BY ALL CATAGORIES/ALL DESCRIPTIONS/DATE RANGE/GRAND TOTALS
 3
 4      To create a report using this option:
 5
 6  ◊◊  Click Reports and All Catagories/All Descriptions DR.  The cursor is
 7      placed in the "From" date field.
 8  ◊◊  Enter the beginning ("from") date you wish the report to process from
 9      the data file (example: 01/01/94).
10  ◊◊  Enter the ending ("to") date you wish the report to process from the
11      data file (example: 01/01/94).
12  ◊◊  Do NOT click the "Select Catagory/Description" button.  Since this option
13      processes ALL records in the date range, the feature is disabled for this
14      option.
15  ◊◊  Click the "Start Report" button to generate the report.  The status
16      window will show the progress of the processing.
17  ◊◊  When the report destination window is displayed, click the appropriate
18      radio button.  If the destination is a file, type the file name (paths
19      are allowed).  Click the "Ok" button.  If the destination is a file or
20      the screen, a viewing window is opened to display the report's contents.
21
22
23
24                                      Exit
)pic",
     {{4, 6, "To create a report using this option:", kHeading},
       {6, 24, "All Catagories/All Descriptions DR", kItem}, {12, 2, "◊◊", kKey}, {12, 6, "Do NOT", kNotice},
       {12, 12, " ", kNotice}, {12, 13, "click the", kKey}, {12, 23, "\"Select Catagory/Description\"", kNotice},
       {12, 52, " ", kKey}, {12, 53, "button.  Since this option", kKey}, {13, 6, "processes", kKey}, {13, 15, " ", kKey},
       {13, 16, "ALL", kItem}, {13, 19, " ", kKey}, {14, 6, "option.", kKey}, {7, 6, "placed", kPlain}}},
    {"HelpDailySubtotals", HelpScreenId::kDailySubtotals, "F10 Down Down Down Enter Down Down Down Down Enter", R"pic(
 1   DATE RANGE OPTION SCREEN - REPORT "ALL CAT./ALL DESC. SUBTOTALS DR"
 2   DETAIL REPORT BY ALL CATAGORIES/ALL DESCRIPTIONS/DATE RANGE/DAILY SUBTOTALS/
 3    GRAND TOTALS
 4
 5      To create a report using this option:
 6
 7  ◊◊  Click Reports and All Cat./All Desc. Subtotals DR.  The cursor is placed
 8      in the "From" date field.
 9  ◊◊  Enter the beginning ("from") date you wish the report to process from
10      the data file (example: 01/01/94).
11  ◊◊  Enter the ending ("to") date you wish the report to process from the
12      data file (example: 01/01/94).
13  ◊◊  Do NOT click the "Select Catagory/Description" button.  Since this option
14      processes ALL records in the date range, the feature is disabled for this
15      option.
16  ◊◊  Click the "Start Report" button to generate the report.  The status
17      window will show the progress of the processing.
18  ◊◊  When the report destination window is displayed, click the appropriate
19      radio button.  If the destination is a file, type the file name (paths
20      are allowed).  Click the "Ok" button.  If the destination is a file or
21      the screen, a viewing window is opened to display the report's contents.
22
23
24                                      Exit
)pic",
     {{5, 6, "To create a report using this option:", kHeading},
       {7, 24, "All Cat./All Desc. Subtotals DR", kItem}, {13, 2, "◊◊", kKey}, {13, 6, "Do NOT", kNotice},
       {13, 23, "\"Select Catagory/Description\"", kNotice}, {13, 53, "button.  Since this option", kKey},
       {14, 16, "ALL", kItem}, {3, 4, "GRAND TOTALS", kPlain}}},
    {"HelpSummaryByDescriptionRange", HelpScreenId::kSummaryByDescriptionRange, "F10 Down Down Down Enter Down Down Down Down Down Enter", R"pic(
 1   DATE RANGE OPTION SCREEN - REPORT "SUMMART BY DESCRIPTION DR"
 2   SUMMARY REPORT BY ALL DESCRIPTIONS/DATE RANGE/GRAND TOTALS
 3
 4      To create a report using this option:
 5
 6  ◊◊  Click Reports and Summary By Description DR.  The cursor is placed in the
 7      "From" date field.
 8  ◊◊  Enter the beginning ("from") date you wish the report to process from
 9      the data file (example: 01/01/94).
10  ◊◊  Enter the ending ("to") date you wish the report to process from the
11      data file (example: 01/01/94).
12  ◊◊  Do NOT click the "Select Catagory/Description" button.  Since this option
13      processes ALL records in the date range, the feature is disabled for this
14      option.
15  ◊◊  Click the "Start Report" button to generate the report.  The status
16      window will show the progress of the processing.
17  ◊◊  When the report destination window is displayed, click the appropriate
18      radio button.  If the destination is a file, type the file name (paths
19      are allowed).  Click the "Ok" button.  If the destination is a file or
20      the screen, a viewing window is opened to display the report's contents.
21
22
23
24                                      Exit
)pic",
     {{4, 6, "To create a report using this option:", kHeading},
       {6, 24, "Summary By Description DR", kItem}, {12, 2, "◊◊", kKey}, {12, 23, "\"Select Catagory/Description\"", kNotice},
       {13, 20, "records in the date range, the feature is disabled for this", kKey},
       {1, 3, "DATE RANGE OPTION SCREEN - REPORT \"SUMMART BY DESCRIPTION DR\"", kPlain}}},
    {"HelpSummaryByCategoryRange", HelpScreenId::kSummaryByCategoryRange, "F10 Down Down Down Enter Down Down Down Down Down Down Enter", R"pic(
 1   DATE RANGE OPTION SCREEN - REPORT "SUMMARY BY CATAGORY DR"
 2   SUMMARY REPORT BY ALL CATAGORIES/DATE RANGE/GRAND TOTALS
 3
 4      To create a report using this option:
 5
 6  ◊◊  Click Reports and Summary By Catagory DR.  The cursor is placed in the
 7      "From" date field.
 8  ◊◊  Enter the beginning ("from") date you wish the report to process from
 9      the data file (example: 01/01/94).
10  ◊◊  Enter the ending ("to") date you wish the report to process from the
11      data file (example: 01/01/94).
12  ◊◊  Do NOT click the "Select Catagory/Description" button.  Since this option
13      processes ALL records in the date range, the feature is disabled for this
14      option.
15  ◊◊  Click the "Start Report" button to generate the report.  The status
16      window will show the progress of the processing.
17  ◊◊  When the report destination window is displayed, click the appropriate
18      radio button.  If the destination is a file, type the file name (paths
19      are allowed).  Click the "Ok" button.  If the destination is a file or
20      the screen, a viewing window is opened to display the report's contents.
21
22
23
24                                      Exit
)pic",
     {{4, 6, "To create a report using this option:", kHeading}, {6, 24, "Summary By Catagory DR", kItem},
       {12, 6, "Do NOT", kNotice}, {12, 12, " ", kNotice}, {12, 13, "click the", kKey}, {14, 6, "option.", kKey}}},
    {"HelpTextViewer", HelpScreenId::kTextViewer, "F10 Down Down Down Down Enter", R"pic(
 1   ASCII FILE VIEWER
 2
 3      The ASCII File Viewer screen is a window allowing ASCII -- or "text"
 4   -- file contents to be viewed.  When a report is generated from Tallykeeper
 5   and saved as a file it is saved in ASCII format.
 6
 7      To view a report file on disk:
 8
 9  ◊◊  Click Viewer from the entry screen.  This will open the viewer screen.
10  ◊◊  To select a directory:
11      1.  Double click on any directory in the window.  This will move to the
12          new directory and display its files in the file window.
13      2.  To move out of a subdirectory toward the "root" directory, double
14          click the top directory item -- just under the "Directory" heading.
15  ◊◊  To select a file:
16      1. Double click any file name to activate the viewing screen.
17      2. Highlight any file name with the selector bar and click the "View"
18         button.
19      3. Highlight any file name with the selector bar and press Enter to
20         activate the view screen.
21  ◊◊  Use the file mask to view only the extensions you wish to see.
22  ◊◊  Click Exit to close the screen.
23
24                                      Exit
)pic",
     {{7, 6, "To view a report file on disk:", kHeading}, {21, 14, "file mask", kHeading}, {14, 20, "top", kKey},
       {19, 65, "Enter", kKey}, {9, 12, "Viewer", kItem}, {22, 12, "Exit", kItem}, {9, 18, " from", kPlain}}},
};

// The picture's rows from row 1, without their numbers.
std::vector<std::string> pictureRows(const char* picture) {
  // The number at the start of each line decides where its text goes, so the result has as many
  // entries as the last number says: 24 for most screens, 22 for the general date range screen. A
  // number left out would give an empty row there instead of shifting the rows below it.
  std::vector<std::string> rows;
  std::istringstream in(picture);
  std::string line;
  while (std::getline(in, line)) {
    // The raw string opens with a line break, which gives one empty line with no number; std::stoi
    // would throw on it.
    if (line.empty()) continue;
    // Two characters are enough for rows up to 99, and std::stoi skips the leading blank of a
    // number such as " 7".
    const int row = std::stoi(line.substr(0, 2));
    // Growing to the row number makes the entry written next the last one. A smaller number after
    // a larger one would cut off rows already read.
    rows.resize(static_cast<size_t>(row));
    // The three bytes dropped are ASCII, so the cut cannot fall inside a "◊" or a line character.
    // Lines that hold just a number, such as " 2", are too short for substr(3) and become empty
    // rows.
    rows[static_cast<size_t>(row) - 1] = line.size() > 3 ? line.substr(3) : "";
  }
  return rows;
}

// Where the picture's Exit button stands: its last row, three blanks before "Exit".
ScriptedTerminal::Point exitButton(const std::vector<std::string>& rows) {
  // find() counts from 0, so 1 is added to get a column and 3 taken off for the blanks: "Exit" at
  // offset 38 starts in column 39, and its button in column 36. Offset and column agree because
  // the button's row holds only ASCII. Only the last row is searched, as the word can also occur
  // in the text, as on row 22 of the viewer's screen. That row must contain "Exit", or the
  // position is meaningless.
  return {static_cast<int>(rows.size()), static_cast<int>(rows.back().find("Exit")) + 1 - 3};
}

// Checks a whole screen in three steps: the characters of the picture, the colours of the samples,
// then the button. Both the direct test and the menu test use it, so a screen has to look the same
// whichever way it was opened.
void expectScreen(const ScriptedTerminal& terminal, const ScreenCase& screen) {
  const std::vector<std::string> rows = pictureRows(screen.picture);
  // The call covers all 25 rows, although the pictures end on row 22 or 24.
  expectRows(terminal, 1, 1, 80, rows, 25);
  for (const Sample& sample : screen.samples) expectColour(terminal, sample.row, sample.col, sample.text, sample.attr);
  // The button is checked apart from the samples because its place follows from the picture;
  // moving it there needs no second edit.
  const ScriptedTerminal::Point button = exitButton(rows);
  expectColour(terminal, button.row, button.col, "   Exit   ", kButton);
  // Row 25 is below the last line of every picture, so its colour is covered neither by the
  // samples nor by the button.
  EXPECT_EQ(terminal.attrAt(25, 1), kPlain);
}

// The text of all 25 rows, without colours, for comparing the screen before and after. The unnamed
// namespace keeps this definition local to its source file, so a helper of the same name elsewhere
// in the test program does not clash with it.
std::vector<std::string> shownRows(const ScriptedTerminal& terminal) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(terminal.rowText(row));
  return rows;
}

// Opens each screen directly, without the help window, first with events it must ignore and then
// with each way of closing it. Every script gets a session of its own, so a screen that closed or
// failed to close cannot disturb the next attempt.
TEST(HelpScreens, EachShowsItsPictureAndOnlyItsExitButtonClosesIt) {
  for (const ScreenCase& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    // Computed from the picture since the button is not in the same place on every screen; the
    // clicks below are aimed with it.
    const ScriptedTerminal::Point button = exitButton(pictureRows(screen.picture));
    {
      HelpSession session;
      // The last click falls on the button's own row, one cell left of its first one. If the
      // button reacted too far to the left, the screen would close here. The other click, on row
      // 1, column 1, is far from it.
      session.terminal.send("Esc Tab Space F1 \"x\" Click@1,1 Click@" + std::to_string(button.row) + "," +
                            std::to_string(button.col - 1));
      // A value from run() means that the script was used up while the screen still waited for
      // input; without one, ShowHelpScreen has returned.
      EXPECT_TRUE(session.terminal.run([&] { ShowHelpScreen(session.windows, screen.id); }).has_value()) << "the screen closed";
      // Checked after the ignored events, so this also shows that none of them changed the
      // display.
      expectScreen(session.terminal, screen);
      // One placement only, in column 40 of the button's row: the pointer is put on the button
      // when the screen opens, and the ignored events do not move it again.
      EXPECT_EQ(session.terminal.pointerPlacements(),
                std::vector<ScriptedTerminal::Point>({{button.row, 40}}));
    }
    // "Enter" is spelled as a std::string because a braced list in a range-based for needs
    // elements of one type, and the second element, a concatenation, is already a std::string.
    // Column 40 is the one the pointer is placed on, inside the button.
    for (const std::string& way : {std::string("Enter"), "Click@" + std::to_string(button.row) + ",40"}) {
      SCOPED_TRACE(way);
      HelpSession session;
      // Taken before the screen opens, as the state that closing has to bring back.
      const std::vector<std::string> before = shownRows(session.terminal);
      session.terminal.send(way);
      EXPECT_FALSE(session.terminal.run([&] { ShowHelpScreen(session.windows, screen.id); }).has_value()) << "the screen stayed open";
      // The redraw comes before the second snapshot, so the test asks what the screen shows once
      // repainted, not whether closing repaints it by itself.
      session.windows.redraw();
      EXPECT_EQ(shownRows(session.terminal), before) << "the screen under it was not restored";
    }
  }
}

// The help window as it first opens.
void expectHelpWindow(const ScriptedTerminal& terminal) {
  // The title is 16 cells long and starts in column 33, which leaves 32 cells on either side:
  // columns 1 to 32 and 49 to 80.
  EXPECT_EQ(terminal.text(1, 33, 16), "TALLYKEEPER HELP");
  // Walks the three coloured rows cell by cell. On row 1 the colour changes at column 33, where
  // the title starts, and then stays the same to the right edge, past the title's end; rows 24 and
  // 25 each have one colour across. The column is added to the message because the loop would
  // otherwise hide which cell differs.
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(terminal.attrAt(1, col), col <= 32 ? 0x3F : 0x1F) << "row 1, column " << col;
    EXPECT_EQ(terminal.attrAt(24, col), 0x1F) << "row 24, column " << col;
    EXPECT_EQ(terminal.attrAt(25, col), 0x70) << "row 25, column " << col;
  }
  EXPECT_EQ(terminal.text(2, 1, 13), " Help Topics ");
  // Column 10 lies within the 13 cells of the menu title checked above. This is the pointer's
  // current place; the list of its earlier placements is checked by the tests that need it.
  EXPECT_EQ(terminal.pointer(), (ScriptedTerminal::Point{2, 10}));
}

// Nothing is sent, so the window is seen just as it opens. The later tests rely on this state:
// they return to it or compare against it.
TEST(HelpTopicsWindow, OpensWithItsTitleBandsAndMenu) {
  HelpSession session;
  EXPECT_TRUE(session.terminal.run([&] { HelpTopics(session.windows); }).has_value());
  expectHelpWindow(session.terminal);
}

// The rows of an open drop-down, from its first entry's row: the entries'
// titles, the separator shown as "-".
void expectDropDown(const ScriptedTerminal& terminal, const std::vector<std::string>& titles) {
  // The list must not be empty, since its first title is what the drop-down is found by. Searching
  // for it on the screen, instead of passing a position, lets one helper serve the main menu and
  // its submenus.
  const std::string first = titles.front();
  int row = 0, col = 0;
  // Ends at the topmost row that matches; row stays 0 when there is none, which is not a valid
  // screen row.
  for (int r = 1; r <= 25 && row == 0; ++r) {
    const std::string shown = terminal.rowText(r);
    // The border and blank in front tie the match to the start of an entry, and the blank behind
    // keeps a longer title that begins with the same words from matching. A submenu is found even
    // while its parent is open, because the search is for the submenu's own first title.
    const size_t at = shown.find("│ " + first + " ");
    if (at != std::string::npos) {
      row = r;
      // The match is a byte offset, but line characters take several bytes, so the cells in front
      // of it are counted instead. Adding 3 gives the title's first column: with one cell in
      // front, the border is in column 2, a blank in column 3 and the title in column 4.
      col = cellCount(shown.substr(0, at)) + 3;
    }
  }
  // An ASSERT leaves this helper at once, so the checks below do not read from row 0. It does not
  // end the calling test, which goes on with its next case. The screen dump in the message shows
  // what was there instead.
  ASSERT_NE(row, 0) << "no drop-down starts with " << first << "\n" << terminal.dump();
  for (size_t i = 0; i < titles.size(); ++i) {
    // A separator has no title to compare. It is recognised by its left end, the "├" in the
    // border's column, two to the left of the titles. In the main menu it is entry 5, so it is
    // expected five rows below the first title.
    if (titles[i] == "-") {
      EXPECT_EQ(terminal.text(row + static_cast<int>(i), col - 2, 1), "├");
    } else {
      EXPECT_EQ(terminal.text(row + static_cast<int>(i), col, cellCount(titles[i])), titles[i]);
    }
  }
  // The row after the last title must be the bottom corner. Without this check, extra entries at
  // the end would go unnoticed, as the loop looks only at the titles it was given: for the main
  // menu's seven rows the corner belongs at row + 7.
  EXPECT_EQ(terminal.text(row + static_cast<int>(titles.size()), col - 2, 1), "└") << "more entries than expected";
}

// Compares each menu level with its full list of titles in order. The menu paths of kScreens count
// their Downs by this same order, so moving an entry means changing both places.
TEST(HelpTopicsWindow, TheMenuHoldsTheTopicsAndTheirSubmenusInOrder) {
  struct MenuCase {
    // Opens the menu in question and stops there, so that it is still open when the screen is
    // read.
    const char* script;
    // From top to bottom, with "-" for the separator, the form expectDropDown() takes.
    std::vector<std::string> titles;
  };
  const MenuCase cases[] = {
      {"F10", {"File Maintenance", "Browsing Records", "Complete File Reports", "Date Range Option Screen",
               "ASCII Viewer", "-", "Exit"}},
      {"F10 Enter", {"Adding Records", "Changing Records", "Deleting Records"}},
      {"F10 Down Down Enter", {"Summary By Description", "Summary By Catagory"}},
      {"F10 Down Down Down Enter",
       {"General Information", "Report - One Cat./One Desc.", "Report - One Cat./All Desc.",
        "Report - All Cat./All Desc.", "Report - All Cat./All Desc ST", "Report - Summary By Desc. DR",
        "Report - Summary By Cat. DR"}},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.script);
    HelpSession session;
    session.terminal.send(c.script);
    // The value shows that HelpTopics is still running; had it returned, there would be no open
    // menu to look at.
    EXPECT_TRUE(session.terminal.run([&] { HelpTopics(session.windows); }).has_value());
    expectDropDown(session.terminal, c.titles);
  }
}

// Follows the whole way for each screen: through the menu to the topic, then back by its Exit
// button. Together with the direct test of the screens, this ties each menu entry to the right
// HelpScreenId, since the wrong screen would not match the picture.
TEST(HelpTopicsWindow, EveryTopicOpensItsScreenAndExitReturnsToTheMenu) {
  // A session with no input gives the reference for the help window, taken once and compared after
  // each return.
  HelpSession fresh;
  EXPECT_TRUE(fresh.terminal.run([&] { HelpTopics(fresh.windows); }).has_value());
  const std::vector<std::string> helpWindow = shownRows(fresh.terminal);

  for (const ScreenCase& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    const ScriptedTerminal::Point button = exitButton(pictureRows(screen.picture));
    {
      HelpSession session;  // the topic's screen, still open after Esc
      // The path's last Enter opens the screen, and the Esc after it goes to that screen, which
      // ignores it. If Esc closed the screen, the help window would be showing and the picture
      // would not match.
      session.terminal.send(std::string(screen.menuPath) + " Esc");
      EXPECT_TRUE(session.terminal.run([&] { HelpTopics(session.windows); }).has_value());
      expectScreen(session.terminal, screen);
    }
    {
      HelpSession session;  // its Exit button: the help window again
      // The second Enter in a row reaches the open screen and presses its Exit button; the one
      // before it belongs to the menu.
      session.terminal.send(std::string(screen.menuPath) + " Enter");
      EXPECT_TRUE(session.terminal.run([&] { HelpTopics(session.windows); }).has_value());
      // The text of all rows must be as in the fresh session, so neither an open menu nor a piece
      // of the topic's screen may remain.
      EXPECT_EQ(shownRows(session.terminal), helpWindow);
      // Adds what the text comparison leaves out: the colours of rows 1, 24 and 25, and where the
      // pointer stands.
      expectHelpWindow(session.terminal);
      // The three placements in order: on the menu title when the help window opens, on the button
      // when the topic's screen opens, and on the menu title again after the return. For the
      // general date range screen that is {2, 10}, {22, 40}, {2, 10}.
      EXPECT_EQ(session.terminal.pointerPlacements(),
                std::vector<ScriptedTerminal::Point>({{2, 10}, {button.row, 40}, {2, 10}}));
    }
  }
}

// Each script must end with HelpTopics returning. In the first, four Downs lead from "File
// Maintenance" to "ASCII Viewer" and the fifth lands on "Exit". In the second, Up from the first
// entry wraps round to "Exit", the last. The third sends keys and a click that must do nothing,
// opens the menu and leaves it by Esc, and only then exits.
TEST(HelpTopicsWindow, ExitLeavesAndOtherEventsChangeNothing) {
  const char* scripts[] = {
      "F10 Down Down Down Down Down Enter",  // the separator is passed over
      "F10 Up Enter",
      "Esc Enter Tab \"q\" F10 Esc Click@12,40 F10 Up Enter",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    HelpSession session;
    // The screen before the help window exists; leaving must bring it back.
    const std::vector<std::string> before = shownRows(session.terminal);
    session.terminal.send(script);
    // An empty result means that HelpTopics returned. A script that missed "Exit" would leave the
    // window or a topic's screen waiting, and run() would have a value.
    EXPECT_FALSE(session.terminal.run([&] { HelpTopics(session.windows); }).has_value());
    // Only the placement made on opening is allowed. A second one would mean that a topic's screen
    // had been opened or that the help window had started over, for instance after the ignored
    // events of the third script.
    EXPECT_EQ(session.terminal.pointerPlacements(), std::vector<ScriptedTerminal::Point>({{2, 10}}));
    // As in the test of the single screens, the text is compared after a repaint, not as closing
    // left it.
    session.windows.redraw();
    EXPECT_EQ(shownRows(session.terminal), before);
  }
}

}  // namespace
}  // namespace tk::test
