// The texts of the fourteen help screens, with their coloured pieces and the
// place of each screen's Exit button.
#include "help/help_screen.h"

#include <array>

namespace tk {
namespace {

// A horizontal line across the screen, columns 2 to 79.
constexpr std::string_view kRuleRow =
    " ──────────────────────────────────────────────────────────────────────────────";

// ADDING A RECORD
const HelpScreen kAddingRecords{
    "HelpAddingRecords",
    {
        " ADDING A RECORD",  // 1
        "",  // 2
        "     There are two methods to adding records -- adding a new record, and",  // 3
        "  adding an existing record.",  // 4
        kRuleRow,  // 5
        "     To add a new record:",  // 6
        " ◊◊  Click File and Add New Record items.  The Date and Time are placed in the",  // 7
        "     entry fields and the cursor is placed in the Catagory field.",  // 8
        " ◊◊  Enter a category and press Enter -- the cursor is placed in the",  // 9
        "     Description field.",  // 10
        " ◊◊  Enter a description and press Enter -- the cursor is placed in the",  // 11
        "     Amount field.",  // 12
        " ◊◊  Enter an amount and press Enter -- the record is immediately added.",  // 13
        kRuleRow,  // 14
        "     To add an existing record:",  // 15
        " ◊◊  Click File and Add Existing Items.  The Date and Time are placed in the",  // 16
        "     entry fields and the browse window is activated.",  // 17
        " ◊◊  Double click the record with the appropriate catagory and description or",  // 18
        "     hightlight the record and press Enter or press Esc.  The entry screen is",  // 19
        "     displayed with the selected category and description in their respective",  // 20
        "     fields.  The cursor is placed in the Amount field.",  // 21
        " ◊◊  Enter an amount and press Enter -- the record is immediately added.",  // 22
        "",  // 23
    },
    {
        {6, 6, "To add a", HelpStyle::kHeading},
        {6, 19, "record:", HelpStyle::kHeading},
        {15, 6, "To add an", HelpStyle::kHeading},
        {15, 25, "record:", HelpStyle::kHeading},
        {3, 58, "new", HelpStyle::kKey},
        {4, 13, "existing", HelpStyle::kKey},
        {6, 15, "new", HelpStyle::kKey},
        {15, 16, "existing", HelpStyle::kKey},
        {7, 12, "File", HelpStyle::kItem},
        {7, 21, "Add New Record", HelpStyle::kItem},
        {16, 12, "File", HelpStyle::kItem},
        {16, 21, "Add Existing Items", HelpStyle::kItem},
        {5, 2, kRuleRow.substr(1), HelpStyle::kItem},
        {14, 2, kRuleRow.substr(1), HelpStyle::kItem},
    },
    24, 36};

// CHANGING A RECORD
const HelpScreen kChangingRecords{
    "HelpChangingRecords",
    {
        "  CHANGING A RECORD",  // 1
        "     To change the contents of a record:",  // 2
        " ◊◊  Click File and Change Record -- this activates the browse window.",  // 3
        " ◊◊  Select the record you wish to modify using one of the following methods:",  // 4
        "     1. Press Ctrl-PgDn to place the highlight bar on the last record in the",  // 5
        "        file.  Press Ctrl-PgUp to place the highlight bar on the first record",  // 6
        "        in the file.",  // 7
        "     2. Use the PgUp or PgDn keys to move one \"window\" at a time forward or",  // 8
        "        backward through the file.",  // 9
        "     3. Scroll through the records one at a time using:",  // 10
        "        a. The mouse scroll arrows",  // 11
        "        b. Placing the mouse cursor in the upper half of the \"window\" and",  // 12
        "           holding down the left mouse button to scroll \"upward\"",  // 13
        "        c. Placing the mouse cursor in the lower half of the \"window\" and",  // 14
        "           holding down the right mouse button to scroll \"downward\"",  // 15
        "        d. The Up or Down Arrow keys",  // 16
        " ◊◊  Double click the desired record or highlight the record and press Enter",  // 17
        "     or press Esc.  The record contents are placed in the entry fields and the",  // 18
        "     cursor is placed in the Date field.",  // 19
        " ◊◊  Use the Arrow keys or Enter to move through the entry fields.  Make",  // 20
        "     changes as necessary.",  // 21
        " ◊◊  Pressing Enter in the Amount field immediately writes the changes to the",  // 22
        "     file.",  // 23
    },
    {
        {2, 6, "To change the contents of a record:", HelpStyle::kHeading},
        {5, 15, "Ctrl-PgDn", HelpStyle::kKey},
        {6, 22, "Ctrl-PgUp", HelpStyle::kKey},
        {8, 17, "PgUp", HelpStyle::kKey},
        {8, 25, "PgDn", HelpStyle::kKey},
        {11, 16, "mouse scroll arrows", HelpStyle::kKey},
        {12, 24, "mouse cursor", HelpStyle::kKey},
        {13, 29, "left mouse button", HelpStyle::kKey},
        {14, 24, "mouse cursor", HelpStyle::kKey},
        {15, 29, "right mouse button", HelpStyle::kKey},
        {16, 16, "Up", HelpStyle::kKey},
        {16, 22, "Down Arrow", HelpStyle::kKey},
        {22, 15, "Enter", HelpStyle::kKey},
        {3, 12, "File", HelpStyle::kItem},
        {3, 21, "Change Record", HelpStyle::kItem},
        {5, 59, "last", HelpStyle::kItem},
        {6, 66, "first", HelpStyle::kItem},
        {12, 44, "upper half", HelpStyle::kItem},
        {14, 44, "lower half", HelpStyle::kItem},
        {22, 28, "Amount field", HelpStyle::kItem},
        {22, 6, "Pressing", HelpStyle::kNotice},
        {22, 21, "in the", HelpStyle::kNotice},
        {22, 41, "immediately writes the changes to the", HelpStyle::kNotice},
        {23, 6, "file.", HelpStyle::kNotice},
    },
    24, 35};

// DELETING A RECORD
const HelpScreen kDeletingRecords{
    "HelpDeletingRecords",
    {
        "  DELETING A RECORD",  // 1
        kRuleRow,  // 2
        "  WARNING: Record deletions are PERMANENT and UNRECOVERABLE from within this",  // 3
        "           program!  The only way a deleted record can be recovered is by",  // 4
        "           copying a backup of the files TALLYS.DAT, TALLYS.K01, and",  // 5
        "           TALLYS.K02 over the current files.  THIS WILL DESTROY ANY CHANGES",  // 6
        "           MADE TO THE FILE AFTER THE BACKUP WAS MADE!",  // 7
        kRuleRow,  // 8
        "     To delete a record:",  // 9
        " ◊◊  Click File and Delete Record -- this activates the browse window.",  // 10
        "",  // 11
        " ◊◊  Double click the record to be deleted or highlight the record and press",  // 12
        "     Enter or press Esc.  This places the record contents in the entry screen",  // 13
        "     fields and the cursor is placed in the Amount field.  Please do not",  // 14
        "     attempt changing a field!  Any changes will be replaced with the original",  // 15
        "     contents along with a warning beep.",  // 16
        "",  // 17
        " ◊◊  From the Amount field, press Enter.  THIS IMMEDIATELY DELETES THE RECORD.",  // 18
        "     BE SURE THIS IS WHAT YOU WANT TO DO - THERE IS NO \"ARE YOU SURE?\" WARNING",  // 19
        "     AND THE RECORD IS PHYSICALLY DELETED!",  // 20
        "",  // 21
        " ◊◊  To cancel the process, click the \"Cancel\" button.",  // 22
        "",  // 23
    },
    {
        {9, 6, "To delete a record:", HelpStyle::kHeading},
        {14, 60, "Please do not", HelpStyle::kKey},
        {15, 6, "attempt changing a field!", HelpStyle::kKey},
        {15, 33, "Any changes", HelpStyle::kKey},
        {15, 45, "will be replaced with the", HelpStyle::kKey},
        {15, 71, "original", HelpStyle::kKey},
        {16, 6, "contents along with a", HelpStyle::kKey},
        {16, 28, "warning beep.", HelpStyle::kKey},
        {22, 6, "To cancel the process, click the \"Cancel\" button.", HelpStyle::kKey},
        {10, 12, "File", HelpStyle::kItem},
        {10, 21, "Delete Record", HelpStyle::kItem},
        {18, 15, "Amount field", HelpStyle::kField},
        {3, 3, "WARNING: Record deletions are PERMANENT and UNRECOVERABLE from within this", HelpStyle::kWarning},
        {4, 12, "program!", HelpStyle::kWarning},
        {4, 22, "The only way a deleted record can be recovered is by", HelpStyle::kWarning},
        {5, 12, "copying a backup of the files TALLYS.DAT, TALLYS.K01, and", HelpStyle::kWarning},
        {6, 12, "TALLYS.K02 over the current files.  THIS WILL DESTROY ANY CHANGES", HelpStyle::kWarning},
        {7, 12, "MADE TO THE FILE AFTER THE BACKUP WAS MADE!", HelpStyle::kWarning},
        {18, 43, "THIS IMMEDIATELY DELETES THE RECORD.", HelpStyle::kWarning},
        {2, 2, kRuleRow.substr(1), HelpStyle::kWarning},
        {8, 2, kRuleRow.substr(1), HelpStyle::kWarning},
        {19, 6, "BE SURE THIS IS WHAT YOU", HelpStyle::kNotice},
        {19, 31, "WANT TO DO - THERE IS NO \"ARE YOU SURE?\"", HelpStyle::kNotice},
        {19, 72, "WARNING", HelpStyle::kNotice},
        {20, 6, "AND THE RECORD IS PHYSICALLY DELETED!", HelpStyle::kNotice},
    },
    24, 36};

// BROWSING A RECORD
const HelpScreen kBrowsingRecords{
    "HelpBrowsingRecords",
    {
        "  BROWSING A RECORD",  // 1
        "",  // 2
        "     To browse the contents of a record:",  // 3
        "",  // 4
        " ◊◊  Click File and Browse Record -- this activates the browse window.",  // 5
        " ◊◊  Select the record you wish to browse using one of the following methods:",  // 6
        "     1. Press Ctrl-PgDn to place the highlight bar on the last record in the",  // 7
        "        file.  Press Ctrl-PgUp to place the highlight bar on the first record",  // 8
        "        in the file.",  // 9
        "     2. Use the PgUp or PgDn keys to move one \"window\" at a time forward or",  // 10
        "        backward through the file.",  // 11
        "     3. Scroll through the records one at a time using:",  // 12
        "        a. The mouse scroll arrows",  // 13
        "        b. Placing the mouse cursor in the upper half of the \"window\" and",  // 14
        "           holding down the left mouse button to scroll \"upward\"",  // 15
        "        c. Placing the mouse cursor in the lower half of the \"window\" and",  // 16
        "           holding down the right mouse button to scroll \"downward\"",  // 17
        "        d. The Up or Down Arrow keys",  // 18
        " ◊◊  Since the entire record's contents are displayed in the browse window,",  // 19
        "     the contents are not moved to the entry screen.  Press Esc or Enter or",  // 20
        "     double-click a record to close the window.",  // 21
        "",  // 22
        "",  // 23
    },
    {
        {3, 6, "To browse the contents of a record:", HelpStyle::kHeading},
        {7, 15, "Ctrl-PgDn", HelpStyle::kKey},
        {8, 22, "Ctrl-PgUp", HelpStyle::kKey},
        {10, 17, "PgUp", HelpStyle::kKey},
        {10, 25, "PgDn", HelpStyle::kKey},
        {13, 16, "mouse scroll arrows", HelpStyle::kKey},
        {14, 24, "mouse cursor", HelpStyle::kKey},
        {15, 29, "left mouse button", HelpStyle::kKey},
        {16, 24, "mouse cursor", HelpStyle::kKey},
        {17, 29, "right mouse button", HelpStyle::kKey},
        {18, 16, "Up", HelpStyle::kKey},
        {18, 22, "Down Arrow", HelpStyle::kKey},
        {20, 61, "Esc", HelpStyle::kKey},
        {20, 68, "Enter", HelpStyle::kKey},
        {5, 12, "File", HelpStyle::kItem},
        {5, 21, "Browse Record", HelpStyle::kItem},
        {7, 59, "last", HelpStyle::kItem},
        {8, 66, "first", HelpStyle::kItem},
        {14, 44, "upper half", HelpStyle::kItem},
        {16, 44, "lower half", HelpStyle::kItem},
    },
    24, 35};

// SUMMARY REPORT BY CATAGORY
const HelpScreen kSummaryByCategory{
    "HelpSummaryByCategory",
    {
        "  SUMMARY REPORT BY CATAGORY",  // 1
        "",  // 2
        "     This report displays a summary of the total amounts of each catagory in",  // 3
        "  the entire data file.  The report is sorted by catagory (ascending alpha).",  // 4
        "",  // 5
        "     This report displays the following information:",  // 6
        "",  // 7
        " ◊◊  Catagory name                       ◊◊  Total catagory amount",  // 8
        " ◊◊  Total descriptions in each catagory ◊◊  Percent of catagory's file amount",  // 9
        " ◊◊  Total records in each catagory      ◊◊  Maximum single expenditure amount",  // 10
        " ◊◊  Beginning date of catagory records  ◊◊  Grand totals",  // 11
        " ◊◊  Ending date of catagory records",  // 12
        "",  // 13
        "     To run this report:",  // 14
        "",  // 15
        " ◊◊  From the entry screen, click Reports and Summary By Catagory - File.",  // 16
        " ◊◊  The status window will display the progress of the report's generation",  // 17
        " ◊◊  When the report destination window is displayed, select the appropriate",  // 18
        "     destination.  If the destination is a file, type the name (paths are",  // 19
        "     allowed.  Click the \"Ok\" button to \"send\" the report.  If the destination",  // 20
        "     is a file or the screen, a screen is opened to allow you to view the",  // 21
        "     report's contents.",  // 22
        "",  // 23
    },
    {
        {14, 6, "To run this report:", HelpStyle::kHeading},
        {16, 35, "Reports", HelpStyle::kItem},
        {16, 47, "Summary By Catagory - File", HelpStyle::kItem},
    },
    24, 36};

// SUMMARY REPORT BY DESCRIPTION
const HelpScreen kSummaryByDescription{
    "HelpSummaryByDescription",
    {
        "  SUMMARY REPORT BY DESCRIPTION",  // 1
        "",  // 2
        "     This report displays a summary of the total amounts of each description",  // 3
        "  in the entire data file.  The report is sorted by catagory then description",  // 4
        "  within catagory (ascending alphanumeric).",  // 5
        "",  // 6
        "     This report displays the following information:",  // 7
        " ◊◊  Catagory in which the description resides",  // 8
        " ◊◊  Description sorted alphanumerically ascending within catagory",  // 9
        " ◊◊  Total number of records within each catagory",  // 10
        " ◊◊  Total description amount",  // 11
        " ◊◊  Percentage of description's amount with respect to the entire file",  // 12
        " ◊◊  The maximum single expenditure amount within the description's records",  // 13
        " ◊◊  Grand totals showing total descriptions, records, and the amount",  // 14
        "",  // 15
        "     To run this report:",  // 16
        " ◊◊  From the entry screen, click Reports and Summary By Description - File.",  // 17
        " ◊◊  The status window will display the progress of the report's generation.",  // 18
        " ◊◊  When the report destination window is displayed, select the appropriate",  // 19
        "     destination.  If the destination is a file, type the name (paths are",  // 20
        "     allowed.  Click the \"Ok\" button to \"send\" the report.  If the destination",  // 21
        "     is a file or the screen, a screen is opened to allow you to view the",  // 22
        "     report's contents.",  // 23
    },
    {
        {16, 6, "To run this report:", HelpStyle::kHeading},
        {17, 35, "Reports", HelpStyle::kItem},
        {17, 47, "Summary By Description - File", HelpStyle::kItem},
    },
    24, 36};

// DATE RANGE OPTION SCREEN - GENERAL HELP
const HelpScreen kDateRangeGeneral{
    "HelpDateRangeGeneral",
    {
        "  DATE RANGE OPTION SCREEN - GENERAL HELP",  // 1
        "",  // 2
        "     This screen is used to extract specific records from the data file",  // 3
        "  by inputting a beginning and ending date - or a \"from\" and \"to\" date -",  // 4
        "  creating a range to process a portion of the data file to generate custom",  // 5
        "  information (try THAT with a \"fixed\" report!).",  // 6
        "     Using date ranges, a wide variety of reports can be generated.  A few",  // 7
        "  examples are:",  // 8
        "",  // 9
        "    ◊◊  Daily reports     (example: 01/01/94 to 01/01/94)",  // 10
        "    ◊◊  Weekly reports    (example: 01/01/94 to 01/07/94)",  // 11
        "    ◊◊  Bi-weekly reports (example: 01/01/94 to 01/14/94)",  // 12
        "    ◊◊  Monthly reports   (example: 01/01/94 to 01/31/94)",  // 13
        "    ◊◊  Quarterly reports (example: 01/01/94 to 03/31/94)",  // 14
        "    ◊◊  Bi-annual reports (example: 01/01/94 to 06/30/94)",  // 15
        "    ◊◊  Annual reports    (example: 01/01/94 to 12/31/94)",  // 16
        "",  // 17
        "     For information on the six reporting options available, choose the",  // 18
        "  Reports Date Range Option Screen item from the main Help Menu.",  // 19
        "",  // 20
        "",  // 21
    },
    {
    },
    22, 35};

// DATE RANGE OPTION SCREEN - REPORT "ONE CATAGORY/ONE DESCRIPTION DR"
const HelpScreen kOneCategoryOneDescription{
    "HelpOneCategoryOneDescription",
    {
        "  DATE RANGE OPTION SCREEN - REPORT \"ONE CATAGORY/ONE DESCRIPTION DR\"",  // 1
        "  DETAIL REPORT BY SINGLE CATAGORY/SINGLE DESCRIPTION/DATE RANGE/GRAND TOTALS",  // 2
        "",  // 3
        "     To create a report using this option:",  // 4
        " ◊◊  Click Reports and One Catagory/One Description DR.  The cursor is placed",  // 5
        "     in the \"From\" date field.",  // 6
        " ◊◊  Enter the beginning (\"from\") date you wish the report to process from",  // 7
        "     the data file (example: 01/01/94).",  // 8
        " ◊◊  Enter the ending (\"to\") date you wish the report to process from the",  // 9
        "     data file (example: 01/31/94).",  // 10
        " ◊◊  Click the \"Select Catagory/Description\" button.  This activates the file",  // 11
        "     browse window.",  // 12
        " ◊◊  Select a record with the catagory and description you wish to report on.",  // 13
        " ◊◊  Double click the record, press Enter, or press Esc.  This exits the",  // 14
        "     browse window and displays the selected catagory and description in the",  // 15
        "     Catagory and Description fields on the Date Range Option Screen.",  // 16
        " ◊◊  Click the \"Start Report\" button to generate the report.  The status",  // 17
        "     window will show the progress of the processing.",  // 18
        " ◊◊  When the report destination window is displayed, click the appropriate",  // 19
        "     radio button.  If the destination is a file, type the file name (paths",  // 20
        "     are allowed).  Click the \"Ok\" button.  If the destination is a file or",  // 21
        "     the screen, a viewing window is opened to display the report's contents.",  // 22
        "",  // 23
    },
    {
        {4, 6, "To create a report using this option:", HelpStyle::kHeading},
        {5, 12, "Reports", HelpStyle::kItem},
        {5, 24, "One Catagory/One Description", HelpStyle::kItem},
        {5, 53, "DR", HelpStyle::kItem},
    },
    24, 35};

// DATE RANGE OPTION SCREEN - REPORT "ONE CATAGORY/ALL DESCRIPTIONS DR"
const HelpScreen kOneCategoryAllDescriptions{
    "HelpOneCategoryAllDescriptions",
    {
        "  DATE RANGE OPTION SCREEN - REPORT \"ONE CATAGORY/ALL DESCRIPTIONS DR\"",  // 1
        "  DETAIL REPORT BY SINGLE CATAGORY/ALL DESCRIPTIONS/DATE RANGE/GRAND TOTALS",  // 2
        "",  // 3
        "     To create a report using this option:",  // 4
        " ◊◊  Click Reports and One Catagory/All Descriptions DR.  The cursor is",  // 5
        "     placed in the \"From\" date field.",  // 6
        " ◊◊  Enter the beginning (\"from\") date you wish the report to process from",  // 7
        "     the data file (example: 01/01/94).",  // 8
        " ◊◊  Enter the ending (\"to\") date you wish the report to process from the",  // 9
        "     data file (example: 01/31/94).",  // 10
        " ◊◊  Click the \"Select Catagory/Description\" button.  This activates the file",  // 11
        "     browse window.",  // 12
        " ◊◊  Select a record with the catagory you wish to report on.",  // 13
        " ◊◊  Double click the record, press Enter, or press Esc.  This exits the",  // 14
        "     browse window and displays the selected catagory in the Catagory window.",  // 15
        "     The message \"(all descriptions)\" is placed in the description field.",  // 16
        " ◊◊  Click the \"Start Report\" button to generate the report.  The status",  // 17
        "     window will show the progress of the processing.",  // 18
        " ◊◊  When the report destination window is displayed, click the appropriate",  // 19
        "     radio button.  If the destination is a file, type the file name (paths",  // 20
        "     are allowed).  Click the \"Ok\" button.  If the destination is a file or",  // 21
        "     the screen, a viewing window is opened to display the report's contents.",  // 22
        "",  // 23
    },
    {
        {4, 6, "To create a report using this option:", HelpStyle::kHeading},
        {5, 12, "Reports", HelpStyle::kItem},
        {5, 24, "One Catagory/All Descriptions DR", HelpStyle::kItem},
    },
    24, 36};

// DATE RANGE OPTION SCREEN - REPORT "ALL CATAGORIES/ALL DESCRIPTIONS DR"
const HelpScreen kAllCategoriesAllDescriptions{
    "HelpAllCategoriesAllDescriptions",
    {
        "  DATE RANGE OPTION SCREEN - REPORT \"ALL CATAGORIES/ALL DESCRIPTIONS DR\"",  // 1
        "  DETAIL REPORT BY ALL CATAGORIES/ALL DESCRIPTIONS/DATE RANGE/GRAND TOTALS",  // 2
        "",  // 3
        "     To create a report using this option:",  // 4
        "",  // 5
        " ◊◊  Click Reports and All Catagories/All Descriptions DR.  The cursor is",  // 6
        "     placed in the \"From\" date field.",  // 7
        " ◊◊  Enter the beginning (\"from\") date you wish the report to process from",  // 8
        "     the data file (example: 01/01/94).",  // 9
        " ◊◊  Enter the ending (\"to\") date you wish the report to process from the",  // 10
        "     data file (example: 01/01/94).",  // 11
        " ◊◊  Do NOT click the \"Select Catagory/Description\" button.  Since this option",  // 12
        "     processes ALL records in the date range, the feature is disabled for this",  // 13
        "     option.",  // 14
        " ◊◊  Click the \"Start Report\" button to generate the report.  The status",  // 15
        "     window will show the progress of the processing.",  // 16
        " ◊◊  When the report destination window is displayed, click the appropriate",  // 17
        "     radio button.  If the destination is a file, type the file name (paths",  // 18
        "     are allowed).  Click the \"Ok\" button.  If the destination is a file or",  // 19
        "     the screen, a viewing window is opened to display the report's contents.",  // 20
        "",  // 21
        "",  // 22
        "",  // 23
    },
    {
        {4, 6, "To create a report using this option:", HelpStyle::kHeading},
        {12, 13, "click the", HelpStyle::kKey},
        {12, 53, "button.  Since this option", HelpStyle::kKey},
        {13, 6, "processes", HelpStyle::kKey},
        {13, 20, "records in the date range, the feature is disabled for this", HelpStyle::kKey},
        {14, 6, "option.", HelpStyle::kKey},
        {12, 2, "◊◊", HelpStyle::kKey},
        {6, 12, "Reports", HelpStyle::kItem},
        {6, 24, "All Catagories/All Descriptions DR", HelpStyle::kItem},
        {13, 16, "ALL", HelpStyle::kItem},
        {12, 6, "Do NOT", HelpStyle::kNotice},
        {12, 23, "\"Select Catagory/Description\"", HelpStyle::kNotice},
    },
    24, 35};

// DATE RANGE OPTION SCREEN - REPORT "ALL CAT./ALL DESC. SUBTOTALS DR"
const HelpScreen kDailySubtotals{
    "HelpDailySubtotals",
    {
        "  DATE RANGE OPTION SCREEN - REPORT \"ALL CAT./ALL DESC. SUBTOTALS DR\"",  // 1
        "  DETAIL REPORT BY ALL CATAGORIES/ALL DESCRIPTIONS/DATE RANGE/DAILY SUBTOTALS/",  // 2
        "   GRAND TOTALS",  // 3
        "",  // 4
        "     To create a report using this option:",  // 5
        "",  // 6
        " ◊◊  Click Reports and All Cat./All Desc. Subtotals DR.  The cursor is placed",  // 7
        "     in the \"From\" date field.",  // 8
        " ◊◊  Enter the beginning (\"from\") date you wish the report to process from",  // 9
        "     the data file (example: 01/01/94).",  // 10
        " ◊◊  Enter the ending (\"to\") date you wish the report to process from the",  // 11
        "     data file (example: 01/01/94).",  // 12
        " ◊◊  Do NOT click the \"Select Catagory/Description\" button.  Since this option",  // 13
        "     processes ALL records in the date range, the feature is disabled for this",  // 14
        "     option.",  // 15
        " ◊◊  Click the \"Start Report\" button to generate the report.  The status",  // 16
        "     window will show the progress of the processing.",  // 17
        " ◊◊  When the report destination window is displayed, click the appropriate",  // 18
        "     radio button.  If the destination is a file, type the file name (paths",  // 19
        "     are allowed).  Click the \"Ok\" button.  If the destination is a file or",  // 20
        "     the screen, a viewing window is opened to display the report's contents.",  // 21
        "",  // 22
        "",  // 23
    },
    {
        {5, 6, "To create a report using this option:", HelpStyle::kHeading},
        {13, 13, "click the", HelpStyle::kKey},
        {13, 53, "button.  Since this option", HelpStyle::kKey},
        {14, 6, "processes", HelpStyle::kKey},
        {14, 20, "records in the date range, the feature is disabled for this", HelpStyle::kKey},
        {15, 6, "option.", HelpStyle::kKey},
        {13, 2, "◊◊", HelpStyle::kKey},
        {7, 12, "Reports", HelpStyle::kItem},
        {7, 24, "All Cat./All Desc. Subtotals DR", HelpStyle::kItem},
        {14, 16, "ALL", HelpStyle::kItem},
        {13, 6, "Do NOT", HelpStyle::kNotice},
        {13, 23, "\"Select Catagory/Description\"", HelpStyle::kNotice},
    },
    24, 35};

// DATE RANGE OPTION SCREEN - REPORT "SUMMART BY DESCRIPTION DR"
const HelpScreen kSummaryByDescriptionRange{
    "HelpSummaryByDescriptionRange",
    {
        "  DATE RANGE OPTION SCREEN - REPORT \"SUMMART BY DESCRIPTION DR\"",  // 1
        "  SUMMARY REPORT BY ALL DESCRIPTIONS/DATE RANGE/GRAND TOTALS",  // 2
        "",  // 3
        "     To create a report using this option:",  // 4
        "",  // 5
        " ◊◊  Click Reports and Summary By Description DR.  The cursor is placed in the",  // 6
        "     \"From\" date field.",  // 7
        " ◊◊  Enter the beginning (\"from\") date you wish the report to process from",  // 8
        "     the data file (example: 01/01/94).",  // 9
        " ◊◊  Enter the ending (\"to\") date you wish the report to process from the",  // 10
        "     data file (example: 01/01/94).",  // 11
        " ◊◊  Do NOT click the \"Select Catagory/Description\" button.  Since this option",  // 12
        "     processes ALL records in the date range, the feature is disabled for this",  // 13
        "     option.",  // 14
        " ◊◊  Click the \"Start Report\" button to generate the report.  The status",  // 15
        "     window will show the progress of the processing.",  // 16
        " ◊◊  When the report destination window is displayed, click the appropriate",  // 17
        "     radio button.  If the destination is a file, type the file name (paths",  // 18
        "     are allowed).  Click the \"Ok\" button.  If the destination is a file or",  // 19
        "     the screen, a viewing window is opened to display the report's contents.",  // 20
        "",  // 21
        "",  // 22
        "",  // 23
    },
    {
        {4, 6, "To create a report using this option:", HelpStyle::kHeading},
        {12, 13, "click the", HelpStyle::kKey},
        {12, 53, "button.  Since this option", HelpStyle::kKey},
        {13, 6, "processes", HelpStyle::kKey},
        {13, 20, "records in the date range, the feature is disabled for this", HelpStyle::kKey},
        {14, 6, "option.", HelpStyle::kKey},
        {12, 2, "◊◊", HelpStyle::kKey},
        {6, 12, "Reports", HelpStyle::kItem},
        {6, 24, "Summary By Description DR", HelpStyle::kItem},
        {13, 16, "ALL", HelpStyle::kItem},
        {12, 6, "Do NOT", HelpStyle::kNotice},
        {12, 23, "\"Select Catagory/Description\"", HelpStyle::kNotice},
    },
    24, 35};

// DATE RANGE OPTION SCREEN - REPORT "SUMMARY BY CATAGORY DR"
const HelpScreen kSummaryByCategoryRange{
    "HelpSummaryByCategoryRange",
    {
        "  DATE RANGE OPTION SCREEN - REPORT \"SUMMARY BY CATAGORY DR\"",  // 1
        "  SUMMARY REPORT BY ALL CATAGORIES/DATE RANGE/GRAND TOTALS",  // 2
        "",  // 3
        "     To create a report using this option:",  // 4
        "",  // 5
        " ◊◊  Click Reports and Summary By Catagory DR.  The cursor is placed in the",  // 6
        "     \"From\" date field.",  // 7
        " ◊◊  Enter the beginning (\"from\") date you wish the report to process from",  // 8
        "     the data file (example: 01/01/94).",  // 9
        " ◊◊  Enter the ending (\"to\") date you wish the report to process from the",  // 10
        "     data file (example: 01/01/94).",  // 11
        " ◊◊  Do NOT click the \"Select Catagory/Description\" button.  Since this option",  // 12
        "     processes ALL records in the date range, the feature is disabled for this",  // 13
        "     option.",  // 14
        " ◊◊  Click the \"Start Report\" button to generate the report.  The status",  // 15
        "     window will show the progress of the processing.",  // 16
        " ◊◊  When the report destination window is displayed, click the appropriate",  // 17
        "     radio button.  If the destination is a file, type the file name (paths",  // 18
        "     are allowed).  Click the \"Ok\" button.  If the destination is a file or",  // 19
        "     the screen, a viewing window is opened to display the report's contents.",  // 20
        "",  // 21
        "",  // 22
        "",  // 23
    },
    {
        {4, 6, "To create a report using this option:", HelpStyle::kHeading},
        {12, 13, "click the", HelpStyle::kKey},
        {12, 53, "button.  Since this option", HelpStyle::kKey},
        {13, 6, "processes", HelpStyle::kKey},
        {13, 20, "records in the date range, the feature is disabled for this", HelpStyle::kKey},
        {14, 6, "option.", HelpStyle::kKey},
        {12, 2, "◊◊", HelpStyle::kKey},
        {6, 12, "Reports", HelpStyle::kItem},
        {6, 24, "Summary By Catagory DR", HelpStyle::kItem},
        {13, 16, "ALL", HelpStyle::kItem},
        {12, 6, "Do NOT", HelpStyle::kNotice},
        {12, 23, "\"Select Catagory/Description\"", HelpStyle::kNotice},
    },
    24, 35};

// ASCII FILE VIEWER
const HelpScreen kTextViewer{
    "HelpTextViewer",
    {
        "  ASCII FILE VIEWER",  // 1
        "",  // 2
        "     The ASCII File Viewer screen is a window allowing ASCII -- or \"text\"",  // 3
        "  -- file contents to be viewed.  When a report is generated from Tallykeeper",  // 4
        "  and saved as a file it is saved in ASCII format.",  // 5
        "",  // 6
        "     To view a report file on disk:",  // 7
        "",  // 8
        " ◊◊  Click Viewer from the entry screen.  This will open the viewer screen.",  // 9
        " ◊◊  To select a directory:",  // 10
        "     1.  Double click on any directory in the window.  This will move to the",  // 11
        "         new directory and display its files in the file window.",  // 12
        "     2.  To move out of a subdirectory toward the \"root\" directory, double",  // 13
        "         click the top directory item -- just under the \"Directory\" heading.",  // 14
        " ◊◊  To select a file:",  // 15
        "     1. Double click any file name to activate the viewing screen.",  // 16
        "     2. Highlight any file name with the selector bar and click the \"View\"",  // 17
        "        button.",  // 18
        "     3. Highlight any file name with the selector bar and press Enter to",  // 19
        "        activate the view screen.",  // 20
        " ◊◊  Use the file mask to view only the extensions you wish to see.",  // 21
        " ◊◊  Click Exit to close the screen.",  // 22
        "",  // 23
    },
    {
        {7, 6, "To view a report file on disk:", HelpStyle::kHeading},
        {21, 14, "file mask", HelpStyle::kHeading},
        {14, 20, "top", HelpStyle::kKey},
        {19, 65, "Enter", HelpStyle::kKey},
        {9, 12, "Viewer", HelpStyle::kItem},
        {22, 12, "Exit", HelpStyle::kItem},
    },
    24, 35};
}  // namespace

// Turns an id into its screen by position: the id's numeric value is the index into a table of
// pointers, so no name is compared and no screen is copied. The caller gets a reference to one of
// the constants above, which live until the program ends, so ShowHelpScreen can hold it for as
// long as its window is open and nobody has to free it. The constants keep their rows and spans in
// vectors built during program start-up, so a call from another file's static initializer could
// come before they are filled.
const HelpScreen& helpScreen(HelpScreenId id) {
  // The order here must be that of the enumerators in HelpScreenId, which have no explicit values
  // and so count from 0: kAddingRecords is 0, kDateRangeGeneral is 6 and kTextViewer is 13. Two
  // entries swapped here would still compile and would show the wrong help text. A new screen
  // needs its enumerator and its pointer at the same position, and the size raised with them: one
  // pointer too many does not compile, but one too few leaves a null pointer in the last slot,
  // which the return below would dereference. The table is static, so it is set up once and shared
  // by later calls.
  static const std::array<const HelpScreen*, 14> screens{
      &kAddingRecords,
      &kChangingRecords,
      &kDeletingRecords,
      &kBrowsingRecords,
      &kSummaryByCategory,
      &kSummaryByDescription,
      &kDateRangeGeneral,
      &kOneCategoryOneDescription,
      &kOneCategoryAllDescriptions,
      &kAllCategoriesAllDescriptions,
      &kDailySubtotals,
      &kSummaryByDescriptionRange,
      &kSummaryByCategoryRange,
      &kTextViewer,
  };
  // The cast is needed because a scoped enumeration does not convert to an index by itself. at()
  // checks the range, so a value cast to HelpScreenId from outside 0 to 13 throws
  // std::out_of_range instead of reading past the table; a negative one becomes a very large
  // size_t and fails the same check. For kTextViewer the index is 13, the last slot, and the star
  // turns the stored pointer into the reference that is returned.
  return *screens.at(static_cast<size_t>(id));
}

}  // namespace tk
